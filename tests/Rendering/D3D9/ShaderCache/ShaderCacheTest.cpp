// The shader cache in real files and real processes: the file's layout and version rules, rows that did not come
// from us, the mutex shared with other processes, and the cache's place in start-up and detach.

#include "ShaderCacheFixture.h"

#include "Support/ChildProcess.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace {

using tevra::ShaderCache;
using tevra::ShaderCacheEntry;
using tevra::ShaderDeclaration;

// Copies the blob's contents out, so entries compare by content rather than by pointer. The entry
// must hold a bytecode, as nothing here checks for null.
std::vector<uint8_t> Bytes(const ShaderCacheEntry& entry)
{
    const auto* data = static_cast<const uint8_t*>(entry.bytecode->GetBufferPointer());
    return {data, data + entry.bytecode->GetBufferSize()};
}

// Compares the records as raw memory, every field at once. The sizes are compared first, so memcmp
// never reads past the end of the shorter list.
bool SameRecords(const std::vector<ShaderDeclaration>& a, const std::vector<ShaderDeclaration>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(ShaderDeclaration)) == 0;
}

void ExpectSame(const ShaderCacheEntry& found, const ShaderCacheEntry& stored)
{
    // Bytes dereferences the blob, so a missing one has to stop here. The ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_TRUE(found.bytecode);
    EXPECT_EQ(Bytes(found), Bytes(stored));
    EXPECT_TRUE(SameRecords(found.inputs, stored.inputs));
    EXPECT_TRUE(SameRecords(found.outputs, stored.outputs));
    EXPECT_EQ(found.hasIndirectAddressing, stored.hasIndirectAddressing);
}

// Writes one row with bound values; a null bytecode is stored as NULL.
void PutRow(CacheFile& file, int64_t key, const std::optional<std::vector<uint8_t>>& bytecode,
            const std::vector<uint8_t>& inputs, int64_t flag)
{
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(file.Handle(), "INSERT INTO Shader_Bytecode_IO VALUES(?1, ?2, ?3, NULL, ?4);", -1,
                                 &insert, nullptr),
              SQLITE_OK);
    // SQLite numbers parameters from 1, and one that is never bound stays NULL. That is how a
    // missing bytecode and an empty input list become NULL columns; Outputs is NULL in the
    // statement itself.
    sqlite3_bind_int64(insert, 1, key);
    if (bytecode) sqlite3_bind_blob(insert, 2, bytecode->data(), static_cast<int>(bytecode->size()), SQLITE_TRANSIENT);
    if (!inputs.empty()) sqlite3_bind_blob(insert, 3, inputs.data(), static_cast<int>(inputs.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 4, flag);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
}

// Builds a cache file by hand, with both tables and one version row, before any cache opens it.
// The current folder must not hold such a file yet, because a plain CREATE TABLE fails on a table
// that exists.
void StampVersion(int version, int buildType)
{
    CacheFile file;
    file.Exec("CREATE TABLE Shader_Version_Type (Version_Key TEXT PRIMARY KEY, Version_Number INTEGER, Build_Type "
              "INTEGER);");
    file.Exec("CREATE TABLE Shader_Bytecode_IO (Key INTEGER PRIMARY KEY, Bytecode BLOB, Inputs BLOB, Outputs BLOB, "
              "Has_Indirect_Addressing INTEGER);");
    // The key as the cache writes it: the text with its NUL.
    std::string stamp = "INSERT INTO Shader_Version_Type VALUES(CAST(X'7368616465725F63616368655F76657273696F6E00' AS "
                        "TEXT), " +
                        std::to_string(version) + ", " + std::to_string(buildType) + ");";
    file.Exec(stamp.c_str());
}

