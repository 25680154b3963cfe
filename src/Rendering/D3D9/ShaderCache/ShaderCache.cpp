/*
 * Keeps compiled shaders in an SQLite table and in a map, both under the 64-bit shader key. Create
 * opens the file under the named mutex, checks its version stamp and may preload every sound row;
 * later look-ups and inserts reuse the statements prepared then. The named mutex guards the file
 * and those shared statements, while memoryLock_ guards only the map. Where both are held, the
 * named mutex is taken first. Rows pass ReadRow on their way in, and HandOut makes a new blob for
 * each entry on its way out.
 */
#include "Rendering/D3D9/ShaderCache/ShaderCache.h"

#include "Rendering/D3D/Shader/ShaderCompilerLibrary.h"
#include "Utility/PropertyStore.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace tevra {

namespace {

std::atomic<ShaderCache*> ProcessCache{nullptr};

// The version row's key is bound with its terminating NUL: 21 bytes, as every existing file has it.
constexpr char VersionKey[] = "shader_cache_version";
constexpr int VersionKeyBytes = sizeof(VersionKey);
static_assert(VersionKeyBytes == 21);

constexpr const char* CreateTables[] = {
    "CREATE TABLE IF NOT EXISTS Shader_Version_Type (Version_Key TEXT PRIMARY KEY, Version_Number INTEGER, "
    "Build_Type INTEGER);",
    "CREATE TABLE IF NOT EXISTS Shader_Bytecode_IO (Key INTEGER PRIMARY KEY, Bytecode BLOB, Inputs BLOB, Outputs "
    "BLOB, Has_Indirect_Addressing INTEGER);",
};
// The four data columns stand in the same order in both selects. Here they start at column 0, in
// SelectAll at column 1 behind the key, which is why ReadRow takes the first column as a
// parameter.
constexpr char SelectByKey[] =
    "SELECT Bytecode, Inputs, Outputs, Has_Indirect_Addressing FROM Shader_Bytecode_IO WHERE Key = ?1;";
constexpr char SelectAll[] = "SELECT Key, Bytecode, Inputs, Outputs, Has_Indirect_Addressing FROM Shader_Bytecode_IO;";
// OR IGNORE keeps the row that is already there, and the step still ends with SQLITE_DONE, so a
// duplicate key counts as stored.
constexpr char InsertRow[] = "INSERT OR IGNORE INTO Shader_Bytecode_IO VALUES(?1, ?2, ?3, ?4, ?5);";
constexpr char DeleteAll[] = "DELETE FROM Shader_Bytecode_IO;";
constexpr char SelectVersion[] = "SELECT Version_Number, Build_Type FROM Shader_Version_Type;";
constexpr char InsertVersion[] = "INSERT OR IGNORE INTO Shader_Version_Type VALUES(?1, ?2, ?3);";
constexpr char UpdateVersion[] =
    "UPDATE Shader_Version_Type SET Version_Number = ?1, Build_Type = ?2 WHERE Version_Key = ?3;";

// DXBC begins with its magic and holds its own total size at byte 24.
constexpr size_t DxbcHeaderSize = 32;
constexpr size_t DxbcSizeOffset = 24;

bool StepOnce(sqlite3* connection, const char* text)
{
    SqliteStatement statement = PrepareStatement(connection, text);
    return statement && sqlite3_step(statement.get()) == SQLITE_DONE;
}

// For statements that are kept and run again. The reset runs even after a failed step, so that the
// statement can be bound and stepped anew.
bool RunAndReset(sqlite3_stmt* statement)
{
    bool done = sqlite3_step(statement) == SQLITE_DONE;
    return sqlite3_reset(statement) == SQLITE_OK && done;
}

bool IsSoundBytecode(const uint8_t* bytes, size_t size)
{
    // The minimum of 32 bytes keeps the read of the size field, bytes 24 to 27, inside the blob.
    if (!bytes || size < DxbcHeaderSize || size > ShaderCache::MaxBytecodeSize) return false;
    if (std::memcmp(bytes, "DXBC", 4) != 0) return false;
    uint32_t declared;
    std::memcpy(&declared, bytes + DxbcSizeOffset, sizeof(declared));
    // A blob of 1000 bytes must hold 1000 at offset 24; a row that was cut short or has extra
    // bytes at its end fails here.
    return declared == size;
}

// A NULL column is an empty description; a size that is not a multiple of the record is taken up to its last whole
// record.
bool ReadDescription(sqlite3_stmt* statement, int column, std::vector<ShaderDeclaration>& out)
{
    out.clear();
    int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL) return true;
    if (type != SQLITE_BLOB) return false;
    const void* data = sqlite3_column_blob(statement, column);
    size_t count = static_cast<size_t>(sqlite3_column_bytes(statement, column)) / sizeof(ShaderDeclaration);
    if (count > ShaderCache::MaxDescriptionRecords) return false;
    // Must come before the copy: SQLite gives a null pointer for a blob of length zero.
    if (count == 0) return true;
    out.resize(count);
    std::memcpy(out.data(), data, count * sizeof(ShaderDeclaration));
    for (const ShaderDeclaration& record : out) {
        if (!IsValidShaderDeclaration(record)) return false;
    }
    return true;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the records must outlive the
// step and stay unchanged until the bindings are cleared. An empty list is bound as NULL, which
// ReadDescription turns back into an empty list.
int BindDescription(sqlite3_stmt* statement, int index, const std::vector<ShaderDeclaration>& records)
{
    if (records.empty()) return sqlite3_bind_null(statement, index);
    return sqlite3_bind_blob(statement, index, records.data(), static_cast<int>(records.size() * sizeof(records[0])),
                             SQLITE_STATIC);
}

}  // namespace

