#include "Redirection/FileHooks.h"

#include "Common/Utility/DebugPrint.h"
#include "Redirection/CloudHandleCounts.h"
#include "Redirection/HookTable.h"
#include "Redirection/ReplacementGuard.h"
#include "Redirection/ResolveRedirectedPath.h"
#include "Redirection/SystemFileFunctions.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tevra {

SystemFileFunctions SystemFile;

namespace {

using F = SystemFileFunctions;

template <typename Member>
struct MemberOf;
template <typename Class, typename Type>
struct MemberOf<Type Class::*> {
    using type = Type;
};
template <auto Slot>
using SlotFunction = typename MemberOf<std::remove_cv_t<decltype(Slot)>>::type;

// What a replacement returns, as the system function would fail, when it cannot call it at all.
template <typename Result>
Result FailureResult()
{
    if constexpr (std::is_same_v<Result, HANDLE>) {
        return INVALID_HANDLE_VALUE;
    } else if constexpr (std::is_same_v<Result, DWORD>) {
        return INVALID_FILE_ATTRIBUTES;
    } else {
        static_assert(std::is_same_v<Result, BOOL>);
        return FALSE;
    }
}

// The code page of the system's own ANSI file functions.
UINT FileApiCodePage()
{
    return AreFileApisANSI() ? CP_ACP : CP_OEMCP;
}

// A narrow path argument in UTF-16; a null one stays null.
bool Widen(LPCSTR text, std::wstring& out)
{
    if (!text) return true;
    const UINT codePage = FileApiCodePage();
    int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 0) return false;
    out.resize(static_cast<size_t>(length));
    if (MultiByteToWideChar(codePage, 0, text, -1, out.data(), length) != length) return false;
    out.resize(static_cast<size_t>(length) - 1);
    return true;
}

// Points a wide path argument at its redirected form, kept in storage for the call; other paths stay as written.
void ResolveArgument(LPCWSTR& argument, std::wstring& storage)
{
    RedirectedPath redirected;
    if (!ResolveRedirectedPath(argument, redirected)) return;
    storage = std::move(redirected.path);
    argument = storage.c_str();
}

// A copy's or a move's progress routine is the game's own code: it runs outside the guard, so that its file calls
// are redirected. It gets its own data.
struct ProgressRelay {
    LPPROGRESS_ROUTINE routine;
    LPVOID data;
};

DWORD CALLBACK RelayProgress(LARGE_INTEGER totalSize, LARGE_INTEGER transferred, LARGE_INTEGER streamSize,
                             LARGE_INTEGER streamTransferred, DWORD stream, DWORD reason, HANDLE source,
                             HANDLE destination, LPVOID context)
{
    const ProgressRelay* relay = static_cast<const ProgressRelay*>(context);
    const DWORD error = GetLastError();
    ReplacementGuard::Outside outside;
    SetLastError(error);
    return relay->routine(totalSize, transferred, streamSize, streamTransferred, stream, reason, source, destination,
                          relay->data);
}

template <typename... Arguments>
constexpr bool HasProgressRoutine()
{
    if constexpr (sizeof...(Arguments) > 3) {
        return std::is_same_v<std::tuple_element_t<2, std::tuple<Arguments...>>, LPPROGRESS_ROUTINE>;
    } else {
        return false;
    }
}

// The function that a hook's table entry patches. Hook names the system function (slot) and does the work (Body,
// which gets the caller's last error to hand on to the system function). A call that arrives while another
// replacement runs on the thread comes from inside the system and goes straight on. The caller sees the last error
// that the system function left.
template <typename Hook, typename Function = SlotFunction<Hook::slot>>
struct Replacement;

template <typename Hook, typename Result, typename... Arguments>
struct Replacement<Hook, Result (*)(Arguments...)> {
    static Result WINAPI Entry(Arguments... arguments)
    {
        const DWORD callerError = GetLastError();
        ReplacementGuard guard;
        if (!guard.Owns()) {
            SetLastError(callerError);
            return (SystemFile.*Hook::slot)(arguments...);
        }
        Result result;
        DWORD error;
        try {
            result = Hook::Body(callerError, arguments...);
            error = GetLastError();
        } catch (...) {  // no memory for a path
            result = FailureResult<Result>();
            error = ERROR_NOT_ENOUGH_MEMORY;
        }
        guard.Leave();
        SetLastError(error);
        return result;
    }
};

