#pragma once
// The system's file functions as this room calls them. Each member starts as the function itself and holds its
// trampoline once the replacement is installed, so that the replacements, and the marker files, always reach the
// system past every replacement.

#include <windows.h>

namespace tevra {

struct SystemFileFunctions {
    decltype(&::CreateFileW) CreateFileW = ::CreateFileW;
    decltype(&::CreateFileA) CreateFileA = ::CreateFileA;
    decltype(&::MoveFileW) MoveFileW = ::MoveFileW;
    decltype(&::MoveFileA) MoveFileA = ::MoveFileA;
    decltype(&::MoveFileExW) MoveFileExW = ::MoveFileExW;
    decltype(&::MoveFileExA) MoveFileExA = ::MoveFileExA;
    decltype(&::MoveFileWithProgressW) MoveFileWithProgressW = ::MoveFileWithProgressW;
    decltype(&::MoveFileWithProgressA) MoveFileWithProgressA = ::MoveFileWithProgressA;
    decltype(&::CopyFileW) CopyFileW = ::CopyFileW;
    decltype(&::CopyFileA) CopyFileA = ::CopyFileA;
    decltype(&::CopyFileExW) CopyFileExW = ::CopyFileExW;
    decltype(&::CopyFileExA) CopyFileExA = ::CopyFileExA;
    decltype(&::DeleteFileW) DeleteFileW = ::DeleteFileW;
    decltype(&::DeleteFileA) DeleteFileA = ::DeleteFileA;
    decltype(&::FindFirstFileW) FindFirstFileW = ::FindFirstFileW;
    decltype(&::FindFirstFileA) FindFirstFileA = ::FindFirstFileA;
    decltype(&::FindFirstFileExW) FindFirstFileExW = ::FindFirstFileExW;
    decltype(&::FindFirstFileExA) FindFirstFileExA = ::FindFirstFileExA;
    decltype(&::GetFileAttributesW) GetFileAttributesW = ::GetFileAttributesW;
    decltype(&::GetFileAttributesA) GetFileAttributesA = ::GetFileAttributesA;
    decltype(&::GetFileAttributesExW) GetFileAttributesExW = ::GetFileAttributesExW;
    decltype(&::GetFileAttributesExA) GetFileAttributesExA = ::GetFileAttributesExA;
    decltype(&::ReplaceFileW) ReplaceFileW = ::ReplaceFileW;
    decltype(&::ReplaceFileA) ReplaceFileA = ::ReplaceFileA;
    decltype(&::SetFileAttributesW) SetFileAttributesW = ::SetFileAttributesW;
    decltype(&::SetFileAttributesA) SetFileAttributesA = ::SetFileAttributesA;
    decltype(&::CreateDirectoryW) CreateDirectoryW = ::CreateDirectoryW;
    decltype(&::CreateDirectoryA) CreateDirectoryA = ::CreateDirectoryA;
    decltype(&::CreateDirectoryExW) CreateDirectoryExW = ::CreateDirectoryExW;
    decltype(&::CreateDirectoryExA) CreateDirectoryExA = ::CreateDirectoryExA;
    decltype(&::RemoveDirectoryW) RemoveDirectoryW = ::RemoveDirectoryW;
    decltype(&::RemoveDirectoryA) RemoveDirectoryA = ::RemoveDirectoryA;
    decltype(&::CloseHandle) CloseHandle = ::CloseHandle;
};

extern SystemFileFunctions SystemFile;

}  // namespace tevra