// Whether another thread can take the named mutex within a few seconds.
bool MutexIsFree()
{
    bool taken = false;
    // A Windows mutex can be taken again by the thread that owns it, so a wait on the test's own
    // thread would succeed even if the cache had left it locked there. Only another thread can
    // tell.
    std::thread other([&] {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"shader_cache.sqlite");
        DWORD result = WaitForSingleObject(mutex, 5000);
        // An abandoned mutex also passes to the waiter, so it counts as taken and must be released
        // like any other.
        taken = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        if (taken) ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    // The join comes before the read of the flag, which the thread writes through a reference.
    other.join();
    return taken;
}

tests::ChildResult RunChild(const std::filesystem::path& folder, std::vector<std::wstring> arguments)
{
    tests::ChildOptions options;
    options.program = tests::BinDir() / "ShaderCacheChild.exe";
    options.arguments = std::move(arguments);
    // The child opens the cache by a relative file name, so the working directory decides which
    // file it shares with the test.
    options.workingDirectory = folder;
    return tests::RunChild(options);
}

TEST_F(ShaderCacheFolder, NewFolderGetsTablesAndVersionRowAndKeepsWhatIsStored)
{
    ShaderCache* cache = ShaderCache::Create();
    ASSERT_TRUE(cache->IsDatabaseOpen());
    ShaderCacheEntry stored = CompiledEntry();
    stored.hasIndirectAddressing = 1;
    // As a signed 64-bit number this key is -4611686018427387613, the value that the Key column is
    // expected to show further down.
    const uint64_t key = 0xC000000000000123ull;  // above the signed range: stored as SQLite's negative integer
    ShaderCacheEntry found;
    EXPECT_FALSE(cache->FindInMemory(key, found));
    EXPECT_FALSE(cache->FindInDatabase(key, found));
    ASSERT_TRUE(cache->Insert(key, stored));
    ASSERT_TRUE(cache->FindInMemory(key, found));
    ExpectSame(found, stored);
    // A blob handed out is the caller's own copy.
    EXPECT_NE(found.bytecode.Get(), stored.bytecode.Get());
    ShaderCache::Destroy();

    CacheFile file;
    // SQLite's length() stops at the first NUL in a text, so the key is cast to BLOB to count all
    // 21 bytes. The rest of the row is the storage type, version 5 and build type 1.
    EXPECT_EQ(file.Query("SELECT length(CAST(Version_Key AS BLOB)) || ' ' || typeof(Version_Key) || ' ' || "
                         "Version_Number || ' ' || Build_Type FROM Shader_Version_Type;"),
              "21 text 5 1");
    EXPECT_EQ(file.Query("SELECT hex(Version_Key) FROM Shader_Version_Type;"),
              "7368616465725F63616368655F76657273696F6E00");
    // The 40 is the fixture's two input records at 20 bytes each, and the last 1 is the indirect
    // addressing flag set above.
    EXPECT_EQ(file.Query("SELECT Key || ' ' || length(Inputs) || ' ' || typeof(Outputs) || ' ' || "
                         "Has_Indirect_Addressing FROM Shader_Bytecode_IO;"),
              std::to_string(static_cast<int64_t>(key)) + " 40 blob 1");

    // The next process reads the file into memory when it opens.
    cache = ShaderCache::Create();
    // Nothing has asked the database since this instance was created, so a hit in memory can only
    // come from the preload.
    ASSERT_TRUE(cache->FindInMemory(key, found));
    ExpectSame(found, stored);
}

TEST_F(ShaderCacheFolder, WithoutTheMemoryCacheTheFileIsAskedEachTime)
{
    // TearDown puts an empty property root back, so this setting does not reach the next test.
    SetProperties(R"({"Cloud":{"Performance":{"ShaderRAMCache":false}}})");
    {
        ShaderCache* cache = ShaderCache::Create();
        ASSERT_TRUE(cache->Insert(7, CompiledEntry()));
        // Ends the instance that inserted key 7, so the next one can know the key only from the
        // file.
        ShaderCache::Destroy();
    }
    ShaderCache* cache = ShaderCache::Create();
    EXPECT_FALSE(cache->KeepsEntriesInMemory());
    ShaderCacheEntry found;
    // This miss has to be checked before the database is asked, since a database hit puts the
    // entry in memory and would hide a preload.
    EXPECT_FALSE(cache->FindInMemory(7, found)) << "no preload without the memory cache";
    EXPECT_TRUE(cache->FindInDatabase(7, found));
    EXPECT_TRUE(cache->FindInDatabase(7, found));
    EXPECT_TRUE(cache->FindInMemory(7, found)) << "a database hit still enters memory";
}

TEST_F(ShaderCacheFolder, VersionRules)
{
    // rowsAfter counts the row with key 1 once the cache has closed, and versionAfter is the
    // version row at that point. An older version or another build type empties the table and
    // restamps it as "5 1"; a newer version keeps both row and stamp, and the cache stays closed.
    struct Case {
        int version, buildType;
        bool opens;
        const char* rowsAfter;
        const char* versionAfter;
    } cases[] = {
        {5, 1, true, "1", "5 1"},    {4, 1, true, "0", "5 1"},  {5, 2, true, "0", "5 1"},
        {0, 7, true, "0", "5 1"},    {6, 1, false, "1", "6 1"},  // a newer build's file
        {-1, 1, false, "1", "-1 1"},                             // compared unsigned: newer still
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "," + std::to_string(c.buildType));
        // Each case starts without a file, as StampVersion creates its tables anew.
        std::filesystem::remove("shader_cache.sqlite");
        StampVersion(c.version, c.buildType);
        {
            CacheFile file;
            PutRow(file, 1, Bytes(CompiledEntry()), {}, 0);
        }
        // Taken after the helper connections have closed and before the cache opens, so any
        // difference later is the cache's doing.
        std::string before = tests::ReadText("shader_cache.sqlite");
        ShaderCache* cache = ShaderCache::Create();
        EXPECT_EQ(cache->IsDatabaseOpen(), c.opens);
        ShaderCacheEntry found;
        // A surviving row is not enough for a hit. With version 6 the row stays in the file, yet
        // the cache is closed and the lookup must miss.
        EXPECT_EQ(cache->FindInMemory(1, found), std::string(c.rowsAfter) == "1" && c.opens);
        EXPECT_EQ(cache->Insert(2, CompiledEntry()), c.opens);
        ShaderCache::Destroy();
        if (!c.opens) {
            EXPECT_EQ(tests::ReadText("shader_cache.sqlite"), before) << "the file is left byte for byte";
        }
        CacheFile file;
        // Counts key 1 alone, because a cache that opened has also inserted key 2: for version 5
        // the whole table would give 2.
        EXPECT_EQ(file.Query("SELECT count(*) FROM Shader_Bytecode_IO WHERE Key = 1;"), c.rowsAfter);
        EXPECT_EQ(file.Query("SELECT Version_Number || ' ' || Build_Type FROM Shader_Version_Type;"), c.versionAfter);
    }
}

