// A second game process for the shader cache tests, run in the test's folder: "store KEY" and "find KEY" go
// through a cache of its own; "abandon" takes the cache's mutex and dies holding it.

#include "Rendering/D3D9/ShaderCache/CompileShader.h"
#include "Rendering/D3D9/ShaderCache/ShaderCache.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void Print(const std::string& text)
{
    OutputDebugStringA((text + "\n").c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wstring(argv[1]) == L"abandon") {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"shader_cache.sqlite");
        if (!mutex || WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 2;
        TerminateProcess(GetCurrentProcess(), 3);
    }
    if (argc != 3) return 1;
    std::wstring command = argv[1];
    uint64_t key = std::wcstoull(argv[2], nullptr, 10);
    tevra::ShaderCache* cache = tevra::ShaderCache::Create();
    if (!cache || !cache->IsDatabaseOpen()) return 4;
    int exitCode = 0;
    if (command == L"store") {
        tevra::ShaderCacheEntry entry;
        if (FAILED(tevra::CompileShader("float4 main() : SV_Target { return 0.25; }", "ps_4_0", entry.bytecode))) {
            return 5;
        }
        entry.outputs = {{18, 0x0FE40000, 0, 0, 0}};
        Print(cache->Insert(key, entry) ? "stored" : "not stored");
    } else if (command == L"find") {
        tevra::ShaderCacheEntry entry;
        // A fresh process finds the other's entries in memory, from the preload, before it asks the file.
        bool inMemory = cache->FindInMemory(key, entry);
        if (inMemory) {
            Print("found " + std::to_string(entry.bytecode->GetBufferSize()) + " bytes, " +
                  std::to_string(entry.outputs.size()) + " outputs");
        } else {
            Print("missing");
        }
    } else {
        exitCode = 1;
    }
    tevra::ShaderCache::Destroy();
    return exitCode;
}