ShaderCache::ShaderCache()
    : keepInMemory_(GetBoolProperty("Cloud.Performance.ShaderRAMCache", true)), mutex_(L"shader_cache.sqlite")
{
}

ShaderCache* ShaderCache::Create()
{
    if (ShaderCache* existing = ProcessCache.load()) return existing;
    std::unique_ptr<ShaderCache> cache(new (std::nothrow) ShaderCache());
    if (!cache) return nullptr;
    // The pointer is published whatever Open returns, so callers of Instance get a cache object
    // even when its database stays closed.
    ProcessCache.store(cache.get());
    // A cache whose database failed finds nothing and stores nothing; there is nothing more to do about it.
    cache->Open();
    return cache.release();
}

void ShaderCache::Destroy()
{
    // The exchange takes the pointer out in one step, so a second call finds null and returns.
    std::unique_ptr<ShaderCache> cache(ProcessCache.exchange(nullptr));
    if (!cache) return;
    // At process exit the threads that used the cache are gone and one of them may have held the mutex: closing
    // the connection and the handle needs neither the named mutex nor the memory lock.
    cache->CloseDatabase();
}

ShaderCache* ShaderCache::Instance()
{
    return ProcessCache.load();
}

bool ShaderCache::Open()
{
    // A mutex that cannot be made would leave the file unguarded against the other processes.
    if (!mutex_.IsValid()) return false;
    bool opened;
    {
        NamedMutexLock lock(mutex_);
        opened = lock.Held() && OpenUnderMutex();
    }
    // The mutex is released before anything is closed, so a failure never leaves it owned.
    if (!opened) {
        CloseDatabase();
        return false;
    }
    // A preload that fails makes this return false but leaves the connection open, so look-ups by
    // key and inserts still work.
    return keepInMemory_ ? Preload() : true;
}

