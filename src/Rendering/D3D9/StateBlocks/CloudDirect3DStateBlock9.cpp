/*
 * Saves a set of Direct3D 9 device states as raw bytes in a map with packed keys, beside arrays of
 * shader constants that have one bit per recorded register. Create chooses the keys for a block
 * type and fills them from the device, while the Record methods add them one at a time. Capture
 * and Apply later walk the same keys and bits, the first reading values from the device and the
 * second handing them to its setters. CaptureRecord and ApplyRecord are a pair: each group must
 * keep the same byte layout in both.
 */
#include "Rendering/D3D9/StateBlocks/CloudDirect3DStateBlock9.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/DeviceState/EmulatedObject.h"
#include "Rendering/D3D9/RenderStates/RenderStateTables.h"

#include <cstring>
#include <new>

namespace tevra {
namespace {

// Takes back the low 5 bits of a key made by Key. They hold group values 0 to 31; a larger
// StateGroup value would spill into the index bits.
constexpr uint32_t GroupOf(uint32_t key)
{
    return key & 31;
}

// Takes back the index above the 5 group bits. For sampler 2 and D3DSAMP_MAGFILTER (5), the index
// is 5 << 16 | 2 = 327682 and the key is 327682 * 32 + 10 = 10485834; shifting that right by 5
// gives 327682 again.
constexpr uint32_t IndexOf(uint32_t key)
{
    return key >> 5;
}

// The byte layout of a StreamSource record. ApplyRecord reads the stored bytes back as this
// struct, so the bytes passed to Record for that group must have the same layout. The buffer is
// held as an integer; the reference that keeps it alive is in StateRecord::object.
struct StreamValue {
    uintptr_t buffer;  // the IDirect3DVertexBuffer9
    uint32_t offset;
    uint32_t stride;
};

// Size of one register in 32-bit words. It scales both the offset and the byte count in
// RecordConstants, so it must agree with the row width of the member arrays.
constexpr uint32_t RegisterWords(ConstantArray array)
{
    return array == ConstantArray::VertexBool || array == ConstantArray::PixelBool ? 1 : 4;
}

// Number of registers in an array, equal to the first dimension of the matching member array.
// RecordConstants clamps to it and ForEachRun stops at it, so a value above the real dimension
// would let both run past the storage.
constexpr uint32_t RegisterCount(ConstantArray array)
{
    switch (array) {
    case ConstantArray::VertexFloat:
        return 256;
    case ConstantArray::PixelFloat:
        return 224;
    default:
        return 16;
    }
}

// The render states of the two type lists.
constexpr D3DRENDERSTATETYPE PixelRenderStates[] = {D3DRS_ZENABLE,
                                                    D3DRS_SPECULARENABLE,
                                                    D3DRS_FILLMODE,
                                                    D3DRS_SHADEMODE,
                                                    D3DRS_ZWRITEENABLE,
                                                    D3DRS_ALPHATESTENABLE,
                                                    D3DRS_LASTPIXEL,
                                                    D3DRS_SRCBLEND,
                                                    D3DRS_DESTBLEND,
                                                    D3DRS_ZFUNC,
                                                    D3DRS_ALPHAREF,
                                                    D3DRS_ALPHAFUNC,
                                                    D3DRS_DITHERENABLE,
                                                    D3DRS_FOGSTART,
                                                    D3DRS_FOGEND,
                                                    D3DRS_FOGDENSITY,
                                                    D3DRS_ALPHABLENDENABLE,
                                                    D3DRS_DEPTHBIAS,
                                                    D3DRS_STENCILENABLE,
                                                    D3DRS_STENCILFAIL,
                                                    D3DRS_STENCILZFAIL,
                                                    D3DRS_STENCILPASS,
                                                    D3DRS_STENCILFUNC,
                                                    D3DRS_STENCILREF,
                                                    D3DRS_STENCILMASK,
                                                    D3DRS_STENCILWRITEMASK,
                                                    D3DRS_TEXTUREFACTOR,
                                                    D3DRS_WRAP0,
                                                    D3DRS_WRAP1,
                                                    D3DRS_WRAP2,
                                                    D3DRS_WRAP3,
                                                    D3DRS_WRAP4,
                                                    D3DRS_WRAP5,
                                                    D3DRS_WRAP6,
                                                    D3DRS_WRAP7,
                                                    D3DRS_WRAP8,
                                                    D3DRS_WRAP9,
                                                    D3DRS_WRAP10,
                                                    D3DRS_WRAP11,
                                                    D3DRS_WRAP12,
                                                    D3DRS_WRAP13,
                                                    D3DRS_WRAP14,
                                                    D3DRS_WRAP15,
                                                    D3DRS_LOCALVIEWER,
                                                    D3DRS_EMISSIVEMATERIALSOURCE,
                                                    D3DRS_AMBIENTMATERIALSOURCE,
                                                    D3DRS_DIFFUSEMATERIALSOURCE,
                                                    D3DRS_SPECULARMATERIALSOURCE,
                                                    D3DRS_COLORWRITEENABLE,
                                                    D3DRS_BLENDOP,
                                                    D3DRS_SCISSORTESTENABLE,
                                                    D3DRS_SLOPESCALEDEPTHBIAS,
                                                    D3DRS_ANTIALIASEDLINEENABLE,
                                                    D3DRS_TWOSIDEDSTENCILMODE,
                                                    D3DRS_CCW_STENCILFAIL,
                                                    D3DRS_CCW_STENCILZFAIL,
                                                    D3DRS_CCW_STENCILPASS,
                                                    D3DRS_CCW_STENCILFUNC,
                                                    D3DRS_COLORWRITEENABLE1,
                                                    D3DRS_COLORWRITEENABLE2,
                                                    D3DRS_COLORWRITEENABLE3,
                                                    D3DRS_BLENDFACTOR,
                                                    D3DRS_SRGBWRITEENABLE,
                                                    D3DRS_SEPARATEALPHABLENDENABLE,
                                                    D3DRS_SRCBLENDALPHA,
                                                    D3DRS_DESTBLENDALPHA,
                                                    D3DRS_BLENDOPALPHA};
// Ties the list to its expected length, so a state dropped or added by accident stops the build.
static_assert(sizeof(PixelRenderStates) / sizeof(PixelRenderStates[0]) == 67);

// Eight states are in both lists: the three fog range and density values, D3DRS_LOCALVIEWER and
// the four material sources. A D3DSBT_ALL block therefore gets 67 + 41 - 8 = 100 render state
// records, because a second add of the same key changes nothing.
constexpr D3DRENDERSTATETYPE VertexRenderStates[] = {D3DRS_CULLMODE,
                                                     D3DRS_FOGCOLOR,
                                                     D3DRS_FOGTABLEMODE,
                                                     D3DRS_FOGSTART,
                                                     D3DRS_FOGEND,
                                                     D3DRS_FOGDENSITY,
                                                     D3DRS_RANGEFOGENABLE,
                                                     D3DRS_AMBIENT,
                                                     D3DRS_COLORVERTEX,
                                                     D3DRS_FOGVERTEXMODE,
                                                     D3DRS_CLIPPING,
                                                     D3DRS_LIGHTING,
                                                     D3DRS_LOCALVIEWER,
                                                     D3DRS_EMISSIVEMATERIALSOURCE,
                                                     D3DRS_AMBIENTMATERIALSOURCE,
                                                     D3DRS_DIFFUSEMATERIALSOURCE,
                                                     D3DRS_SPECULARMATERIALSOURCE,
                                                     D3DRS_VERTEXBLEND,
                                                     D3DRS_CLIPPLANEENABLE,
                                                     D3DRS_POINTSIZE,
                                                     D3DRS_POINTSIZE_MIN,
                                                     D3DRS_POINTSPRITEENABLE,
                                                     D3DRS_POINTSCALEENABLE,
                                                     D3DRS_POINTSCALE_A,
                                                     D3DRS_POINTSCALE_B,
                                                     D3DRS_POINTSCALE_C,
                                                     D3DRS_MULTISAMPLEANTIALIAS,
                                                     D3DRS_MULTISAMPLEMASK,
                                                     D3DRS_PATCHEDGESTYLE,
                                                     D3DRS_POINTSIZE_MAX,
                                                     D3DRS_INDEXEDVERTEXBLENDENABLE,
                                                     D3DRS_TWEENFACTOR,
                                                     D3DRS_POSITIONDEGREE,
                                                     D3DRS_NORMALDEGREE,
                                                     D3DRS_MINTESSELLATIONLEVEL,
                                                     D3DRS_MAXTESSELLATIONLEVEL,
                                                     D3DRS_ADAPTIVETESS_X,
                                                     D3DRS_ADAPTIVETESS_Y,
                                                     D3DRS_ADAPTIVETESS_Z,
                                                     D3DRS_ADAPTIVETESS_W,
                                                     D3DRS_ENABLEADAPTIVETESSELLATION};
static_assert(sizeof(VertexRenderStates) / sizeof(VertexRenderStates[0]) == 41);

// Leaves out D3DSAMP_DMAPOFFSET, which Create adds for vertex state instead.
constexpr D3DSAMPLERSTATETYPE PixelSamplerStates[] = {
    D3DSAMP_ADDRESSU,    D3DSAMP_ADDRESSV,      D3DSAMP_ADDRESSW,    D3DSAMP_BORDERCOLOR,
    D3DSAMP_MAGFILTER,   D3DSAMP_MINFILTER,     D3DSAMP_MIPFILTER,   D3DSAMP_MIPMAPLODBIAS,
    D3DSAMP_MAXMIPLEVEL, D3DSAMP_MAXANISOTROPY, D3DSAMP_SRGBTEXTURE, D3DSAMP_ELEMENTINDEX};

// Pixel and full blocks take the whole list; a vertex block takes just the two texture coordinate
// states that Create picks out of it.
constexpr D3DTEXTURESTAGESTATETYPE AllStageStates[] = {D3DTSS_COLOROP,        D3DTSS_COLORARG1,
                                                       D3DTSS_COLORARG2,      D3DTSS_ALPHAOP,
                                                       D3DTSS_ALPHAARG1,      D3DTSS_ALPHAARG2,
                                                       D3DTSS_BUMPENVMAT00,   D3DTSS_BUMPENVMAT01,
                                                       D3DTSS_BUMPENVMAT10,   D3DTSS_BUMPENVMAT11,
                                                       D3DTSS_TEXCOORDINDEX,  D3DTSS_BUMPENVLSCALE,
                                                       D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS,
                                                       D3DTSS_COLORARG0,      D3DTSS_ALPHAARG0,
                                                       D3DTSS_RESULTARG};

// Where a captured FVF record keeps the declaration that was current, beside the code.
constexpr size_t FvfDeclarationOffset = 8;

// Created blocks cover stages 0 to 6.
constexpr uint32_t CreatedStages = 7;

}  // namespace

// The block starts with no records and no constant bits, so Apply and Capture touch nothing until
// the Record methods have run. On a failed allocation *out is null.
HRESULT CloudDirect3DStateBlock9::CreateForRecording(CloudDirect3DDevice9* device, CloudDirect3DStateBlock9** out)
{
    *out = new (std::nothrow) CloudDirect3DStateBlock9(device);
    return *out ? D3D_OK : E_OUTOFMEMORY;
}

// Works in two passes: first it adds an empty record for each state of the type, then it runs
// CaptureRecord over them all. What a block covers is thus decided here by its keys alone, and a
// later Capture refreshes the same set.
HRESULT CloudDirect3DStateBlock9::Create(CloudDirect3DDevice9* device, D3DSTATEBLOCKTYPE type,
                                         CloudDirect3DStateBlock9** out)
{
    CloudDirect3DStateBlock9* block = new (std::nothrow) CloudDirect3DStateBlock9(device);
    *out = block;
    if (!block) return E_OUTOFMEMORY;
    // D3DSBT_ALL switches on the pixel and the vertex parts and also the group under "all" below,
    // which neither smaller type receives.
    bool all = type == D3DSBT_ALL;
    bool pixel = all || type == D3DSBT_PIXELSTATE;
    bool vertex = all || type == D3DSBT_VERTEXSTATE;
    // Any other type value still succeeds and hands back a block with no records.
    if (!pixel && !vertex) return D3D_OK;

    // Each record is made empty and then filled by the capture of its kind.
    auto add = [&](StateGroup group, uint32_t index) {
        // try_emplace leaves an existing record alone, so states named by both lists are harmless.
        // If the map cannot allocate, that state is left out of the block and the exception does
        // not leave this method.
        try {
            block->records.try_emplace(Key(group, index));
        } catch (...) {
        }
    };
    if (pixel)
        for (D3DRENDERSTATETYPE state : PixelRenderStates) add(StateGroup::RenderState, state);
    if (vertex)
        for (D3DRENDERSTATETYPE state : VertexRenderStates) add(StateGroup::RenderState, state);
    for (uint32_t sampler = 0; sampler < MaxSamplers; ++sampler) {
        // Sampler and stage records pack two numbers into the index: the state type in the high 16
        // bits and the sampler or stage in the low 16. CaptureRecord and ApplyRecord split them in
        // the same way.
        if (pixel)
            for (D3DSAMPLERSTATETYPE state : PixelSamplerStates)
                add(StateGroup::SamplerState, static_cast<uint32_t>(state) << 16 | sampler);
        if (vertex) add(StateGroup::SamplerState, static_cast<uint32_t>(D3DSAMP_DMAPOFFSET) << 16 | sampler);
    }
    for (uint32_t stage = 0; stage < CreatedStages; ++stage) {
        for (D3DTEXTURESTAGESTATETYPE state : AllStageStates) {
            // The test for pixel comes first, so a full block takes every listed state once, while
            // a vertex block passes just these two.
            bool vertexState = state == D3DTSS_TEXCOORDINDEX || state == D3DTSS_TEXTURETRANSFORMFLAGS;
            if (pixel || (vertex && vertexState))
                add(StateGroup::TextureStageState, static_cast<uint32_t>(state) << 16 | stage);
        }
    }
    if (vertex) {
        for (uint32_t light = 0; light < MaxLights; ++light) add(StateGroup::LightEnable, light);
        add(StateGroup::VertexShader, 0);
        // Created blocks hold the vertex format as a declaration record and get no FVF record, so
        // applying one sets the declaration without a SetFVF call.
        add(StateGroup::VertexDeclaration, 0);
        add(StateGroup::NPatchMode, 0);
        for (uint32_t stream = 0; stream < MaxStreams; ++stream) add(StateGroup::StreamSourceFreq, stream);
    }
    if (pixel) add(StateGroup::PixelShader, 0);
    if (all) {
        add(StateGroup::Material, 0);
        add(StateGroup::Indices, 0);
        for (uint32_t stream = 0; stream < MaxStreams; ++stream) add(StateGroup::StreamSource, stream);
        for (uint32_t stage = 0; stage < CreatedStages; ++stage) {
            add(StateGroup::Texture, stage);
            // Texture transforms share the Transform group with world, view and projection. The
            // index is the D3DTRANSFORMSTATETYPE value itself, here D3DTS_TEXTURE0 + 0 to
            // D3DTS_TEXTURE0 + 6, so the keys stay distinct.
            add(StateGroup::Transform, D3DTS_TEXTURE0 + stage);
        }
        add(StateGroup::TexturePalette, 0);
        add(StateGroup::Viewport, 0);
        add(StateGroup::ScissorRect, 0);
        add(StateGroup::Transform, D3DTS_WORLD);
        add(StateGroup::Transform, D3DTS_VIEW);
        add(StateGroup::Transform, D3DTS_PROJECTION);
        for (uint32_t plane = 0; plane < MaxClipPlanes; ++plane) add(StateGroup::ClipPlane, plane);
    }
    // Must come after the last add, since it fills just the records that exist by now.
    // CaptureRecord changes values and never the map, so the iteration stays valid.
    for (auto& [key, record] : block->records) block->CaptureRecord(key, record);
    return D3D_OK;
}

HRESULT CloudDirect3DStateBlock9::GetDevice(IDirect3DDevice9** device)
{
    DeviceLockGuard guard(Lock());
    return GetDeviceOf(*this, device);
}

// Replaces the whole record under the key, so when a state is set twice during recording the last
// value wins. An allocation failure is swallowed here, because the method has no result to report
// it with; the state is then not recorded.
void CloudDirect3DStateBlock9::Record(StateGroup group, uint32_t index, const void* value, size_t size,
                                      D3D9Object* object)
{
    try {
        StateRecord& record = records[Key(group, index)];
        // Clears the bytes an earlier, longer value may have left. The FVF group depends on this:
        // ApplyRecord takes non-zero bytes at FvfDeclarationOffset for a captured declaration.
        std::memset(record.value, 0, sizeof(record.value));
        // The copy is cut at the size of the value buffer, so an oversized value loses its tail
        // and does not overwrite the object reference behind it.
        std::memcpy(record.value, value, size < sizeof(record.value) ? size : sizeof(record.value));
        // Set also runs when object is null, so that a state which now names nothing does not go
        // on holding the object of the value it replaced.
        record.object.Set(object, object);
    } catch (...) {
    }
}

// Stores the pointer's own bits as an integer, the form that PointerAs reads back. A null pointer
// becomes a record of zero, which Apply passes on as null; that differs from having no record,
// which leaves the device's binding as it is.
void CloudDirect3DStateBlock9::RecordPointer(StateGroup group, uint32_t index, const void* pointer, D3D9Object* object)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
    Record(group, index, &value, sizeof(value), object);
}