template <typename Hook>
HookBinding Bind()
{
    return {reinterpret_cast<void**>(&(SystemFile.*Hook::slot)), reinterpret_cast<void*>(&Replacement<Hook>::Entry)};
}

// A wide function whose arguments at the positions Paths are paths.
template <auto Slot, size_t... Paths>
struct Resolved {
    static constexpr auto slot = Slot;
    using PathArguments = std::index_sequence<Paths...>;

    template <typename... Arguments>
    static auto Body(DWORD callerError, Arguments... arguments)
    {
        std::tuple<Arguments...> values(arguments...);
        std::array<std::wstring, sizeof...(Arguments)> storage;
        (ResolveArgument(std::get<Paths>(values), storage[Paths]), ...);
        ProgressRelay relay{};
        if constexpr (HasProgressRoutine<Arguments...>()) {
            if (LPPROGRESS_ROUTINE& routine = std::get<2>(values)) {
                relay = {routine, std::get<3>(values)};
                routine = RelayProgress;
                std::get<3>(values) = &relay;
            }
        }
        SetLastError(callerError);
        return std::apply(SystemFile.*Slot, values);
    }
};

// An ANSI function that converts the same path arguments as its wide form, Wide, and goes on in Wide's body.
template <auto Slot, typename Wide, typename = typename Wide::PathArguments>
struct Converted;

template <auto Slot, typename Wide, size_t... Paths>
struct Converted<Slot, Wide, std::index_sequence<Paths...>> {
    static constexpr auto slot = Slot;

    template <typename... Arguments>
    static auto Body(DWORD callerError, Arguments... arguments)
    {
        using Result = decltype((SystemFile.*Slot)(arguments...));
        std::tuple<Arguments...> values(arguments...);
        std::array<std::wstring, sizeof...(Arguments)> wide;
        if (!(Widen(std::get<Paths>(values), wide[Paths]) && ...)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return FailureResult<Result>();
        }
        return CallWide(callerError, values, wide, std::index_sequence_for<Arguments...>());
    }

private:
    static constexpr bool IsPath(size_t index) { return ((index == Paths) || ...); }

    template <typename Values, typename Storage, size_t... All>
    static auto CallWide(DWORD callerError, Values& values, Storage& wide, std::index_sequence<All...>)
    {
        return Wide::Body(callerError, Pick<All>(values, wide)...);
    }

    template <size_t Index, typename Values, typename Storage>
    static auto Pick(Values& values, Storage& wide)
    {
        if constexpr (IsPath(Index)) {
            return std::get<Index>(values) ? wide[Index].c_str() : static_cast<LPCWSTR>(nullptr);
        } else {
            return std::get<Index>(values);
        }
    }
};

struct CreateFileWHook {
    static constexpr auto slot = &F::CreateFileW;
    using PathArguments = std::index_sequence<0>;

    static HANDLE Body(DWORD callerError, LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                       DWORD disposition, DWORD flags, HANDLE templateFile)
    {
        RedirectedPath redirected;
        const bool moved = ResolveRedirectedPath(name, redirected);
        SetLastError(callerError);
        HANDLE file = SystemFile.CreateFileW(moved ? redirected.path.c_str() : name, access, share, security,
                                             disposition, flags, templateFile);
        if (moved && file != INVALID_HANDLE_VALUE && redirected.kind == RedirectionKind::Cloud) {
            const DWORD error = GetLastError();  // ERROR_ALREADY_EXISTS tells the game what it opened
            CountCloudHandle(file);
            SetLastError(error);
        }
        return file;
    }
};

struct CloseHandleHook {
    static constexpr auto slot = &F::CloseHandle;

    // The count goes first, whether or not the system then closes the handle.
    static BOOL Body(DWORD callerError, HANDLE handle)
    {
        ReleaseCloudHandle(handle);
        SetLastError(callerError);
        return SystemFile.CloseHandle(handle);
    }
};

