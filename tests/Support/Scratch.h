#pragma once
// A fresh, empty folder for the running test, below the test program's folder, and small file helpers.

#include <filesystem>
#include <string>

namespace tests {

// The folder "scratch\<suite>.<test>" next to the test program, emptied when it is made.
std::filesystem::path ScratchDir();

// Folder that holds the test programs and the built DLLs.
std::filesystem::path BinDir();

std::string ReadText(const std::filesystem::path& path);
// How often part occurs in text, without overlaps.
size_t CountOccurrences(const std::string& text, const std::string& part);
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace tests
