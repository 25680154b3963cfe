#include "Networking/Session/CommandRecordingFile.h"

#include "Common/Utility/Strings.h"
#include "Utility/CloudEnvironment.h"
#include "Utility/PropertyStore.h"

#include <cstring>

namespace tevra {

namespace {

// The C locale's white-space class, whatever locale the game has set.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trimmed(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && IsBlank(text[begin])) ++begin;
    return text.substr(begin, end - begin);
}

bool WriteAll(HANDLE file, const void* data, size_t length)
{
    auto* bytes = static_cast<const std::byte*>(data);
    while (length > 0) {
        DWORD chunk = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        length -= written;
    }
    return true;
}

}  // namespace

std::string GetCommandRecordingFilename()
{
    std::string name;
    if (GetCloudEnvironmentVariable("CommandRecording", name)) return name;
    return GetStringProperty(name, "Cloud.CommandRecording.Filename", "");
}

bool CommandRecordingFile::Open(const std::string& path, int64_t limit)
{
    Close();
    std::string name = Trimmed(path);
    if (name.empty()) return false;
    std::wstring wide;
    Utf8ToWide(wide, name);
    if (wide.empty()) return false;
    file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr);
    limitBytes = limit;
    return IsOpen();
}

void CommandRecordingFile::Append(bool frameEnd, const void* message, size_t length)
{
    if (!IsOpen()) return;
    CommandRecordingRecordHeader header;
    std::memcpy(header.magic, "wwww", 4);
    header.frameEnd = frameEnd ? 1 : 0;
    header.length = static_cast<uint32_t>(length);
    if (!WriteAll(file, &header, sizeof(header)) || !WriteAll(file, message, length)) {
        // A torn record must be the last one: stop recording, the session goes on.
        Close();
        return;
    }
    LARGE_INTEGER size;
    if (limitBytes > 0 && GetFileSizeEx(file, &size) && size.QuadPart > limitBytes) {
        Close();
        // Modal on the sending thread: the stream pauses until the user has seen it.
        MessageBoxW(nullptr, L"The file has reached the maximum size", L"Cloud Command Recording", MB_OK);
    }
}

void CommandRecordingFile::Flush()
{
    if (IsOpen()) FlushFileBuffers(file);
}

void CommandRecordingFile::Close()
{
    if (!IsOpen()) return;
    FlushFileBuffers(file);
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
}

}  // namespace tevra