// Copies a text into a fixed field of an ANSI find record, cut to fit and always ended.
template <size_t Size>
void ToAnsiField(const wchar_t* text, char (&field)[Size], UINT codePage)
{
    char converted[Size * 4];
    int length = WideCharToMultiByte(codePage, 0, text, -1, converted, sizeof(converted), nullptr, nullptr);
    size_t kept = length > 0 ? static_cast<size_t>(length) - 1 : 0;
    if (kept > Size - 1) kept = Size - 1;
    std::copy(converted, converted + kept, field);
    field[kept] = '\0';
}

void ToAnsiFindData(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA& ansi)
{
    ansi.dwFileAttributes = wide.dwFileAttributes;
    ansi.ftCreationTime = wide.ftCreationTime;
    ansi.ftLastAccessTime = wide.ftLastAccessTime;
    ansi.ftLastWriteTime = wide.ftLastWriteTime;
    ansi.nFileSizeHigh = wide.nFileSizeHigh;
    ansi.nFileSizeLow = wide.nFileSizeLow;
    ansi.dwReserved0 = wide.dwReserved0;
    ansi.dwReserved1 = wide.dwReserved1;
    const UINT codePage = FileApiCodePage();
    ToAnsiField(wide.cFileName, ansi.cFileName, codePage);
    ToAnsiField(wide.cAlternateFileName, ansi.cAlternateFileName, codePage);
}

// FindFirstFileA and FindFirstFileExA. A redirected search goes to the wide function, since the redirected path may
// hold characters that the ANSI code page cannot carry, and its record is converted; any other goes to the ANSI
// function as the game wrote it. searchWide and searchAnsi call the system functions.
template <typename SearchWide, typename SearchAnsi>
HANDLE FindFirstAnsi(DWORD callerError, LPCSTR name, WIN32_FIND_DATAA* data, SearchWide searchWide,
                     SearchAnsi searchAnsi)
{
    std::wstring wideName;
    RedirectedPath redirected;
    if (name && data && Widen(name, wideName) && ResolveRedirectedPath(wideName.c_str(), redirected)) {
        WIN32_FIND_DATAW found;
        SetLastError(callerError);
        HANDLE search = searchWide(redirected.path.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            ToAnsiFindData(found, *data);
            SetLastError(error);
        }
        return search;
    }
    SetLastError(callerError);
    return searchAnsi();
}

struct FindFirstFileAHook {
    static constexpr auto slot = &F::FindFirstFileA;

    static HANDLE Body(DWORD callerError, LPCSTR name, LPWIN32_FIND_DATAA data)
    {
        return FindFirstAnsi(
            callerError, name, data,
            [](LPCWSTR path, WIN32_FIND_DATAW* found) { return SystemFile.FindFirstFileW(path, found); },
            [&] { return SystemFile.FindFirstFileA(name, data); });
    }
};

struct FindFirstFileExAHook {
    static constexpr auto slot = &F::FindFirstFileExA;

    static HANDLE Body(DWORD callerError, LPCSTR name, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS search,
                       LPVOID filter, DWORD flags)
    {
        auto searchAnsi = [&] { return SystemFile.FindFirstFileExA(name, level, data, search, filter, flags); };
        if (level != FindExInfoStandard && level != FindExInfoBasic) {
            SetLastError(callerError);
            return searchAnsi();
        }
        return FindFirstAnsi(
            callerError, name, static_cast<WIN32_FIND_DATAA*>(data),
            [&](LPCWSTR path, WIN32_FIND_DATAW* found) {
                return SystemFile.FindFirstFileExW(path, level, found, search, filter, flags);
            },
            searchAnsi);
    }
};

