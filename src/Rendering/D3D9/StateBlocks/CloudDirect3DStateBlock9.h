#pragma once
// The emulated IDirect3DStateBlock9: a saved set of device states, recorded between BeginStateBlock and
// EndStateBlock or taken from the device by CreateStateBlock. Capture refreshes the values from the device; Apply
// sets them again through the device's own methods. Each record that names an object keeps it alive.

#include "Rendering/D3D9/Device/D3D9ComObject.h"
#include "Rendering/D3D9/Device/InternalRef.h"

#include <d3d9.h>

#include <bitset>
#include <cstdint>
#include <map>

namespace tevra {

enum class StateGroup : uint32_t {
    LightEnable = 0,
    ClipPlane = 1,
    TexturePalette = 2,
    FVF = 3,
    Indices = 4,
    Light = 5,
    Material = 6,
    NPatchMode = 7,
    PixelShader = 8,
    RenderState = 9,
    SamplerState = 10,
    ScissorRect = 11,
    StreamSource = 12,
    StreamSourceFreq = 13,
    Texture = 14,
    TextureStageState = 15,
    Transform = 16,
    Viewport = 17,
    VertexDeclaration = 18,
    VertexShader = 19,
};

// The largest value a record holds: a D3DLIGHT9.
inline constexpr size_t StateRecordSize = sizeof(D3DLIGHT9);

struct StateRecord {
    alignas(8) uint8_t value[StateRecordSize]{};
    // The object that the value names (a texture, buffer, declaration or shader), kept alive with the record.
    InternalRef<D3D9Object> object;
};

// The six constant arrays of a block, in the order of the device's constant setters.
enum class ConstantArray : uint32_t { VertexFloat, VertexInt, VertexBool, PixelFloat, PixelInt, PixelBool };

class CloudDirect3DStateBlock9 final : public D3D9ComObject<CloudDirect3DStateBlock9, IDirect3DStateBlock9> {
public:
    // Filled from the device's current states of the type's list; always D3D_OK.
    static HRESULT Create(CloudDirect3DDevice9* device, D3DSTATEBLOCKTYPE type, CloudDirect3DStateBlock9** out);
    // An empty block for the device to record into.
    static HRESULT CreateForRecording(CloudDirect3DDevice9* device, CloudDirect3DStateBlock9** out);

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    HRESULT STDMETHODCALLTYPE Capture() override;
    HRESULT STDMETHODCALLTYPE Apply() override;

    // Adds or replaces the record of one state; index as the group defines it. object: what the value names, or null.
    void Record(StateGroup group, uint32_t index, const void* value, size_t size, D3D9Object* object = nullptr);
    // The record of a state whose value is an interface pointer (null included), kept as an integer.
    void RecordPointer(StateGroup group, uint32_t index, const void* pointer, D3D9Object* object);
    // A vertex declaration and an FVF replace each other.
    void RecordFVF(uint32_t fvf);
    void RecordVertexDeclaration(IDirect3DVertexDeclaration9* declaration, D3D9Object* object);
    // count registers of 4 (float, integer) or 1 (Boolean) values from start; the device has checked the range.
    void RecordConstants(ConstantArray array, uint32_t start, const void* values, uint32_t count);

    static constexpr uint32_t Key(StateGroup group, uint32_t index)
    {
        return index << 5 | static_cast<uint32_t>(group);
    }

private:
    explicit CloudDirect3DStateBlock9(CloudDirect3DDevice9* device) : D3D9ComObject(device) {}

    void CaptureRecord(uint32_t key, StateRecord& record);
    void ApplyRecord(uint32_t key, const StateRecord& record);
    template <typename Visit>
    void ForEachRun(ConstantArray array, Visit visit);

    std::map<uint32_t, StateRecord> records;
    // Registers as 32-bit words: float and integer registers 4 words, Boolean ones 1.
    uint32_t vertexFloats[256][4]{};
    int32_t vertexInts[16][4]{};
    uint32_t vertexBools[16]{};
    uint32_t pixelFloats[224][4]{};
    int32_t pixelInts[16][4]{};
    uint32_t pixelBools[16]{};
    // The registers that the block holds, by array.
    std::bitset<256> recorded[6];
};

}  // namespace tevra