TEST_F(ShaderCacheFolder, RowsThatDidNotComeFromUsAreMisses)
{
    // The bad bytecodes each differ from this sound one in a single respect, one byte appended or
    // the first byte changed, so a miss points at the check for that respect.
    std::vector<uint8_t> good = Bytes(CompiledEntry());
    std::vector<uint8_t> wrongSize = good;
    wrongSize.push_back(0);
    std::vector<uint8_t> notDxbc = good;
    notDxbc[0] = 'X';
    // Lays the records out back to back, as the Inputs column holds them.
    auto records = [](std::vector<ShaderDeclaration> list) {
        std::vector<uint8_t> bytes(list.size() * sizeof(ShaderDeclaration));
        std::memcpy(bytes.data(), list.data(), bytes.size());
        return bytes;
    };
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> bytecode;
        std::vector<uint8_t> inputs;
        int64_t flag;
    } cases[] = {
        {"NULL bytecode", std::nullopt, {}, 0},
        {"empty bytecode", std::vector<uint8_t>{}, {}, 0},
        {"not DXBC", notDxbc, {}, 0},
        {"size unlike its header", wrongSize, {}, 0},
        {"kind out of range", good, records({{21, 0, 0, 0, 0}}), 0},
        {"usage out of range", good, records({{0, 0, 0, 18, 0}}), 0},
        {"negative usage", good, records({{0, 0, 0, -2, 0}}), 0},
        {"huge description", good,
         records(std::vector<ShaderDeclaration>(ShaderCache::MaxDescriptionRecords + 1, {0, 0, 0, 5, 0})), 0},
        {"flag not 0 or 1", good, {}, 7},
    };
    {
        // Opening and closing a cache creates the tables with the right version row, so the rows
        // added next are not dropped for their version.
        ShaderCache::Create();
        ShaderCache::Destroy();
        CacheFile file;
        int64_t key = 100;
        // The nine cases get keys 100 to 108 in array order; the lookup loop below counts through
        // the same keys.
        for (const Case& c : cases) PutRow(file, key++, c.bytecode, c.inputs, c.flag);
        // A sound row, whose inputs end in a partial record, which is dropped.
        std::vector<uint8_t> partial = records({{9, 0, 0, 5, 0}});
        // One record of 20 bytes plus 7 makes 27, which holds one whole record; hence the single
        // input expected below.
        partial.resize(partial.size() + 7);
        PutRow(file, 1, good, partial, 1);
    }
    // Bad rows can be met in two places, while the file is preloaded and when a single key is
    // looked up, so both settings run over the same file.
    for (bool keepInMemory : {true, false}) {
        SCOPED_TRACE(keepInMemory ? "preloaded" : "from the file");
        SetProperties(keepInMemory ? "{}" : R"({"Cloud":{"Performance":{"ShaderRAMCache":false}}})");
        ShaderCache* cache = ShaderCache::Create();
        // Bad rows cost only themselves: the database still opens, and the sound row with key 1 is
        // still found.
        ASSERT_TRUE(cache->IsDatabaseOpen());
        int64_t key = 100;
        for (const Case& c : cases) {
            ShaderCacheEntry found;
            EXPECT_FALSE(cache->FindInMemory(key, found)) << c.name;
            EXPECT_FALSE(cache->FindInDatabase(key, found)) << c.name;
            ++key;
        }
        ShaderCacheEntry found;
        EXPECT_TRUE(cache->FindInDatabase(1, found));
        EXPECT_EQ(found.inputs.size(), 1u);
        EXPECT_EQ(found.hasIndirectAddressing, 1u);
        ShaderCache::Destroy();
    }
}

