#pragma once
// Each shader cache test runs in a fresh folder of its own, made the current folder, since the cache file lies there
// and a stale one would hide every change.

#include "Common/Utility/JsonComplex.h"
#include "Common/Utility/JsonParse.h"
#include "Rendering/D3D9/ShaderCache/CompileShader.h"
#include "Rendering/D3D9/ShaderCache/ShaderCache.h"
#include "Support/Scratch.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

class ShaderCacheFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tests::ScratchDir();
        std::filesystem::current_path(folder);
    }
    void TearDown() override
    {
        tevra::ShaderCache::Destroy();
        tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
        std::filesystem::current_path(tests::BinDir());
    }

    static void SetProperties(const char* json)
    {
        std::unique_ptr<tevra::json::Value> root;
        ASSERT_NE(tevra::json::Parse(json, root, 0), nullptr);
        tevra::ReplacePropertyRoot(std::move(root));
    }

    // A real compiled shader: the cache checks that what it keeps is DXBC.
    static tevra::ShaderCacheEntry CompiledEntry(float value = 0.5f)
    {
        tevra::ShaderCacheEntry entry;
        std::string text = "float4 main() : SV_Target { return " + std::to_string(value) + "; }";
        EXPECT_EQ(tevra::CompileShader(text, "ps_4_0", entry.bytecode), S_OK);
        entry.inputs = {{9, 0x0FE40000, 0, 5, 0}, {8, 0, 0, 15, 0}};
        entry.outputs = {{18, 0x0FE40000, 0, 0, 0}};
        return entry;
    }

    std::filesystem::path folder;
};

// The file of the current folder, opened beside the cache to stamp or inspect it.
class CacheFile {
public:
    CacheFile() { sqlite3_open("shader_cache.sqlite", &db_); }
    ~CacheFile() { sqlite3_close(db_); }
    CacheFile(const CacheFile&) = delete;
    CacheFile& operator=(const CacheFile&) = delete;

    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    // The first column of the first row as text, or "none".
    std::string Query(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        std::string result = "none";
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
        return result;
    }
    sqlite3* Handle() { return db_; }

private:
    sqlite3* db_ = nullptr;
};