// Stores the code alone, so the declaration bytes at FvfDeclarationOffset are zero and Apply calls
// just SetFVF. They become non-zero when Capture later finds a current declaration.
void CloudDirect3DStateBlock9::RecordFVF(uint32_t fvf)
{
    // SetFVF(0) leaves the device's declaration alone, so it leaves a recorded one too.
    if (fvf != 0) records.erase(Key(StateGroup::VertexDeclaration, 0));
    Record(StateGroup::FVF, 0, &fvf, sizeof(fvf));
}

// Drops a recorded FVF whatever the declaration is, whereas RecordFVF drops a declaration only for
// a non-zero code.
void CloudDirect3DStateBlock9::RecordVertexDeclaration(IDirect3DVertexDeclaration9* declaration, D3D9Object* object)
{
    records.erase(Key(StateGroup::FVF, 0));
    RecordPointer(StateGroup::VertexDeclaration, 0, declaration, object);
}

// Copies registers into the array's storage and marks them as held. Later calls may overlap
// earlier ones: the newer values overwrite the older and the bits simply stay set.
void CloudDirect3DStateBlock9::RecordConstants(ConstantArray array, uint32_t start, const void* values, uint32_t count)
{
    uint32_t words = RegisterWords(array);
    uint32_t limit = RegisterCount(array);
    if (start >= limit) return;
    // Comparing with limit - start avoids an overflow of start + count. For PixelFloat with start
    // 220 and count 10, limit - start is 224 - 220 = 4, so 4 registers are kept.
    if (count > limit - start) count = limit - start;
    void* base = nullptr;
    switch (array) {
    case ConstantArray::VertexFloat:
        base = vertexFloats;
        break;
    case ConstantArray::VertexInt:
        base = vertexInts;
        break;
    case ConstantArray::VertexBool:
        base = vertexBools;
        break;
    case ConstantArray::PixelFloat:
        base = pixelFloats;
        break;
    case ConstantArray::PixelInt:
        base = pixelInts;
        break;
    case ConstantArray::PixelBool:
        base = pixelBools;
        break;
    }
    // Rows are contiguous, so the array can be addressed as flat words. With start 220 and 4 float
    // registers, the copy begins at word 880 and is 4 * 4 * 4 = 64 bytes long.
    std::memcpy(static_cast<uint32_t*>(base) + start * words, values, size_t{count} * words * sizeof(uint32_t));
    // The enumerator value selects the bitset, so the order of ConstantArray and the size of
    // recorded must change together.
    for (uint32_t i = 0; i < count; ++i) recorded[static_cast<uint32_t>(array)].set(start + i);
}