using MoveFileWHook = Resolved<&F::MoveFileW, 0, 1>;
using MoveFileExWHook = Resolved<&F::MoveFileExW, 0, 1>;
using MoveFileWithProgressWHook = Resolved<&F::MoveFileWithProgressW, 0, 1>;
using CopyFileWHook = Resolved<&F::CopyFileW, 0, 1>;
using CopyFileExWHook = Resolved<&F::CopyFileExW, 0, 1>;
using DeleteFileWHook = Resolved<&F::DeleteFileW, 0>;
using GetFileAttributesWHook = Resolved<&F::GetFileAttributesW, 0>;
using GetFileAttributesExWHook = Resolved<&F::GetFileAttributesExW, 0>;
using ReplaceFileWHook = Resolved<&F::ReplaceFileW, 0, 1, 2>;
using SetFileAttributesWHook = Resolved<&F::SetFileAttributesW, 0>;
using CreateDirectoryWHook = Resolved<&F::CreateDirectoryW, 0>;
using CreateDirectoryExWHook = Resolved<&F::CreateDirectoryExW, 0, 1>;
using RemoveDirectoryWHook = Resolved<&F::RemoveDirectoryW, 0>;

constexpr HookEntry FileHookTable[] = {
    {"CreateFileW", Bind<CreateFileWHook>},
    {"CreateFileA", Bind<Converted<&F::CreateFileA, CreateFileWHook>>},
    {"MoveFileW", Bind<MoveFileWHook>},
    {"MoveFileA", Bind<Converted<&F::MoveFileA, MoveFileWHook>>},
    {"MoveFileExW", Bind<MoveFileExWHook>},
    {"MoveFileExA", Bind<Converted<&F::MoveFileExA, MoveFileExWHook>>},
    {"MoveFileWithProgressW", Bind<MoveFileWithProgressWHook>},
    {"MoveFileWithProgressA", Bind<Converted<&F::MoveFileWithProgressA, MoveFileWithProgressWHook>>},
    {"CopyFileW", Bind<CopyFileWHook>},
    {"CopyFileA", Bind<Converted<&F::CopyFileA, CopyFileWHook>>},
    {"CopyFileExW", Bind<CopyFileExWHook>},
    {"CopyFileExA", Bind<Converted<&F::CopyFileExA, CopyFileExWHook>>},
    {"DeleteFileW", Bind<DeleteFileWHook>},
    {"DeleteFileA", Bind<Converted<&F::DeleteFileA, DeleteFileWHook>>},
    {"FindFirstFileW", Bind<Resolved<&F::FindFirstFileW, 0>>},
    {"FindFirstFileA", Bind<FindFirstFileAHook>},
    {"FindFirstFileExW", Bind<Resolved<&F::FindFirstFileExW, 0>>},
    {"FindFirstFileExA", Bind<FindFirstFileExAHook>},
    {"GetFileAttributesW", Bind<GetFileAttributesWHook>},
    {"GetFileAttributesA", Bind<Converted<&F::GetFileAttributesA, GetFileAttributesWHook>>},
    {"GetFileAttributesExW", Bind<GetFileAttributesExWHook>},
    {"GetFileAttributesExA", Bind<Converted<&F::GetFileAttributesExA, GetFileAttributesExWHook>>},
    {"ReplaceFileW", Bind<ReplaceFileWHook>},
    {"ReplaceFileA", Bind<Converted<&F::ReplaceFileA, ReplaceFileWHook>>},
    {"SetFileAttributesW", Bind<SetFileAttributesWHook>},
    {"SetFileAttributesA", Bind<Converted<&F::SetFileAttributesA, SetFileAttributesWHook>>},
    {"CreateDirectoryW", Bind<CreateDirectoryWHook>},
    {"CreateDirectoryA", Bind<Converted<&F::CreateDirectoryA, CreateDirectoryWHook>>},
    {"CreateDirectoryExW", Bind<CreateDirectoryExWHook>},
    {"CreateDirectoryExA", Bind<Converted<&F::CreateDirectoryExA, CreateDirectoryExWHook>>},
    {"RemoveDirectoryW", Bind<RemoveDirectoryWHook>},
    {"RemoveDirectoryA", Bind<Converted<&F::RemoveDirectoryA, RemoveDirectoryWHook>>},
    {"CloseHandle", Bind<CloseHandleHook>},
};
static_assert(std::size(FileHookTable) == 33);

}  // namespace

void InstallFileHooks()
{
    if (!ReplacementGuard::Prepare())
        DebugPrint("No thread-local slot for the file replacements; nested calls are not told apart\n");
    InstallHookTable(L"Kernel32", FileHookTable);
}

}  // namespace tevra