bool ShaderCache::OpenUnderMutex()
{
    sqlite3* connection = nullptr;
    int result =
        sqlite3_open_v2("shader_cache.sqlite", &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a connection even when opening fails, and it must be closed as
    // well. So the owner takes it before the result is looked at.
    connection_.reset(connection);
    if (result != SQLITE_OK) return false;
    for (const char* text : CreateTables) {
        if (!StepOnce(connection, text)) return false;
    }
    // The tables must exist before a statement that names them can be prepared. The delete comes
    // ahead of the other three because CheckVersion runs it.
    deleteAll_ = PrepareStatement(connection, DeleteAll);
    if (!deleteAll_ || !CheckVersion()) return false;
    selectByKey_ = PrepareStatement(connection, SelectByKey);
    selectAll_ = PrepareStatement(connection, SelectAll);
    insert_ = PrepareStatement(connection, InsertRow);
    return selectByKey_ && selectAll_ && insert_;
}

bool ShaderCache::CheckVersion()
{
    SqliteStatement select = PrepareStatement(connection_.get(), SelectVersion);
    if (!select) return false;
    int step = sqlite3_step(select.get());
    if (step == SQLITE_ROW) {
        uint32_t version = static_cast<uint32_t>(sqlite3_column_int(select.get(), 0));
        uint32_t buildType = static_cast<uint32_t>(sqlite3_column_int(select.get(), 1));
        // With Version 5 and BuildType 1, a stamp of 5/1 is accepted and 6/1 is refused. 4/1, 5/2
        // and 6/2 all go on to the code below, which empties the shader table and writes the stamp
        // anew.
        if (version == Version && buildType == BuildType) return true;
        // A newer build's file is left as it is, for that build; this process runs without it.
        if (version > Version && buildType == BuildType) return false;
        // Ends the read of the version row before the same connection writes to the table.
        select.reset();
        SqliteStatement update = PrepareStatement(connection_.get(), UpdateVersion);
        // The rows go before the stamp changes. If the process ends between the two, the old stamp
        // is still there and the next start clears the table again; the other order would leave
        // old rows under a current stamp.
        return RunAndReset(deleteAll_.get()) && update && sqlite3_bind_int64(update.get(), 1, Version) == SQLITE_OK &&
               sqlite3_bind_int64(update.get(), 2, BuildType) == SQLITE_OK &&
               sqlite3_bind_text(update.get(), 3, VersionKey, VersionKeyBytes, SQLITE_STATIC) == SQLITE_OK &&
               sqlite3_step(update.get()) == SQLITE_DONE;
    }
    // SQLITE_DONE means that the version table is empty, as in a new file. Shader rows without a
    // stamp are of unknown origin, so they are deleted before the first stamp is written.
    if (step != SQLITE_DONE) return false;
    select.reset();
    SqliteStatement insert = PrepareStatement(connection_.get(), InsertVersion);
    return RunAndReset(deleteAll_.get()) && insert &&
           sqlite3_bind_text(insert.get(), 1, VersionKey, VersionKeyBytes, SQLITE_STATIC) == SQLITE_OK &&
           sqlite3_bind_int64(insert.get(), 2, Version) == SQLITE_OK &&
           sqlite3_bind_int64(insert.get(), 3, BuildType) == SQLITE_OK && sqlite3_step(insert.get()) == SQLITE_DONE;
}

bool ShaderCache::Preload()
{
    NamedMutexLock lock(mutex_);
    if (!lock.Held() || !selectAll_) return false;
    int step;
    while ((step = sqlite3_step(selectAll_.get())) == SQLITE_ROW) {
        StoredShader shader;
        // An unsound row is skipped and the loop goes on, so one bad row does not cost the others.
        if (ReadRow(selectAll_.get(), 1, shader)) {
            Remember(static_cast<uint64_t>(sqlite3_column_int64(selectAll_.get(), 0)), std::move(shader));
        }
    }
    // Ends the read while the named mutex is still held; a statement left in mid-read would keep
    // its lock on the file.
    sqlite3_reset(selectAll_.get());
    return step == SQLITE_DONE;
}

void ShaderCache::CloseDatabase()
{
    // The statements go first, since sqlite3_close refuses to close a connection that still has
    // some. Afterwards the null connection_ makes FindInDatabase and Insert return false at once.
    selectByKey_.reset();
    selectAll_.reset();
    insert_.reset();
    deleteAll_.reset();
    connection_.reset();
    mutex_.Close();
}

bool ShaderCache::ReadRow(sqlite3_stmt* statement, int firstColumn, StoredShader& out)
{
    if (sqlite3_column_type(statement, firstColumn) != SQLITE_BLOB) return false;
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, firstColumn));
    size_t size = static_cast<size_t>(sqlite3_column_bytes(statement, firstColumn));
    if (!IsSoundBytecode(bytes, size)) return false;
    if (!ReadDescription(statement, firstColumn + 1, out.inputs) ||
        !ReadDescription(statement, firstColumn + 2, out.outputs)) {
        return false;
    }
    if (sqlite3_column_type(statement, firstColumn + 3) != SQLITE_INTEGER) return false;
    int64_t flag = sqlite3_column_int64(statement, firstColumn + 3);
    if (flag != 0 && flag != 1) return false;
    out.hasIndirectAddressing = static_cast<uint32_t>(flag);
    // SQLite owns the column's memory and may free it at the next step or reset, so the bytes are
    // copied here. On a false return out may be partly filled and must not be used.
    out.bytecode.assign(bytes, bytes + size);
    return true;
}

void ShaderCache::Remember(uint64_t key, StoredShader shader)
{
    std::lock_guard<std::mutex> lock(memoryLock_);
    memory_[key] = std::move(shader);
}