// Calls visit(array, start, count, words) for every run of recorded registers.
template <typename Visit>
void CloudDirect3DStateBlock9::ForEachRun(ConstantArray array, Visit visit)
{
    // Finds maximal runs of set bits, so that neighbouring registers go to the device in one call.
    // With bits 3, 4, 5 and 9 set, visit receives (3, 3) and then (9, 1); with none set it is not
    // called.
    const std::bitset<256>& bits = recorded[static_cast<uint32_t>(array)];
    uint32_t limit = RegisterCount(array);
    for (uint32_t i = 0; i < limit;) {
        if (!bits.test(i)) {
            ++i;
            continue;
        }
        // The bound is tested before the bit because std::bitset::test throws for position 256,
        // which a run reaching the last vertex float register would otherwise ask for.
        uint32_t start = i;
        while (i < limit && bits.test(i)) ++i;
        visit(start, i - start);
    }
}

// Pushes the records first and then the constant runs. Results of the setters are not looked at,
// so one refused state does not stop the rest and the call still returns D3D_OK.
HRESULT CloudDirect3DStateBlock9::Apply()
{
    // Held until the last constant run, so other holders of this lock see the block go in as a
    // whole.
    DeviceLockGuard guard(Lock());
    // The map yields ascending keys, which sorts by index first and group second. At index 0 the
    // FVF key is 3 and the VertexDeclaration key is 18, so when a block holds both, the
    // declaration is set last and stays in force.
    for (const auto& [key, record] : records) ApplyRecord(key, record);
    CloudDirect3DDevice9* device = Device();
    ForEachRun(ConstantArray::VertexFloat, [&](uint32_t start, uint32_t count) {
        // Float registers are stored as raw 32-bit words, so the bit patterns reach the device
        // unchanged. Rows are contiguous, so a pointer to the first row covers the whole run.
        device->SetVertexShaderConstantF(start, reinterpret_cast<const float*>(vertexFloats[start]), count);
    });
    ForEachRun(ConstantArray::VertexInt, [&](uint32_t start, uint32_t count) {
        device->SetVertexShaderConstantI(start, vertexInts[start], count);
    });
    ForEachRun(ConstantArray::VertexBool, [&](uint32_t start, uint32_t count) {
        // BOOL is a 32-bit integer like the stored words, which lets a run be passed as a plain
        // BOOL array.
        device->SetVertexShaderConstantB(start, reinterpret_cast<const BOOL*>(&vertexBools[start]), count);
    });
    ForEachRun(ConstantArray::PixelFloat, [&](uint32_t start, uint32_t count) {
        device->SetPixelShaderConstantF(start, reinterpret_cast<const float*>(pixelFloats[start]), count);
    });
    ForEachRun(ConstantArray::PixelInt, [&](uint32_t start, uint32_t count) {
        device->SetPixelShaderConstantI(start, pixelInts[start], count);
    });
    ForEachRun(ConstantArray::PixelBool, [&](uint32_t start, uint32_t count) {
        device->SetPixelShaderConstantB(start, reinterpret_cast<const BOOL*>(&pixelBools[start]), count);
    });
    return D3D_OK;
}

