#include "Rendering/D3D9/ShaderCache/CompileOrFetchShader.h"

#include "Rendering/D3D9/ShaderCache/CompileShader.h"
#include "Rendering/D3D9/ShaderCache/ShaderCache.h"

namespace tevra {

namespace {

bool Fetch(uint64_t key, ShaderCacheEntry& out)
{
    ShaderCache* cache = ShaderCache::Instance();
    if (!cache) return false;
    if (cache->KeepsEntriesInMemory() && cache->FindInMemory(key, out)) return true;
    return cache->FindInDatabase(key, out);
}

}  // namespace

HRESULT CompileOrFetchShader(const ShaderCompileRequest& request, const ShaderConvertFunction& convert,
                             ShaderCacheEntry& out)
{
    out = {};
    ShaderKeyParts parts;
    parts.inputs = request.inputs;
    parts.hashInputs = request.hashInputs;
    parts.declarations = request.declarations;
    parts.state = request.state;
    parts.tokens = std::as_bytes(request.tokens);
    uint64_t key = ComputeShaderKey(parts);
    if (Fetch(key, out)) return S_OK;
    if (!convert) return E_FAIL;

    // A vertex shader's inputs, once known, are matched again; the pixel side only ever reads the vertex outputs.
    bool ownInputs = !request.hashInputs && (!request.inputs || request.inputs->empty());
    ShaderConversionInput input;
    input.tokens = request.tokens;
    input.inputSignature = ownInputs ? nullptr : request.inputs;
    input.state = request.state;
    input.vertexInputs = request.declarations;
    ShaderConversionOutput conversion;
    convert(input, conversion);
    if (conversion.hasIndirectAddressing) {
        // Constants addressed through a0 must be one buffer indexed by register number.
        // A vertex shader's second conversion is matched against the inputs of its first.
        input.splitConstants = false;
        if (ownInputs) input.inputSignature = &conversion.inputs;
        ShaderConversionOutput unsplit;
        convert(input, unsplit);
        conversion.text = std::move(unsplit.text);
        conversion.outputs = std::move(unsplit.outputs);
    }

    ShaderCacheEntry entry;
    HRESULT result = CompileShader(conversion.text, request.profile, entry.bytecode);
    if (FAILED(result)) return result;
    if (ownInputs) {
        entry.inputs = std::move(conversion.inputs);
    } else if (request.inputs) {
        entry.inputs = *request.inputs;
    }
    entry.outputs = std::move(conversion.outputs);
    entry.hasIndirectAddressing = conversion.hasIndirectAddressing;
    // A database that cannot take the entry costs a compile next time, nothing more.
    if (ShaderCache* cache = ShaderCache::Instance()) cache->Insert(key, entry);
    out = std::move(entry);
    return S_OK;
}

}  // namespace tevra
