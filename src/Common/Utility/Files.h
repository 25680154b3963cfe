#pragma once
// Whole-file reading, recursive folder creation and path splitting.

#include <cstddef>
#include <string>

namespace tevra {

// Reads the file in text mode: out is sized from the file's length, so CR LF pairs, which read as LF, leave as many
// zero bytes at the end as there were CRs (text consumers stop at the first zero byte). True when the file opened
// and its length could be taken; out is empty otherwise. The path is in the process's ANSI code page.
bool ReadFileToString(const char* path, std::string& out);

// Makes path and every missing parent a folder; '\' and '/' both separate, a final separator is allowed. True when
// path is a folder (or a reparse point) afterwards; false when it, or a parent, is a file or cannot be made.
bool CreateDirectories(const std::wstring& path);

// Index of the last '\' or '/', or npos.
size_t FindLastPathSeparator(const std::wstring& path);

}  // namespace tevra