// Refreshes what the block already holds and adds nothing: the keys and the recorded bits stay as
// they were. A state that was never recorded is not picked up here.
HRESULT CloudDirect3DStateBlock9::Capture()
{
    DeviceLockGuard guard(Lock());
    for (auto& [key, record] : records) CaptureRecord(key, record);
    CloudDirect3DDevice9* device = Device();
    ForEachRun(ConstantArray::VertexFloat, [&](uint32_t start, uint32_t count) {
        // Reads straight into the storage that Apply sends from, over the same runs, so registers
        // outside them are not touched.
        device->GetVertexShaderConstantF(start, reinterpret_cast<float*>(vertexFloats[start]), count);
    });
    ForEachRun(ConstantArray::VertexInt, [&](uint32_t start, uint32_t count) {
        device->GetVertexShaderConstantI(start, vertexInts[start], count);
    });
    ForEachRun(ConstantArray::VertexBool, [&](uint32_t start, uint32_t count) {
        device->GetVertexShaderConstantB(start, reinterpret_cast<BOOL*>(&vertexBools[start]), count);
    });
    ForEachRun(ConstantArray::PixelFloat, [&](uint32_t start, uint32_t count) {
        device->GetPixelShaderConstantF(start, reinterpret_cast<float*>(pixelFloats[start]), count);
    });
    ForEachRun(ConstantArray::PixelInt, [&](uint32_t start, uint32_t count) {
        device->GetPixelShaderConstantI(start, pixelInts[start], count);
    });
    ForEachRun(ConstantArray::PixelBool, [&](uint32_t start, uint32_t count) {
        device->GetPixelShaderConstantB(start, reinterpret_cast<BOOL*>(&pixelBools[start]), count);
    });
    return D3D_OK;
}

