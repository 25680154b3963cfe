/*
 * Builds the path under the player's Documents folder one level at a time, then writes the text in
 * a single call.
 */
#include "SavedGame.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>

bool WriteSavedGame(const std::wstring& game, const std::wstring& name, const std::string& text)
{
    PWSTR documents = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents))) return false;
    std::wstring folder = documents;
    CoTaskMemFree(documents);
    for (const std::wstring& part : {std::wstring(L"My Games"), game}) {
        folder += L"\\" + part;
        // A folder left by an earlier save counts as made.
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    FILE* file = _wfopen((folder + L"\\" + name).c_str(), L"wb");
    if (!file) return false;
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closes the file even after a short write, and a failed close counts as failure.
    return fclose(file) == 0 && written;
}
