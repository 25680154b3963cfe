// The shader constant registers: setters store them in the state record and mark what changed; at draw time the
// changed parts go into constant buffers, float registers in groups of 32 so that a few changed registers cost
// 512 bytes and not the whole file.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Device/StateBlockRecording.h"

#include <algorithm>
#include <cstring>

namespace tevra {

namespace {

// Shader constants take two steps here: the game's calls only write the state record and its dirty
// marks, and the draw path later turns those marks into buffer uploads. A setter takes the device
// lock, checks the range, and then either hands the data to the state block being recorded or
// stores it and marks it changed. UploadShaderConstants consumes the marks for each stage that has
// a shader. RefillShaderGlobals works the same way for fog colour, viewport and alpha reference,
// with a flag of its own. These two draw-time methods take no lock themselves, so they rely on the
// caller for it.
constexpr uint32_t RegistersPerGroup = 32;
// Group g goes to slot 5 + g. Register 70, for example, is in group 70 / 32 = 2, so it goes to b7
// as the register at index 70 - 64 = 6.
constexpr uint32_t FloatGroupSlot = 5;
constexpr uint32_t IndirectFloatSlot = 4;
constexpr uint32_t IntegerSlot = 1;
constexpr uint32_t BooleanSlot = 2;

// Checks a register range against the registers that the caps announce and cuts it to those the store keeps. The
// caps announce 8192 vertex float registers while 256 are kept: the part of a range past the store is dropped (a
// getter reads it as zero), and a range past the announced registers is refused.
bool FitRange(UINT start, UINT& count, uint32_t announced, uint32_t kept)
{
    // An empty range passes whatever its start is, so callers must test count again before they
    // use start as an index.
    if (count == 0) return true;
    // The sum is made in 64 bits because start comes straight from the game: 0xFFFFFFFF + 2 would
    // wrap to 1 in 32 bits and pass.
    if (uint64_t{start} + count > announced) return false;
    // With 256 registers kept, start 250 and count 10 leave 6, while start 300 leaves 0, which is
    // still a success. The start test comes first because kept - start would wrap for a start past
    // the store.
    count = start >= kept ? 0 : std::min<UINT>(count, kept - start);
    return true;
}

// Gives one bit for each group that the range touches, even in part. The count must be at least 1,
// because start + count - 1 names the last register; the setters return early on 0.
uint32_t GroupMask(UINT start, UINT count)
{
    // Start 30 and count 4 cover registers 30 to 33: first is 0, last is 33 / 32 = 1, and the mask
    // becomes 3.
    uint32_t first = start / RegistersPerGroup;
    uint32_t last = (start + count - 1) / RegistersPerGroup;
    uint32_t mask = 0;
    for (uint32_t group = first; group <= last && group < 8; ++group) mask |= 1u << group;
    return mask;
}

}  // namespace

// The setter cuts its own count, so a range wholly past the store ends as D3D_OK with nothing
// written. The getter cuts a copy, kept, because it still needs the full count to zero the rest of
// the game's array: start 250 and count 10 copy 6 registers and clear 4. While a state block
// records, the setter returns before it touches the state or the dirty mask, whereas the getter
// keeps reading the state. A null pointer is accepted only with a count of 0.
#define TEVRA_FLOAT_CONSTANTS(Stage, announced, registers, stageName)                                                  \
    HRESULT CloudDirect3DDevice9::Set##Stage##ShaderConstantF(UINT start, const float* data, UINT count)               \
    {                                                                                                                  \
        DeviceLockGuard guard(lock);                                                                                   \
        if (!data && count) return D3DERR_INVALIDCALL;                                                                 \
        if (!FitRange(start, count, announced, registers)) return D3DERR_INVALIDCALL;                                  \
        if (count == 0) return D3D_OK;                                                                                 \
        if (recordingStateBlock)                                                                                       \
            return RecordShaderConstants(recordingStateBlock.Get(), ShaderConstantStage::Stage,                        \
                                         ShaderConstantKind::Float, start, data, count);                               \
        std::memcpy(state.stageName##Floats[start], data, count * 4 * sizeof(float));                                  \
        state.stageName##Constants.floatDirtyGroups |= GroupMask(start, count);                                        \
        return D3D_OK;                                                                                                 \
    }                                                                                                                  \
    HRESULT CloudDirect3DDevice9::Get##Stage##ShaderConstantF(UINT start, float* data, UINT count)                     \
    {                                                                                                                  \
        DeviceLockGuard guard(lock);                                                                                   \
        if (!data && count) return D3DERR_INVALIDCALL;                                                                 \
        UINT kept = count;                                                                                             \
        if (!FitRange(start, kept, announced, registers)) return D3DERR_INVALIDCALL;                                   \
        if (kept) std::memcpy(data, state.stageName##Floats[start], kept * 4 * sizeof(float));                         \
        if (count > kept) std::memset(data + kept * 4, 0, (count - kept) * 4 * sizeof(float));                         \
        return D3D_OK;                                                                                                 \
    }

// Announced and kept are the same number here, so FitRange either refuses a range or leaves its
// count alone, and the getters have no tail to clear. One dirty flag covers the whole integer file
// and another the whole boolean file, with no groups. Booleans are copied as the 32-bit values the
// game passed, not reduced to 0 or 1, so a getter hands back the same value.
#define TEVRA_INTEGER_CONSTANTS(Stage, stageName)                                                                      \
    HRESULT CloudDirect3DDevice9::Set##Stage##ShaderConstantI(UINT start, const int* data, UINT count)                 \
    {                                                                                                                  \
        DeviceLockGuard guard(lock);                                                                                   \
        if ((!data && count) || !FitRange(start, count, IntegerRegisters, IntegerRegisters))                           \
            return D3DERR_INVALIDCALL;                                                                                 \
        if (count == 0) return D3D_OK;                                                                                 \
        if (recordingStateBlock)                                                                                       \
            return RecordShaderConstants(recordingStateBlock.Get(), ShaderConstantStage::Stage,                        \
                                         ShaderConstantKind::Integer, start, data, count);                             \
        std::memcpy(state.stageName##Constants.integers[start].data(), data, count * 4 * sizeof(int32_t));             \
        state.stageName##Constants.integerDirty = true;                                                                \
        return D3D_OK;                                                                                                 \
    }                                                                                                                  \
    HRESULT CloudDirect3DDevice9::Get##Stage##ShaderConstantI(UINT start, int* data, UINT count)                       \
    {                                                                                                                  \
        DeviceLockGuard guard(lock);                                                                                   \
        if ((!data && count) || !FitRange(start, count, IntegerRegisters, IntegerRegisters))                           \
            return D3DERR_INVALIDCALL;                                                                                 \
        if (count) std::memcpy(data, state.stageName##Constants.integers[start].data(), count * 4 * sizeof(int32_t));  \
        return D3D_OK;                                                                                                 \
    }                                                                                                                  \
    HRESULT CloudDirect3DDevice9::Set##Stage##ShaderConstantB(UINT start, const BOOL* data, UINT count)                \
    {                                                                                                                  \
        DeviceLockGuard guard(lock);                                                                                   \
        if ((!data && count) || !FitRange(start, count, BooleanRegisters, BooleanRegisters))                           \
            return D3DERR_INVALIDCALL;                                                                                 \
        if (count == 0) return D3D_OK;                                                                                 \
        if (recordingStateBlock)                                                                                       \
            return RecordShaderConstants(recordingStateBlock.Get(), ShaderConstantStage::Stage,                        \
                                         ShaderConstantKind::Boolean, start, data, count);                             \
        std::memcpy(&state.stageName##Constants.booleans[start], data, count * sizeof(uint32_t));                      \
        state.stageName##Constants.booleanDirty = true;                                                                \
        return D3D_OK;                                                                                                 \
    }                                                                                                                  \
    HRESULT CloudDirect3DDevice9::Get##Stage##ShaderConstantB(UINT start, BOOL* data, UINT count)                      \
    {                                                                                                                  \
        DeviceLockGuard guard(lock);                                                                                   \
        if ((!data && count) || !FitRange(start, count, BooleanRegisters, BooleanRegisters))                           \
            return D3DERR_INVALIDCALL;                                                                                 \
        if (count) std::memcpy(data, &state.stageName##Constants.booleans[start], count * sizeof(uint32_t));           \
        return D3D_OK;                                                                                                 \
    }

// Only the vertex floats have an announced limit above the kept one. A pixel range that runs past
// the store is therefore refused, where a vertex range would be cut.
TEVRA_FLOAT_CONSTANTS(Vertex, AnnouncedVertexFloatRegisters, VertexFloatRegisters, vertex)
TEVRA_FLOAT_CONSTANTS(Pixel, PixelFloatRegisters, PixelFloatRegisters, pixel)
TEVRA_INTEGER_CONSTANTS(Vertex, vertex)
TEVRA_INTEGER_CONSTANTS(Pixel, pixel)

#undef TEVRA_FLOAT_CONSTANTS
#undef TEVRA_INTEGER_CONSTANTS

namespace {

// Uploads one stage's changed registers: all floats into b4 for a shader that addresses them relatively (its
// groups stay pending), otherwise each changed group of 32 into b5 to b12.
void UploadStage(const std::array<std::shared_ptr<ConstantBufferBinding>, ConstantBufferSlots>& slots,
                 const float (*floats)[4], uint32_t floatRegisters, ShaderConstantRegisters& constants, bool indirect)
{
    // A relative address can reach any register, so the whole file goes up on every call, whatever
    // the dirty mask says. The mask is left alone because b5 to b12 have not received the changes:
    // the next shader without relative addressing still needs them.
    if (indirect) {
        // The b4 buffer is 4096 bytes in both stages; the pixel stage's 224 registers leave the rest zero.
        float all[VertexFloatRegisters][4]{};
        // The copy is bounded by the stage's own register count, since the pixel array is shorter
        // than this one.
        std::memcpy(all, floats, floatRegisters * sizeof(all[0]));
        if (slots[IndirectFloatSlot]) slots[IndirectFloatSlot]->Upload(all);
    } else {
        for (uint32_t group = 0; group < 8; ++group) {
            if (!(constants.floatDirtyGroups & (1u << group))) continue;
            // The pixel stage has 224 registers, so its group 7 would start at 7 * 32 = 224, just
            // past the array. Without this test, a mask with bit 7 set would read beyond it.
            if (group * RegistersPerGroup >= floatRegisters) continue;
            if (slots[FloatGroupSlot + group]) slots[FloatGroupSlot + group]->Upload(floats[group * RegistersPerGroup]);
        }
        // Cleared only on this path, once the changed groups have been passed on.
        constants.floatDirtyGroups = 0;
    }
    // Integers and booleans go up for both kinds of shader; only the floats depend on the
    // addressing.
    if (constants.integerDirty && slots[IntegerSlot]) slots[IntegerSlot]->Upload(constants.integers.data());
    if (constants.booleanDirty && slots[BooleanSlot]) slots[BooleanSlot]->Upload(constants.booleans.data());
    constants.integerDirty = false;
    constants.booleanDirty = false;
}

}  // namespace

// The set flags say which stages have a shader, and the indirect flags which of those address
// float registers relatively.
void CloudDirect3DDevice9::UploadShaderConstants(bool vertexShaderSet, bool vertexIndirect, bool pixelShaderSet,
                                                 bool pixelIndirect)
{
    // A stage without a shader is skipped with its marks intact, so constants set before the
    // shader are uploaded at the first draw that has one.
    if (vertexShaderSet)
        UploadStage(vertexConstantBuffers, state.vertexFloats, VertexFloatRegisters, state.vertexConstants,
                    vertexIndirect);
    if (pixelShaderSet)
        UploadStage(pixelConstantBuffers, state.pixelFloats, PixelFloatRegisters, state.pixelConstants, pixelIndirect);
}

// Rebuilds the whole block from the state record, so a new value reaches the shaders only if its
// setter also raises shaderGlobalsDirty.
void CloudDirect3DDevice9::RefillShaderGlobals()
{
    if (!state.shaderGlobalsDirty) return;
    ShaderGlobalsConvert globals{};
    // The colour is packed as 0xAARRGGBB and is spread to red, green, blue, alpha. 0xFF804000
    // gives about 0.502, 0.251, 0 and 1.
    globals.fogColor[0] = static_cast<float>((state.fogColor >> 16) & 0xFF) / 255.0f;
    globals.fogColor[1] = static_cast<float>((state.fogColor >> 8) & 0xFF) / 255.0f;
    globals.fogColor[2] = static_cast<float>(state.fogColor & 0xFF) / 255.0f;
    globals.fogColor[3] = static_cast<float>((state.fogColor >> 24) & 0xFF) / 255.0f;
    // Clip space is two units wide, so 1 / width is half a pixel: 1 / 1280 = 0.00078125. The y
    // value is negative because clip space points up while pixel rows run down. An empty viewport
    // gives 0 in place of a division by zero.
    globals.pixelOffsets[0] = state.viewport.Width > 0.0f ? 1.0f / state.viewport.Width : 0.0f;
    globals.pixelOffsets[1] = state.viewport.Height > 0.0f ? -1.0f / state.viewport.Height : 0.0f;
    // Maps the 0 to 255 reference onto the 0 to 1 range of a shader's alpha: 128 becomes about
    // 0.502.
    globals.alphaRef = static_cast<float>(state.alphaRef) / 255.0f;
    // Only the contents change. The buffer was bound to b3 of both stages when the device was
    // created, so nothing is bound here.
    if (shaderGlobalsBuffer) context->UpdateSubresource(shaderGlobalsBuffer.Get(), 0, nullptr, &globals, 0, 0);
    state.shaderGlobalsDirty = false;
}

}  // namespace tevra
