// The shader cache across processes: a first game process in an empty folder fills the cache file, a second one
// draws the same picture from it without compiling.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

// Per-program overrides of Wine's registry: the game's own folder comes first for d3d11, and the compiler library
// is hidden from it when asked (an empty value disables a library).
void SetOverrides(bool withCompiler)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\ShaderCacheGame.exe\\DllOverrides", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const wchar_t value[] = L"native,builtin";
    RegSetValueExW(key, L"d3d11", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof(value));
    if (withCompiler) {
        RegDeleteValueW(key, L"d3dcompiler_47");
    } else {
        const wchar_t disabled[] = L"";
        RegSetValueExW(key, L"d3dcompiler_47", 0, REG_SZ, reinterpret_cast<const BYTE*>(disabled), sizeof(disabled));
    }
    RegCloseKey(key);
}

tests::ChildResult RunGame(const std::filesystem::path& folder, bool memoryCache, bool withCompiler = true)
{
    SetOverrides(withCompiler);
    tests::ChildOptions options;
    options.program = tests::BinDir() / "d3d9-game" / "ShaderCacheGame.exe";
    options.workingDirectory = folder;
    options.arguments = {(tests::BinDir() / "Quorvel.dll").wstring()};
    options.properties = std::string(R"({"Cloud":{"Mode":"local","Performance":{"ShaderRAMCache":)") +
                         (memoryCache ? "true" : "false") + "}}}";
    options.timeout = std::chrono::milliseconds(60000);
    return tests::RunChild(options);
}

std::string PixelLine(const std::string& output)
{
    size_t at = output.find("pixels ");
    if (at == std::string::npos) return std::string();
    size_t end = output.find('\n', at);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

struct CacheFile {
    int rows = -1;
    int indirectRows = -1;
    int rowsWithOddDescriptions = -1;
    int versionKeyBytes = -1;
    int version = -1;
    int buildType = -1;
};

int Count(sqlite3* database, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

CacheFile ReadCacheFile(const std::filesystem::path& path)
{
    CacheFile file;
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(path.string().c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        return file;
    }
    file.rows = Count(database, "SELECT count(*) FROM Shader_Bytecode_IO;");
    file.indirectRows = Count(database, "SELECT count(*) FROM Shader_Bytecode_IO WHERE Has_Indirect_Addressing = 1;");
    file.rowsWithOddDescriptions = Count(database, "SELECT count(*) FROM Shader_Bytecode_IO WHERE "
                                                   "length(Inputs) % 20 != 0 OR length(Outputs) % 20 != 0;");
    file.versionKeyBytes = Count(database, "SELECT length(CAST(Version_Key AS BLOB)) FROM Shader_Version_Type;");
    file.version = Count(database, "SELECT Version_Number FROM Shader_Version_Type;");
    file.buildType = Count(database, "SELECT Build_Type FROM Shader_Version_Type;");
    sqlite3_close(database);
    return file;
}

// One vertex shader and one pixel shader drawn with the alpha test off and on: three keys. The second process
// finds all three and compiles nothing, with or without the copy in memory.
TEST(ShaderCacheProcesses, ASecondProcessDrawsFromTheCacheFile)
{
    for (bool memoryCache : {true, false}) {
        SCOPED_TRACE(memoryCache ? "memory cache" : "no memory cache");
        std::filesystem::path folder = tests::ScratchDir() / (memoryCache ? "memory" : "database");
        std::filesystem::create_directories(folder);
        tests::ChildResult first = RunGame(folder, memoryCache);
        ASSERT_FALSE(first.timedOut);
        ASSERT_EQ(first.exitCode, 0u) << first.debugOutput;
        EXPECT_NE(first.debugOutput.find("CompileShader(name="), std::string::npos);
        std::string picture = PixelLine(first.debugOutput);
        ASSERT_FALSE(picture.empty()) << first.debugOutput;

        CacheFile file = ReadCacheFile(folder / "shader_cache.sqlite");
        EXPECT_EQ(file.rows, 3);
        EXPECT_EQ(file.indirectRows, 1);
        EXPECT_EQ(file.rowsWithOddDescriptions, 0);
        EXPECT_EQ(file.versionKeyBytes, 21);
        EXPECT_EQ(file.version, 5);
        EXPECT_EQ(file.buildType, 1);

        tests::ChildResult second = RunGame(folder, memoryCache);
        ASSERT_FALSE(second.timedOut);
        ASSERT_EQ(second.exitCode, 0u) << second.debugOutput;
        EXPECT_EQ(second.debugOutput.find("CompileShader(name="), std::string::npos) << second.debugOutput;
        EXPECT_EQ(PixelLine(second.debugOutput), picture);
        EXPECT_EQ(ReadCacheFile(folder / "shader_cache.sqlite").rows, 3);

        // Without the compiler library a warm cache cannot hand out its blobs: the game runs and draws nothing.
        tests::ChildResult bare = RunGame(folder, memoryCache, false);
        ASSERT_FALSE(bare.timedOut);
        EXPECT_EQ(bare.exitCode, 0u) << bare.debugOutput;
        EXPECT_EQ(bare.reports, 0) << bare.debugOutput;
        EXPECT_EQ(PixelLine(bare.debugOutput), "pixels clear") << bare.debugOutput;
    }
    SetOverrides(true);
}

}  // namespace
