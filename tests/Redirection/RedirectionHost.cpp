// A stand-in game for the redirection tests: it performs the file and registry steps named on its command line, in
// order, and prints what it sees through OutputDebugString. A step that cannot be carried out prints why and exits
// with 3; a system call that fails is not such a step: its result and error are printed.
//
//   hive-stand-in SUBKEY   from now on RegLoadAppKeyW prints "hive-path <file>" and hands out HKCU\SUBKEY
//   load PATH              LoadLibraryW
//   write-w|write-a PATH TEXT   CreateFile (CREATE_ALWAYS), WriteFile, CloseHandle
//   fopen PATH TEXT        fopen with "w", fputs, fclose
//   read-w|read-a PATH     prints "read <text>", or "read error <n>"
//   open PATH              CreateFileW with OPEN_ALWAYS, kept open; prints "open <last error>"
//   open-kind PATH DISP    CreateFileW with OPEN_EXISTING (DISP 3) or CREATE_NEW (1), kept open when valid
//   null-names             CreateFileW and CreateFileA without a name; prints "null <valid> <last error>" for each
//   close                  CloseHandle of the handle opened last; prints "close <result> <last error>"
//   close-event            CloseHandle of a fresh event, then again, with the last error set to 1234 before each
//   copy-w|copy-a|move-w|move-a|replace-w|replace-a FROM TO    prints "<step> <result> <last error>"
//   copy-progress FROM TO SAVE   CopyFileExW whose progress routine writes SAVE once; prints "copy-progress <result>
//                          <calls>"
//   delete-w|delete-a|mkdir-w|mkdir-a|rmdir-w|rmdir-a PATH
//   attributes-w|attributes-a PATH   prints "attributes <hex>"
//   find-w|find-a|find-ex-w|find-ex-a PATTERN   prints "found <name>" for every entry but . and .., then "found end"
//   threads COUNT FOLDER   COUNT threads that each write and read files in FOLDER through fopen, CreateFileW and
//                          CloseHandle; prints "threads done"
//   reg-set ROOT SUBKEY NAME TEXT    RegCreateKeyExW, RegSetValueExW, RegCloseKey; ROOT is HKCU or HKLM
//   reg-get ROOT SUBKEY NAME         prints "value <text>" or "value error <n>"
//   reg-current-user                 RegOpenKeyW(HKCU, "") and RegCloseKey of what it gives; prints "closed <n>"
//   exit CODE

#include "Utility/Hooks/InstallHook.h"

#include <windows.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<HANDLE> openHandles;
std::wstring progressSave;
int progressCalls = 0;
std::wstring hiveStandInKey;
decltype(&RegLoadAppKeyW) systemRegLoadAppKeyW = nullptr;

[[noreturn]] void Fail(const std::wstring& text)
{
    OutputDebugStringW((L"RedirectionHost: " + text + L"\n").c_str());
    ExitProcess(3);
}

void Print(const std::wstring& text)
{
    OutputDebugStringW((text + L"\n").c_str());
}

std::wstring Number(unsigned long value)
{
    return std::to_wstring(value);
}

std::string Ansi(const std::wstring& text)
{
    int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), bytes, nullptr, nullptr);
    narrow.resize(bytes > 0 ? bytes - 1 : 0);
    return narrow;
}

std::wstring FromAnsi(const char* text)
{
    int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), units);
    wide.resize(units > 0 ? units - 1 : 0);
    return wide;
}

std::string Utf8(const std::wstring& text)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), bytes, nullptr, nullptr);
    narrow.resize(bytes > 0 ? bytes - 1 : 0);
    return narrow;
}

LSTATUS WINAPI RegLoadAppKeyStandIn(LPCWSTR file, PHKEY key, REGSAM, DWORD, DWORD)
{
    Print(L"hive-path " + std::wstring(file ? file : L"(null)"));
    return RegCreateKeyExW(HKEY_CURRENT_USER, hiveStandInKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key,
                           nullptr);
}

void WriteThrough(HANDLE file, const std::wstring& path, const std::wstring& text)
{
    if (file == INVALID_HANDLE_VALUE) Fail(L"cannot create " + path + L": " + Number(GetLastError()));
    std::string bytes = Utf8(text);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) Fail(L"cannot write");
    if (!CloseHandle(file)) Fail(L"CloseHandle failed for " + path);
}