namespace {

// Copies the leading bytes out instead of casting the buffer, which avoids aliasing trouble. T
// must be trivially copyable and no larger than StateRecordSize.
template <typename T>
T ValueAs(const StateRecord& record)
{
    T value;
    std::memcpy(&value, record.value, sizeof(T));
    return value;
}

// Overwrites the first sizeof(T) bytes and leaves the rest, unlike Record, which clears the buffer
// first. T must fit in StateRecordSize and match the type that ApplyRecord reads for the group.
template <typename T>
void Store(StateRecord& record, const T& value)
{
    std::memcpy(record.value, &value, sizeof(T));
}

// Gives back the pointer without adding a reference; the record's object member is what keeps the
// target alive during the call.
template <typename Interface>
Interface* PointerAs(const StateRecord& record)
{
    return reinterpret_cast<Interface*>(ValueAs<uintptr_t>(record));
}

// Takes what a device getter handed out with a game reference into the record's own reference.
template <typename Interface>
void StoreObject(StateRecord& record, Interface* object)
{
    Store(record, reinterpret_cast<uintptr_t>(object));
    // Must precede the Release below. Until the record has its own reference, the one from the
    // getter may be the last that keeps the object alive.
    record.object.Set(EmulatedObject(object), EmulatedObject(object));
    if (object) object->Release();
}

}  // namespace

