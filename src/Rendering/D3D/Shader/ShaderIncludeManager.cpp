#include "Rendering/D3D/Shader/ShaderIncludeManager.h"

#include <windows.h>

#include <new>

namespace tevra {

ShaderIncludeManager::~ShaderIncludeManager()
{
    for (OpenInclude& include : includes) fclose(include.file);
}

HRESULT ShaderIncludeManager::Open(D3D_INCLUDE_TYPE, LPCSTR fileName, LPCVOID, LPCVOID* data, UINT* bytes)
{
    if (!fileName || !data || !bytes) return E_FAIL;
    char path[MAX_PATH];
    const int length =
        _snprintf_s(path, sizeof(path), _TRUNCATE, "..\\..\\..\\..\\..\\..\\Lib\\Shaders\\HLSL\\%s", fileName);
    if (length < 0) return E_FAIL;
    FILE* file = fopen(path, "rb");
    if (!file) return E_FAIL;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return E_FAIL;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (!buffer || fread(buffer.get(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
        fclose(file);
        return E_FAIL;
    }
    try {
        includes.push_back({std::move(buffer), file});
    } catch (...) {
        fclose(file);
        return E_FAIL;
    }
    *data = includes.back().data.get();
    *bytes = static_cast<UINT>(size);
    return S_OK;
}

HRESULT ShaderIncludeManager::Close(LPCVOID data)
{
    for (auto it = includes.begin(); it != includes.end(); ++it) {
        if (it->data.get() != data) continue;
        fclose(it->file);
        includes.erase(it);
        return S_OK;
    }
    return E_FAIL;
}

}  // namespace tevra
