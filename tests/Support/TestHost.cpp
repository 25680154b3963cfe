// A stand-in game for the tests: it performs the steps named on its command line, in order, and exits with 0 unless
// a step says otherwise. A step that fails prints why and exits with 3.
//
//   load NAME      LoadLibraryW of NAME (a path, or a DLL beside this program)
//   free           FreeLibrary of the library loaded last
//   call NAME      call the export NAME of the library loaded last, as a function without arguments
//   print TEXT     OutputDebugStringA of TEXT
//   touch PATH     create (or empty) the file PATH and close it again
//   sleep MS       Sleep
//   exit CODE      ExitProcess with CODE
//   await NAME     wait until the test sets the named event NAME
//
// Arguments that begin with "-" are not steps: they stand for a game's own options, which the library may read from
// the command line.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

HMODULE lastLibrary = nullptr;

[[noreturn]] void Fail(const std::wstring& text)
{
    std::fwprintf(stderr, L"TestHost: %ls\n", text.c_str());
    std::fflush(stderr);
    ExitProcess(3);
}

std::string Narrow(const std::wstring& text)
{
    int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

using Step = std::function<void(const std::wstring&)>;

const std::map<std::wstring, Step>& Steps()
{
    static const std::map<std::wstring, Step> steps = {
        {L"load",
         [](const std::wstring& name) {
             lastLibrary = LoadLibraryW(name.c_str());
             if (!lastLibrary) Fail(L"cannot load " + name + L": " + std::to_wstring(GetLastError()));
         }},
        {L"free",
         [](const std::wstring&) {
             if (!lastLibrary || !FreeLibrary(lastLibrary)) Fail(L"FreeLibrary failed");
         }},
        {L"call",
         [](const std::wstring& name) {
             auto function = reinterpret_cast<void (*)()>(
                 reinterpret_cast<void*>(GetProcAddress(lastLibrary, Narrow(name).c_str())));
             if (!function) Fail(L"no export " + name);
             function();
         }},
        {L"print", [](const std::wstring& text) { OutputDebugStringA(Narrow(text).c_str()); }},
        {L"touch",
         [](const std::wstring& path) {
             HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
             if (file == INVALID_HANDLE_VALUE) Fail(L"cannot create " + path);
             if (!CloseHandle(file)) Fail(L"CloseHandle failed for " + path);
         }},
        {L"sleep", [](const std::wstring& ms) { Sleep(static_cast<DWORD>(std::wcstoul(ms.c_str(), nullptr, 10))); }},
        {L"exit",
         [](const std::wstring& code) { ExitProcess(static_cast<UINT>(std::wcstoul(code.c_str(), nullptr, 0))); }},
        {L"await",
         [](const std::wstring& name) {
             HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
             if (!event || WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) Fail(L"cannot wait for " + name);
             CloseHandle(event);
         }},
    };
    return steps;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == L'-') continue;
        auto step = Steps().find(argv[i]);
        if (step == Steps().end()) Fail(std::wstring(L"unknown step ") + argv[i]);
        std::wstring argument;
        if (step->first != L"free") {
            if (i + 1 >= argc) Fail(std::wstring(L"step ") + argv[i] + L" needs an argument");
            argument = argv[++i];
        }
        step->second(argument);
    }
    return 0;
}