// Decodes the key and passes the stored bytes to the matching setter. The meaning of index depends
// on the group: a light, plane, stream or stage number, a state or transform type, or a packed
// pair. A group value without a case does nothing.
void CloudDirect3DStateBlock9::ApplyRecord(uint32_t key, const StateRecord& record)
{
    CloudDirect3DDevice9* device = Device();
    uint32_t index = IndexOf(key);
    // unit and type mean something just for SamplerState and TextureStageState, the two groups
    // whose index is a packed pair. For example, index 327682 splits into unit 2 and type 5.
    uint32_t unit = index & 0xFFFF;
    uint32_t type = index >> 16;
    switch (static_cast<StateGroup>(GroupOf(key))) {
    case StateGroup::LightEnable:
        device->LightEnable(index, ValueAs<BOOL>(record));
        break;
    case StateGroup::ClipPlane:
        // value is aligned to 8 bytes, so it can be handed over in place as floats; the larger
        // structures below rely on the same alignment.
        device->SetClipPlane(index, reinterpret_cast<const float*>(record.value));
        break;
    case StateGroup::TexturePalette:
        device->SetCurrentTexturePalette(ValueAs<UINT>(record));
        break;
    case StateGroup::FVF: {
        // A captured FVF record stands for the declaration that was current then, whatever code the device kept.
        device->SetFVF(ValueAs<DWORD>(record));
        uintptr_t captured;
        std::memcpy(&captured, record.value + FvfDeclarationOffset, sizeof(captured));
        // Has to follow SetFVF, because a non-zero code replaces the device's declaration. If the
        // device had code 0 and a declaration at Capture, this sets code 0 and then that
        // declaration. Zero bytes mean that none was captured, and the device keeps what SetFVF
        // left.
        if (captured) device->SetVertexDeclaration(reinterpret_cast<IDirect3DVertexDeclaration9*>(captured));
        break;
    }
    case StateGroup::Indices:
        device->SetIndices(PointerAs<IDirect3DIndexBuffer9>(record));
        break;
    case StateGroup::Light:
        device->SetLight(index, reinterpret_cast<const D3DLIGHT9*>(record.value));
        break;
    case StateGroup::Material:
        device->SetMaterial(reinterpret_cast<const D3DMATERIAL9*>(record.value));
        break;
    case StateGroup::NPatchMode:
        device->SetNPatchMode(ValueAs<float>(record));
        break;
    case StateGroup::PixelShader:
        device->SetPixelShader(PointerAs<IDirect3DPixelShader9>(record));
        break;
    case StateGroup::RenderState:
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(index & 0xFFFF), ValueAs<DWORD>(record));
        break;
    case StateGroup::SamplerState:
        device->SetSamplerState(unit, static_cast<D3DSAMPLERSTATETYPE>(type), ValueAs<DWORD>(record));
        break;
    case StateGroup::ScissorRect:
        device->SetScissorRect(reinterpret_cast<const RECT*>(record.value));
        break;
    case StateGroup::StreamSource: {
        StreamValue stream = ValueAs<StreamValue>(record);
        device->SetStreamSource(index, reinterpret_cast<IDirect3DVertexBuffer9*>(stream.buffer), stream.offset,
                                stream.stride);
        break;
    }
    case StateGroup::StreamSourceFreq:
        device->SetStreamSourceFreq(index, ValueAs<UINT>(record));
        break;
    case StateGroup::Texture:
        device->SetTexture(index, PointerAs<IDirect3DBaseTexture9>(record));
        break;
    case StateGroup::TextureStageState:
        device->SetTextureStageState(unit, static_cast<D3DTEXTURESTAGESTATETYPE>(type), ValueAs<DWORD>(record));
        break;
    case StateGroup::Transform:
        device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(index),
                             reinterpret_cast<const D3DMATRIX*>(record.value));
        break;
    case StateGroup::Viewport:
        device->SetViewport(reinterpret_cast<const D3DVIEWPORT9*>(record.value));
        break;
    case StateGroup::VertexDeclaration:
        device->SetVertexDeclaration(PointerAs<IDirect3DVertexDeclaration9>(record));
        break;
    case StateGroup::VertexShader:
        device->SetVertexShader(PointerAs<IDirect3DVertexShader9>(record));
        break;
    }
}