TEST_F(ShaderCacheFolder, BrokenFilesLeaveTheCacheClosedAndTheMutexFree)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas that make the files capture nothing.
        void (*make)();
    } cases[] = {
        {"garbage", [] { tests::WriteText("shader_cache.sqlite", std::string(4096, 'x')); }},
        {"version table without its columns",
         [] {
             CacheFile file;
             file.Exec("CREATE TABLE Shader_Version_Type (Something TEXT);");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("shader_cache.sqlite");
        c.make();
        // Create still returns an object when the file cannot be used, and the calls below must
        // fail on it without harm.
        ShaderCache* cache = ShaderCache::Create();
        EXPECT_FALSE(cache->IsDatabaseOpen());
        EXPECT_TRUE(MutexIsFree());
        ShaderCacheEntry entry = CompiledEntry(), found;
        EXPECT_FALSE(cache->Insert(1, entry));
        EXPECT_FALSE(cache->FindInDatabase(1, found));
        EXPECT_FALSE(cache->FindInMemory(1, found)) << "a failed insert keeps nothing in memory either";
        ShaderCache::Destroy();
    }
}

TEST_F(ShaderCacheFolder, ASecondProcessSeesTheFirstOnesEntries)
{
    // This cache stays open while both children run, so two processes use the file at the same
    // time.
    ShaderCache* cache = ShaderCache::Create();
    ASSERT_TRUE(cache->Insert(41, CompiledEntry()));

    tests::ChildResult child = RunChild(folder, {L"find", L"41"});
    EXPECT_EQ(child.exitCode, 0u);
    // Compiling the same source again gives the size to expect, and "1 outputs" is the fixture's
    // single output record.
    EXPECT_NE(child.debugOutput.find("found " + std::to_string(Bytes(CompiledEntry()).size()) + " bytes, 1 outputs"),
              std::string::npos)
        << child.debugOutput;

    child = RunChild(folder, {L"store", L"42"});
    EXPECT_NE(child.debugOutput.find("stored"), std::string::npos) << child.debugOutput;
    ShaderCacheEntry found;
    EXPECT_FALSE(cache->FindInMemory(42, found)) << "memory holds what this process saw";
    // Key 42 arrived after this process had preloaded the file, so only a query of the file can
    // see it.
    ASSERT_TRUE(cache->FindInDatabase(42, found));
    EXPECT_EQ(found.outputs.size(), 1u);
    // The key that the other process stored meanwhile: ignored by the file, a success here.
    EXPECT_TRUE(cache->Insert(42, CompiledEntry(0.75f)));
    ASSERT_TRUE(cache->FindInMemory(42, found));
    ShaderCache::Destroy();
    CacheFile file;
    // Keys 41 and 42; the second insert of 42 added no row.
    EXPECT_EQ(file.Query("SELECT count(*) FROM Shader_Bytecode_IO;"), "2");
}

TEST_F(ShaderCacheFolder, AMutexLeftByAKilledProcessCountsAsAcquired)
{
    tests::ChildResult child = RunChild(folder, {L"abandon"});
    // The child exits with 3 only once it owns the mutex; 2 would mean that it never got it.
    ASSERT_EQ(child.exitCode, 3u);
    ShaderCache* cache = ShaderCache::Create();
    EXPECT_TRUE(cache->IsDatabaseOpen());
    EXPECT_TRUE(cache->Insert(5, CompiledEntry()));
}

TEST_F(ShaderCacheFolder, DestroyDoesNotWaitForAMutexHeldElsewhere)
{
    // The cache opens before the holder thread starts, so Destroy is the only cache call that
    // meets a held mutex.
    ShaderCache::Create();
    HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The holder needs a thread of its own, since a mutex owned by the test's thread would not
    // block Destroy there.
    std::thread holder([&] {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"shader_cache.sqlite");
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(holding);
        WaitForSingleObject(done, 45000);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    ASSERT_EQ(WaitForSingleObject(holding, 10000), WAIT_OBJECT_0);
    auto start = std::chrono::steady_clock::now();
    ShaderCache::Destroy();
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Set only after the time is taken, so the mutex is held throughout Destroy. The join then
    // comes before the events are closed, as the thread still waits on one of them.
    SetEvent(done);
    holder.join();
    CloseHandle(holding);
    CloseHandle(done);
    EXPECT_EQ(ShaderCache::Instance(), nullptr);
    EXPECT_LT(elapsed, std::chrono::seconds(30));  // the holder keeps the mutex for 45 s
}

// Stage 2 and detach of the library's own start-up objects open and close the cache, cold and warm, and never load
// the compiler library to do so.
TEST_F(ShaderCacheFolder, StartUpOpensAndDetachClosesWithoutTheCompiler)
{
    // The cold round comes first and leaves a file without rows, to which the warm round adds one.
    for (bool warm : {false, true}) {
        SCOPED_TRACE(warm ? "warm" : "cold");
        if (warm) {
            // The shader is compiled in the test's process, so the compiler library is loaded here
            // and not in the child that is checked for it.
            ShaderCache::Create()->Insert(9, CompiledEntry());
            ShaderCache::Destroy();
        }
        tests::ChildOptions options;
        options.workingDirectory = folder;
        options.arguments = {L"load",   (tests::BinDir() / L"StartupProbe.dll").wstring(),
                             L"call",   L"ProbeEnterStage2",
                             L"module", L"d3dcompiler_47.dll"};
        tests::ChildResult child = tests::RunChild(options);
        EXPECT_EQ(child.exitCode, 0u);
        EXPECT_NE(child.debugOutput.find("module d3dcompiler_47.dll absent"), std::string::npos) << child.debugOutput;
        // Checked before CacheFile opens the path, because sqlite3_open creates a missing file.
        ASSERT_TRUE(std::filesystem::exists(folder / "shader_cache.sqlite"));
        EXPECT_TRUE(MutexIsFree());
        CacheFile file;
        EXPECT_EQ(file.Query("SELECT count(*) FROM Shader_Bytecode_IO;"), warm ? "1" : "0");
    }
}

}  // namespace
