#pragma once
// The process's cache of compiled shaders, by shader key: an SQLite file "shader_cache.sqlite" in the current folder,
// shared by every game process started there under the named mutex of the same name, and a map in memory.
//
// The map holds plain bytes and makes a blob only when it hands an entry out, so opening (with its preload) and
// closing never need the compiler library. Rows of the file are checked before they count: the file is outside
// input. A database that failed to open, or whose version is newer than ours, stays closed for the process; the cache
// then finds and keeps nothing and every shader is compiled again.

#include "Rendering/D3D9/ShaderCache/NamedMutex.h"
#include "Rendering/D3D9/ShaderCache/ShaderCacheEntry.h"
#include "Rendering/D3D9/ShaderCache/SqliteHandles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tevra {

class ShaderCache {
public:
    // The version that this build writes; a file stamped with a higher number and the same build type is left alone.
    static constexpr uint32_t Version = 5;
    static constexpr uint32_t BuildType = 1;
    // Rows beyond these sizes are not ours.
    static constexpr size_t MaxBytecodeSize = 16u << 20;
    static constexpr size_t MaxDescriptionRecords = 1024;

    // Makes the process-wide cache and opens its database; the first step of start-up stage 2.
    static ShaderCache* Create();
    // Closes the database without waiting for the mutex and frees the cache; the last step of detach. Nothing
    // happens when there is no cache.
    static void Destroy();
    // Null before Create and after Destroy.
    static ShaderCache* Instance();

    // Cloud.Performance.ShaderRAMCache, read once at creation: whether look-ups consult memory first and whether the
    // database is read into memory when it opens.
    bool KeepsEntriesInMemory() const { return keepInMemory_; }
    bool IsDatabaseOpen() const { return connection_ != nullptr; }

    // A copy of the entry, which the caller owns. Not found also when no blob can be made (no compiler library).
    bool FindInMemory(uint64_t key, ShaderCacheEntry& out);
    // A row that is found and sound is also put into memory.
    bool FindInDatabase(uint64_t key, ShaderCacheEntry& out);
    // True when the row is in the database (also when another process stored the key first); only then does
    // memory take a copy.
    bool Insert(uint64_t key, const ShaderCacheEntry& entry);

    ShaderCache(const ShaderCache&) = delete;
    ShaderCache& operator=(const ShaderCache&) = delete;

private:
    struct StoredShader {
        std::vector<uint8_t> bytecode;
        std::vector<ShaderDeclaration> inputs;
        std::vector<ShaderDeclaration> outputs;
        uint32_t hasIndirectAddressing = 0;
    };

    ShaderCache();

    bool Open();
    bool OpenUnderMutex();
    bool CheckVersion();
    bool Preload();
    void CloseDatabase();
    void Remember(uint64_t key, StoredShader shader);
    static bool ReadRow(sqlite3_stmt* statement, int firstColumn, StoredShader& out);
    static bool HandOut(const StoredShader& shader, ShaderCacheEntry& out);

    bool keepInMemory_;
    NamedMutex mutex_;
    SqliteConnection connection_;
    SqliteStatement selectByKey_;
    SqliteStatement selectAll_;
    SqliteStatement insert_;
    SqliteStatement deleteAll_;

    // Never held while waiting for the named mutex.
    std::mutex memoryLock_;
    std::unordered_map<uint64_t, StoredShader> memory_;
};

}  // namespace tevra