// The counterpart of ApplyRecord. Where a getter fails or a number is out of range, the cases that
// check for it leave the record's previous value in place; in a record just added by Create, that
// value is all zeros.
void CloudDirect3DStateBlock9::CaptureRecord(uint32_t key, StateRecord& record)
{
    CloudDirect3DDevice9* device = Device();
    DeviceStateRecord& state = device->State();
    uint32_t index = IndexOf(key);
    uint32_t unit = index & 0xFFFF;
    uint32_t type = index >> 16;
    switch (static_cast<StateGroup>(GroupOf(key))) {
    case StateGroup::LightEnable: {
        BOOL enable = FALSE;
        // Stored only on success, so a light for which the device gives no answer keeps its
        // earlier flag, which is FALSE in a freshly created block.
        if (SUCCEEDED(device->GetLightEnable(index, &enable))) Store(record, enable);
        break;
    }
    case StateGroup::ClipPlane:
        device->GetClipPlane(index, reinterpret_cast<float*>(record.value));
        break;
    case StateGroup::TexturePalette:
        // Store copies the field in its own type, so the state fields read directly in this switch
        // must match what ApplyRecord expects: UINT here and for stream frequencies, DWORD for the
        // FVF, float for N-patch segments and RECT for the scissor.
        Store(record, state.currentTexturePalette);
        break;
    case StateGroup::FVF: {
        Store(record, state.fvf);
        IDirect3DVertexDeclaration9* declaration = nullptr;
        device->GetVertexDeclaration(&declaration);
        uintptr_t captured = reinterpret_cast<uintptr_t>(declaration);
        // Writes the pointer behind the code, even when it is null, so a declaration from an
        // earlier Capture does not linger.
        std::memcpy(record.value + FvfDeclarationOffset, &captured, sizeof(captured));
        // The record takes its reference before the getter's reference is released. StoreObject
        // cannot be used here, since it would write the pointer over the FVF code at offset 0.
        record.object.Set(EmulatedObject(declaration), EmulatedObject(declaration));
        if (declaration) declaration->Release();
        break;
    }
    case StateGroup::Indices: {
        IDirect3DIndexBuffer9* indices = nullptr;
        device->GetIndices(&indices);
        StoreObject(record, indices);
        break;
    }
    case StateGroup::Light:
        device->GetLight(index, reinterpret_cast<D3DLIGHT9*>(record.value));
        break;
    case StateGroup::Material:
        device->GetMaterial(reinterpret_cast<D3DMATERIAL9*>(record.value));
        break;
    case StateGroup::NPatchMode:
        Store(record, state.nPatchSegments);
        break;
    case StateGroup::PixelShader: {
        IDirect3DPixelShader9* shader = nullptr;
        device->GetPixelShader(&shader);
        StoreObject(record, shader);
        break;
    }
    case StateGroup::RenderState:
        if (RenderStateGetter getter = FindRenderStateGetter(index & 0xFFFF)) {
            // Starts from the recorded value and writes back only when the getter returns true. A
            // state with no getter, or one whose getter declines, keeps what the record held.
            uint32_t value = ValueAs<uint32_t>(record);
            if (getter(state, &value)) Store(record, value);
        }
        break;
    case StateGroup::SamplerState:
        // A sampler number at or above MaxSamplers is not read from the device; its record keeps
        // the value it was given, and Apply still sends that value.
        if (unit < MaxSamplers) {
            DWORD value = 0;
            if (SUCCEEDED(device->GetSamplerState(unit, static_cast<D3DSAMPLERSTATETYPE>(type), &value)))
                Store(record, value);
        }
        break;
    case StateGroup::ScissorRect:
        Store(record, state.scissorRect);
        break;
    case StateGroup::StreamSource: {
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
        device->GetStreamSource(index, &buffer, &offset, &stride);
        // The locals start as null and zero, so if the getter writes nothing, the record holds an
        // empty stream binding. All three parts go in together because ApplyRecord reads them as
        // one StreamValue.
        Store(record, StreamValue{reinterpret_cast<uintptr_t>(buffer), offset, stride});
        record.object.Set(EmulatedObject(buffer), EmulatedObject(buffer));
        if (buffer) buffer->Release();
        break;
    }
    case StateGroup::StreamSourceFreq:
        // Guards the array access; a record for a higher stream number keeps its value.
        if (index < MaxStreams) Store(record, state.streamFrequencies[index]);
        break;
    case StateGroup::Texture: {
        IDirect3DBaseTexture9* texture = nullptr;
        device->GetTexture(index, &texture);
        StoreObject(record, texture);
        break;
    }
    case StateGroup::TextureStageState:
        if (unit < MaxTextureStages) {
            DWORD value = 0;
            if (SUCCEEDED(device->GetTextureStageState(unit, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &value)))
                Store(record, value);
        }
        break;
    case StateGroup::Transform:
        // Writes the 64-byte matrix directly into the record, which has room because the buffer is
        // sized for the larger D3DLIGHT9.
        device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(index), reinterpret_cast<D3DMATRIX*>(record.value));
        break;
    case StateGroup::Viewport:
        device->GetViewport(reinterpret_cast<D3DVIEWPORT9*>(record.value));
        break;
    case StateGroup::VertexDeclaration: {
        IDirect3DVertexDeclaration9* declaration = nullptr;
        device->GetVertexDeclaration(&declaration);
        // Here the pointer belongs at offset 0, where PointerAs looks for it, unlike in an FVF
        // record, where the code comes first.
        StoreObject(record, declaration);
        break;
    }
    case StateGroup::VertexShader: {
        IDirect3DVertexShader9* shader = nullptr;
        device->GetVertexShader(&shader);
        StoreObject(record, shader);
        break;
    }
    }
}

}  // namespace tevra