// Each call makes a blob of its own, so a caller never shares memory with the map. When no blob
// can be made, out is left as it was.
bool ShaderCache::HandOut(const StoredShader& shader, ShaderCacheEntry& out)
{
    const ShaderCompilerFunctions* compiler = LoadShaderCompiler();
    Microsoft::WRL::ComPtr<ID3DBlob> blob;
    if (!compiler || FAILED(compiler->createBlob(shader.bytecode.size(), &blob))) return false;
    std::memcpy(blob->GetBufferPointer(), shader.bytecode.data(), shader.bytecode.size());
    out.bytecode = std::move(blob);
    out.inputs = shader.inputs;
    out.outputs = shader.outputs;
    out.hasIndirectAddressing = shader.hasIndirectAddressing;
    return true;
}

bool ShaderCache::FindInMemory(uint64_t key, ShaderCacheEntry& out)
{
    StoredShader copy;
    {
        std::lock_guard<std::mutex> lock(memoryLock_);
        auto found = memory_.find(key);
        if (found == memory_.end()) return false;
        // Copying under the lock lets the compiler library be loaded and the blob be made outside
        // it, and no reference into the map outlives the lock.
        copy = found->second;
    }
    return HandOut(copy, out);
}

bool ShaderCache::FindInDatabase(uint64_t key, ShaderCacheEntry& out)
{
    if (!connection_) return false;
    StoredShader shader;
    bool found;
    {
        NamedMutexLock lock(mutex_);
        if (!lock.Held()) return false;
        sqlite3_stmt* select = selectByKey_.get();
        // SQLite integers are signed, so a key with its top bit set is stored as a negative
        // number: 0x8000000000000001 becomes -9223372036854775807. Preload's cast back to uint64_t
        // restores the same bits.
        if (sqlite3_bind_int64(select, 1, static_cast<sqlite3_int64>(key)) != SQLITE_OK) return false;
        found = sqlite3_step(select) == SQLITE_ROW && ReadRow(select, 0, shader);
        // The row is read before this reset, which ends its columns' lifetime, and the reset comes
        // before the mutex is released, so no read stays open on the file.
        sqlite3_reset(select);
    }
    if (!found) return false;
    Remember(key, shader);
    return HandOut(shader, out);
}

bool ShaderCache::Insert(uint64_t key, const ShaderCacheEntry& entry)
{
    if (!connection_ || !entry.bytecode) return false;
    StoredShader shader;
    const auto* bytes = static_cast<const uint8_t*>(entry.bytecode->GetBufferPointer());
    shader.bytecode.assign(bytes, bytes + entry.bytecode->GetBufferSize());
    shader.inputs = entry.inputs;
    shader.outputs = entry.outputs;
    // Any nonzero flag is stored as 1, because ReadRow refuses a row whose flag is neither 0 nor
    // 1.
    shader.hasIndirectAddressing = entry.hasIndirectAddressing != 0;
    // These are the limits that reading applies, so no row is written that would be refused for
    // its size later. They also keep the casts to int below in range: 16 MiB is 16777216.
    if (shader.bytecode.size() > MaxBytecodeSize || shader.inputs.size() > MaxDescriptionRecords ||
        shader.outputs.size() > MaxDescriptionRecords) {
        return false;
    }
    bool stored;
    {
        NamedMutexLock lock(mutex_);
        if (!lock.Held()) return false;
        sqlite3_stmt* insert = insert_.get();
        if (sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(key)) != SQLITE_OK ||
            sqlite3_bind_blob(insert, 2, shader.bytecode.data(), static_cast<int>(shader.bytecode.size()),
                              SQLITE_STATIC) != SQLITE_OK ||
            BindDescription(insert, 3, shader.inputs) != SQLITE_OK ||
            BindDescription(insert, 4, shader.outputs) != SQLITE_OK ||
            sqlite3_bind_int64(insert, 5, shader.hasIndirectAddressing) != SQLITE_OK) {
            // The bindings point into the local shader, so they are cleared on this path too
            // before it goes away.
            sqlite3_clear_bindings(insert);
            return false;
        }
        // A busy step leaves the reset failing too, so this ends after one round instead of spinning.
        int step;
        bool resetOk;
        do {
            step = sqlite3_step(insert);
            resetOk = sqlite3_reset(insert) == SQLITE_OK;
        } while (step == SQLITE_BUSY && resetOk);
        sqlite3_clear_bindings(insert);
        stored = resetOk && step == SQLITE_DONE;
    }
    if (!stored) return false;
    // Moving is possible only now, after the bindings that pointed into these vectors were
    // cleared. The named mutex is already released here.
    Remember(key, std::move(shader));
    return true;
}

}  // namespace tevra
