/*
 * Finds the test program's folder, makes an emptied scratch folder named after the running test,
 * and reads and writes whole files as bytes.
 */
#include "Support/Scratch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

namespace tests {

std::filesystem::path BinDir()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

std::filesystem::path ScratchDir()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-test";
    for (char& c : name) {
        // Parameterized tests have slashes in their names: "All/Suite.Case/0" becomes the single
        // folder "All_Suite.Case_0".
        if (c == '/' || c == '\\' || c == ':') c = '_';
    }
    std::filesystem::path dir = BinDir() / "scratch" / name;
    std::error_code ignored;
    // Errors in removing are ignored, whereas create_directories throws if the folder cannot be
    // made.
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Going on behind each match counts "aa" in "aaaa" twice, at 0 and 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // Binary mode keeps line breaks as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace tests
