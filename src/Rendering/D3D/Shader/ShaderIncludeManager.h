#pragma once
// Serves the compiler's include directives from the shader source folder beside the build, for sources compiled at
// run time; every file opened stays open until the compiler closes its data.

#include <d3dcommon.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace tevra {

class ShaderIncludeManager final : public ID3DInclude {
public:
    ShaderIncludeManager() = default;
    ShaderIncludeManager(const ShaderIncludeManager&) = delete;
    ShaderIncludeManager& operator=(const ShaderIncludeManager&) = delete;
    virtual ~ShaderIncludeManager();

    HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE type, LPCSTR fileName, LPCVOID parentData, LPCVOID* data,
                                   UINT* bytes) override;
    HRESULT STDMETHODCALLTYPE Close(LPCVOID data) override;

private:
    struct OpenInclude {
        std::unique_ptr<char[]> data;
        FILE* file;
    };
    std::vector<OpenInclude> includes;
};

}  // namespace tevra
