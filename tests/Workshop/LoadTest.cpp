// Both DLLs load into a real Windows process, unload again, and depend on nothing but the system's own libraries.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The names of the DLLs that a module file imports, read from its import directory.
std::vector<std::string> ImportedLibraries(const std::filesystem::path& file)
{
    std::vector<std::string> names;
    HMODULE image = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) return names;
    auto* base = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(image) & ~uintptr_t(3));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress) {
        for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
             entry->Name; ++entry) {
            std::string name = reinterpret_cast<const char*>(base + entry->Name);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            names.push_back(name);
        }
    }
    FreeLibrary(image);
    return names;
}

class LoadTest : public testing::TestWithParam<const wchar_t*> {};

TEST_P(LoadTest, LoadsAndUnloadsInARealProcess)
{
    tests::ChildOptions options;
    options.workingDirectory = tests::ScratchDir();
    options.arguments = {L"load", (tests::BinDir() / GetParam()).wstring(), L"free"};
    tests::ChildResult result = tests::RunChild(options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
}

TEST_P(LoadTest, ImportsSystemLibrariesOnly)
{
    std::vector<std::string> imports = ImportedLibraries(tests::BinDir() / GetParam());
    ASSERT_FALSE(imports.empty());
    for (const std::string& name : imports) {
        EXPECT_NE(name.rfind("lib", 0), 0u) << name << " is not a system library";
    }
}

INSTANTIATE_TEST_SUITE_P(Dlls, LoadTest, testing::Values(L"Quorvel.dll", L"Padlune.dll"),
                         [](const auto& info) { return std::string(info.param[0] == L'Q' ? "Quorvel" : "Padlune"); });

}  // namespace
