#pragma once
// Saves parts of the immediate context's pipeline state just before an internal draw changes them, and puts them
// all back afterwards, so that the game's next draw finds the context as it left it. Each part is saved once; the
// destructor restores what was saved.

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>

namespace tevra {

class ContextStateBlock {
public:
    static constexpr uint32_t MaxClassInstances = 256;

    explicit ContextStateBlock(ID3D11DeviceContext* context) : context(context) {}
    ~ContextStateBlock() { Restore(); }
    ContextStateBlock(const ContextStateBlock&) = delete;
    ContextStateBlock& operator=(const ContextStateBlock&) = delete;

    void SaveTargets();
    void SaveBlend();
    void SaveDepthStencil();
    void SaveInputLayout();
    void SaveTopology();
    void SaveVertexShader();
    void SaveVertexConstantBuffers(uint32_t first, uint32_t count);
    void SavePixelShader();
    void SavePixelResources(uint32_t first, uint32_t count);
    void SavePixelSamplers(uint32_t first, uint32_t count);
    void SavePixelConstantBuffers(uint32_t first, uint32_t count);
    void SaveViewports();
    void SaveRasterizer();
    void SaveVertexBuffers();

    // Puts every saved part back and drops the references that saving took; a second call does nothing.
    void Restore();

private:
    template <typename T, uint32_t N>
    struct Range {
        bool saved = false;
        uint32_t first = 0;
        uint32_t count = 0;
        T* items[N]{};
    };
    template <typename Shader>
    struct ShaderState {
        bool saved = false;
        Shader* shader = nullptr;
        ID3D11ClassInstance* instances[MaxClassInstances]{};
        UINT instanceCount = 0;
    };

    ID3D11DeviceContext* context;

    bool targetsSaved = false;
    ID3D11RenderTargetView* renderTargets[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT]{};
    ID3D11DepthStencilView* depthStencilView = nullptr;

    bool blendSaved = false;
    ID3D11BlendState* blendState = nullptr;
    float blendFactor[4]{};
    UINT sampleMask = 0;

    bool depthStencilSaved = false;
    ID3D11DepthStencilState* depthStencilState = nullptr;
    UINT stencilRef = 0;

    bool inputLayoutSaved = false;
    ID3D11InputLayout* inputLayout = nullptr;

    bool topologySaved = false;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;

    ShaderState<ID3D11VertexShader> vertexShader;
    ShaderState<ID3D11PixelShader> pixelShader;
    Range<ID3D11Buffer, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT> vertexConstantBuffers;
    Range<ID3D11Buffer, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT> pixelConstantBuffers;
    Range<ID3D11ShaderResourceView, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT> pixelResources;
    Range<ID3D11SamplerState, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT> pixelSamplers;

    bool viewportsSaved = false;
    D3D11_VIEWPORT viewports[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE]{};
    UINT viewportCount = 0;

    bool rasterizerSaved = false;
    ID3D11RasterizerState* rasterizerState = nullptr;

    bool vertexBuffersSaved = false;
    ID3D11Buffer* vertexBuffers[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT]{};
    UINT strides[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT]{};
    UINT offsets[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT]{};
};

}  // namespace tevra