void ReadThrough(HANDLE file)
{
    if (file == INVALID_HANDLE_VALUE) {
        Print(L"read error " + Number(GetLastError()));
        return;
    }
    char buffer[4096];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof(buffer) - 1, &got, nullptr);
    CloseHandle(file);
    buffer[got] = '\0';
    int units = MultiByteToWideChar(CP_UTF8, 0, buffer, -1, nullptr, 0);
    std::wstring text(units, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, buffer, -1, text.data(), units);
    text.resize(units - 1);
    Print(L"read " + text);
}

void PrintResult(const std::wstring& step, BOOL result)
{
    DWORD error = GetLastError();
    Print(step + L" " + Number(result ? 1 : 0) + L" " + Number(error));
}

DWORD CALLBACK WriteSaveOnProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                                   HANDLE, LPVOID data)
{
    if (data != &progressSave) Fail(L"the progress routine got other data");
    if (progressCalls++ == 0) {
        WriteThrough(CreateFileW(progressSave.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                     progressSave, L"progress");
    }
    return PROGRESS_CONTINUE;
}

template <typename FindData, typename First, typename Next>
void Find(First first, Next next, std::wstring (*name)(const FindData&))
{
    FindData data{};
    HANDLE search = first(&data);
    if (search == INVALID_HANDLE_VALUE) {
        Print(L"found error " + Number(GetLastError()));
        return;
    }
    do {
        std::wstring entry = name(data);
        if (entry != L"." && entry != L"..") Print(L"found " + entry);
    } while (next(search, &data));
    FindClose(search);
    Print(L"found end");
}

std::wstring WideName(const WIN32_FIND_DATAW& data)
{
    return data.cFileName;
}

std::wstring AnsiName(const WIN32_FIND_DATAA& data)
{
    return FromAnsi(data.cFileName);
}

// Each thread writes its own file a few times through each of the three ways and reads it back.
void MixFileCalls(int count, const std::wstring& folder)
{
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([t, folder] {
            for (int round = 0; round < 20; ++round) {
                std::wstring path = folder + L"\\t" + std::to_wstring(t) + L".sav";
                FILE* stream = _wfopen(path.c_str(), L"w");
                if (stream) {
                    std::fputs("x", stream);
                    std::fclose(stream);
                }
                HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
                if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
                HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
                CloseHandle(event);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    Print(L"threads done");
}

HKEY RootKey(const std::wstring& name)
{
    if (name == L"HKCU") return HKEY_CURRENT_USER;
    if (name == L"HKLM") return HKEY_LOCAL_MACHINE;
    Fail(L"unknown root " + name);
}

struct Step {
    const wchar_t* name;
    int arguments;
    void (*run)(wchar_t** arguments);
};

const Step steps[] = {
    {L"hive-stand-in", 1,
     [](wchar_t** a) {
         hiveStandInKey = a[0];
         HMODULE advapi32 = GetModuleHandleW(L"advapi32");
         systemRegLoadAppKeyW = std::bit_cast<decltype(&RegLoadAppKeyW)>(GetProcAddress(advapi32, "RegLoadAppKeyW"));
         if (!systemRegLoadAppKeyW ||
             !tevra::InstallHook(&systemRegLoadAppKeyW, RegLoadAppKeyStandIn, tevra::HookAt::BehindImportThunk))
             Fail(L"cannot replace RegLoadAppKeyW");
     }},
    {L"load", 1,
     [](wchar_t** a) {
         if (!LoadLibraryW(a[0])) Fail(std::wstring(L"cannot load ") + a[0] + L": " + Number(GetLastError()));
     }},
    {L"write-w", 2,
     [](wchar_t** a) {
         WriteThrough(CreateFileW(a[0], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), a[0], a[1]);
     }},
    {L"write-a", 2,
     [](wchar_t** a) {
         WriteThrough(CreateFileA(Ansi(a[0]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), a[0],
                      a[1]);
     }},
    {L"fopen", 2,
     [](wchar_t** a) {
         FILE* stream = _wfopen(a[0], L"w");
         if (!stream) Fail(std::wstring(L"fopen failed for ") + a[0]);
         std::fputs(Utf8(a[1]).c_str(), stream);
         if (std::fclose(stream) != 0) Fail(L"fclose failed");
     }},
    {L"read-w", 1,
     [](wchar_t** a) {
         ReadThrough(CreateFileW(a[0], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
     }},
    {L"read-a", 1,
     [](wchar_t** a) {
         ReadThrough(
             CreateFileA(Ansi(a[0]).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
     }},
    {L"open", 1,
     [](wchar_t** a) {
         SetLastError(1234);
         HANDLE file = CreateFileW(a[0], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_ALWAYS, 0, nullptr);
         DWORD error = GetLastError();
         if (file == INVALID_HANDLE_VALUE) Fail(std::wstring(L"cannot open ") + a[0] + L": " + Number(error));
         openHandles.push_back(file);
         Print(L"open " + Number(error));
     }},
    {L"open-kind", 2,
     [](wchar_t** a) {
         HANDLE file = CreateFileW(a[0], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   std::wcstoul(a[1], nullptr, 10), 0, nullptr);
         DWORD error = GetLastError();
         if (file != INVALID_HANDLE_VALUE) openHandles.push_back(file);
         Print(L"open-kind " + Number(file != INVALID_HANDLE_VALUE) + L" " + Number(error));
     }},
    {L"null-names", 0,
     [](wchar_t**) {
         HANDLE wide = CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         Print(L"null " + Number(wide != INVALID_HANDLE_VALUE) + L" " + Number(GetLastError()));
         HANDLE ansi = CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         Print(L"null " + Number(ansi != INVALID_HANDLE_VALUE) + L" " + Number(GetLastError()));
     }},
    {L"close", 0,
     [](wchar_t**) {
         if (openHandles.empty()) Fail(L"no open handle");
         SetLastError(1234);
         BOOL closed = CloseHandle(openHandles.back());
         openHandles.pop_back();
         PrintResult(L"close", closed);
     }},
    {L"close-event", 0,
     [](wchar_t**) {
         HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
         SetLastError(1234);
         PrintResult(L"close-event", CloseHandle(event));
         SetLastError(1234);
         PrintResult(L"close-invalid", CloseHandle(event));  // closed already
     }},
    {L"copy-w", 2, [](wchar_t** a) { PrintResult(L"copy-w", CopyFileW(a[0], a[1], FALSE)); }},
    {L"copy-a", 2,
     [](wchar_t** a) { PrintResult(L"copy-a", CopyFileA(Ansi(a[0]).c_str(), Ansi(a[1]).c_str(), FALSE)); }},
    {L"copy-progress", 3,
     [](wchar_t** a) {
         progressSave = a[2];
         BOOL copied = CopyFileExW(a[0], a[1], WriteSaveOnProgress, &progressSave, nullptr, 0);
         Print(L"copy-progress " + Number(copied) + L" " + Number(progressCalls > 0));
     }},
    {L"move-w", 2, [](wchar_t** a) { PrintResult(L"move-w", MoveFileW(a[0], a[1])); }},
    {L"move-a", 2, [](wchar_t** a) { PrintResult(L"move-a", MoveFileA(Ansi(a[0]).c_str(), Ansi(a[1]).c_str())); }},
    {L"replace-w", 2,
     [](wchar_t** a) { PrintResult(L"replace-w", ReplaceFileW(a[0], a[1], nullptr, 0, nullptr, nullptr)); }},
    {L"replace-a", 2,
     [](wchar_t** a) {
         PrintResult(L"replace-a", ReplaceFileA(Ansi(a[0]).c_str(), Ansi(a[1]).c_str(), nullptr, 0, nullptr, nullptr));
     }},
    {L"delete-w", 1, [](wchar_t** a) { PrintResult(L"delete-w", DeleteFileW(a[0])); }},
    {L"delete-a", 1, [](wchar_t** a) { PrintResult(L"delete-a", DeleteFileA(Ansi(a[0]).c_str())); }},
    {L"mkdir-w", 1, [](wchar_t** a) { PrintResult(L"mkdir-w", CreateDirectoryW(a[0], nullptr)); }},
    {L"mkdir-a", 1, [](wchar_t** a) { PrintResult(L"mkdir-a", CreateDirectoryA(Ansi(a[0]).c_str(), nullptr)); }},
    {L"rmdir-w", 1, [](wchar_t** a) { PrintResult(L"rmdir-w", RemoveDirectoryW(a[0])); }},
    {L"rmdir-a", 1, [](wchar_t** a) { PrintResult(L"rmdir-a", RemoveDirectoryA(Ansi(a[0]).c_str())); }},
    {L"attributes-w", 1,
     [](wchar_t** a) {
         wchar_t text[16];
         std::swprintf(text, 16, L"%lx", GetFileAttributesW(a[0]));
         Print(std::wstring(L"attributes ") + text);
     }},
    {L"attributes-a", 1,
     [](wchar_t** a) {
         wchar_t text[16];
         std::swprintf(text, 16, L"%lx", GetFileAttributesA(Ansi(a[0]).c_str()));
         Print(std::wstring(L"attributes ") + text);
     }},
    {L"find-w", 1,
     [](wchar_t** a) {
         Find<WIN32_FIND_DATAW>([&](WIN32_FIND_DATAW* d) { return FindFirstFileW(a[0], d); }, FindNextFileW, WideName);
     }},
    {L"find-a", 1,
     [](wchar_t** a) {
         std::string pattern = Ansi(a[0]);
         Find<WIN32_FIND_DATAA>([&](WIN32_FIND_DATAA* d) { return FindFirstFileA(pattern.c_str(), d); }, FindNextFileA,
                                AnsiName);
     }},
    {L"find-ex-w", 1,
     [](wchar_t** a) {
         Find<WIN32_FIND_DATAW>(
             [&](WIN32_FIND_DATAW* d) {
                 return FindFirstFileExW(a[0], FindExInfoBasic, d, FindExSearchNameMatch, nullptr, 0);
             },
             FindNextFileW, WideName);
     }},
    {L"find-ex-a", 1,
     [](wchar_t** a) {
         std::string pattern = Ansi(a[0]);
         Find<WIN32_FIND_DATAA>(
             [&](WIN32_FIND_DATAA* d) {
                 return FindFirstFileExA(pattern.c_str(), FindExInfoStandard, d, FindExSearchNameMatch, nullptr, 0);
             },
             FindNextFileA, AnsiName);
     }},
    {L"threads", 2, [](wchar_t** a) { MixFileCalls(std::wcstol(a[0], nullptr, 10), a[1]); }},
    {L"reg-set", 4,
     [](wchar_t** a) {
         HKEY key = nullptr;
         LSTATUS status = RegCreateKeyExW(RootKey(a[0]), a[1], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
         if (status != ERROR_SUCCESS) Fail(L"RegCreateKeyExW failed: " + Number(status));
         std::wstring text = a[3];
         status = RegSetValueExW(key, a[2], 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
         if (status != ERROR_SUCCESS) Fail(L"RegSetValueExW failed: " + Number(status));
         RegCloseKey(key);
     }},
    {L"reg-get", 3,
     [](wchar_t** a) {
         wchar_t text[256] = {};
         DWORD size = sizeof(text);
         LSTATUS status = RegGetValueW(RootKey(a[0]), a[1], a[2], RRF_RT_REG_SZ, nullptr, text, &size);
         Print(status == ERROR_SUCCESS ? std::wstring(L"value ") + text : L"value error " + Number(status));
     }},
    {L"reg-current-user", 0,
     [](wchar_t**) {
         HKEY key = nullptr;
         LSTATUS opened = RegOpenKeyW(HKEY_CURRENT_USER, L"", &key);
         if (opened != ERROR_SUCCESS) Fail(L"RegOpenKeyW failed: " + Number(opened));
         Print(L"closed " + Number(RegCloseKey(key)));
     }},
    {L"exit", 1, [](wchar_t** a) { ExitProcess(std::wcstoul(a[0], nullptr, 0)); }},
};

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    for (int i = 1; i < argc;) {
        const Step* step = nullptr;
        for (const Step& candidate : steps) {
            if (std::wcscmp(candidate.name, argv[i]) == 0) step = &candidate;
        }
        if (!step) Fail(std::wstring(L"unknown step ") + argv[i]);
        if (i + step->arguments >= argc) Fail(std::wstring(L"step ") + argv[i] + L" needs more arguments");
        step->run(argv + i + 1);
        i += 1 + step->arguments;
    }
    return 0;
}
