/*
 * Translates Direct3D 9 render states into a device's state record and back. MakeTables fills one
 * array of setter pointers and one of getter pointers on the first lookup; FindRenderStateSetter
 * and FindRenderStateGetter return entries of these, and the caller runs them on its own
 * DeviceStateRecord. A setter converts through a table, checks a range or stores the raw DWORD,
 * and one that writes a blend, depth-stencil or rasterizer description also raises that group's
 * dirty flag. Getters see the record as const and rebuild the Direct3D 9 value from what was
 * stored. The tables hold no device state, so one copy serves any number of records.
 */
#include "Rendering/D3D9/RenderStates/RenderStateTables.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/D3D9/Device/DeviceStateRecord.h"

#include <array>
#include <bit>
#include <cmath>

namespace tevra {
namespace {

// Conversion tables, indexed by the Direct3D 9 value; 0 marks a value without a Direct3D 11 counterpart.
constexpr uint32_t ColorBlendTable[20] = {0,
                                          D3D11_BLEND_ZERO,
                                          D3D11_BLEND_ONE,
                                          D3D11_BLEND_SRC_COLOR,
                                          D3D11_BLEND_INV_SRC_COLOR,
                                          D3D11_BLEND_SRC_ALPHA,
                                          D3D11_BLEND_INV_SRC_ALPHA,
                                          D3D11_BLEND_DEST_ALPHA,
                                          D3D11_BLEND_INV_DEST_ALPHA,
                                          D3D11_BLEND_DEST_COLOR,
                                          D3D11_BLEND_INV_DEST_COLOR,
                                          D3D11_BLEND_SRC_ALPHA_SAT,
                                          0,
                                          0,
                                          D3D11_BLEND_BLEND_FACTOR,
                                          D3D11_BLEND_INV_BLEND_FACTOR,
                                          D3D11_BLEND_SRC1_COLOR,
                                          D3D11_BLEND_INV_SRC1_COLOR,
                                          0,
                                          0};
// An alpha factor cannot read colour: each colour factor stands for its alpha twin.
constexpr uint32_t AlphaBlendTable[20] = {0,
                                          D3D11_BLEND_ZERO,
                                          D3D11_BLEND_ONE,
                                          D3D11_BLEND_SRC_ALPHA,
                                          D3D11_BLEND_INV_SRC_ALPHA,
                                          D3D11_BLEND_SRC_ALPHA,
                                          D3D11_BLEND_INV_SRC_ALPHA,
                                          D3D11_BLEND_DEST_ALPHA,
                                          D3D11_BLEND_INV_DEST_ALPHA,
                                          D3D11_BLEND_DEST_ALPHA,
                                          D3D11_BLEND_INV_DEST_ALPHA,
                                          D3D11_BLEND_SRC_ALPHA_SAT,
                                          0,
                                          0,
                                          D3D11_BLEND_BLEND_FACTOR,
                                          D3D11_BLEND_INV_BLEND_FACTOR,
                                          D3D11_BLEND_SRC1_ALPHA,
                                          D3D11_BLEND_INV_SRC1_ALPHA,
                                          0,
                                          0};
// This one runs the other way: it is indexed by the D3D11_BLEND value held in the description and
// yields the D3DBLEND value for GetRenderState. Index 9, D3D11_BLEND_DEST_COLOR, gives
// D3DBLEND_DESTCOLOR. Direct3D 11 has no blend factor 12 or 13, and the zeros there keep the later
// entries at their proper index.
constexpr uint32_t BlendReadBackTable[20] = {0,
                                             D3DBLEND_ZERO,
                                             D3DBLEND_ONE,
                                             D3DBLEND_SRCCOLOR,
                                             D3DBLEND_INVSRCCOLOR,
                                             D3DBLEND_SRCALPHA,
                                             D3DBLEND_INVSRCALPHA,
                                             D3DBLEND_DESTALPHA,
                                             D3DBLEND_INVDESTALPHA,
                                             D3DBLEND_DESTCOLOR,
                                             D3DBLEND_INVDESTCOLOR,
                                             D3DBLEND_SRCALPHASAT,
                                             0,
                                             0,
                                             D3DBLEND_BLENDFACTOR,
                                             D3DBLEND_INVBLENDFACTOR,
                                             D3DBLEND_SRCCOLOR2,
                                             D3DBLEND_INVSRCCOLOR2,
                                             0,
                                             0};
// Comparison functions, stencil operations and blend operations are numbered alike in both interfaces.
constexpr uint32_t ComparisonCount = 9;
// The operations are numbered 1 to 8, so the count includes the unused number 0: a test for less
// than 9 lets 8 through and refuses 9.
constexpr uint32_t StencilOpCount = 9;
// Blend operations run from 1 (add) to 5 (max); as above, 0 is counted too.
constexpr uint32_t BlendOpCount = 6;
// D3DFILL_POINT has no Direct3D 11 counterpart.
constexpr uint32_t FillModeTable[4] = {0, 0, D3D11_FILL_WIREFRAME, D3D11_FILL_SOLID};

// Looks a Direct3D 9 value up in a table and writes the result to a description field, whose enum
// type is deduced from the argument. N comes from the array itself, so a longer table widens the
// accepted range without further edits.
template <typename Field, size_t N>
bool Convert(const uint32_t (&table)[N], uint32_t value, Field& field)
{
    // Only the index is tested. With a table of 20 entries, 20 is refused and the field keeps its
    // old value, while 12 is in range, stores the table's 0 and returns true.
    if (value >= N) return false;
    field = static_cast<Field>(table[value]);
    return true;
}

// For enums whose numbers agree in both interfaces: the value is cast, not looked up. The count is
// one past the highest valid number, and 0 passes as well.
template <typename Field>
bool Identity(uint32_t count, uint32_t value, Field& field)
{
    if (value >= count) return false;
    field = static_cast<Field>(value);
    return true;
}

// The field is an index here, so it is checked against the table before use. A description that
// holds a number outside the table reads back as 0 instead of reading past the end.
template <size_t N>
uint32_t ReadBack(const uint32_t (&table)[N], uint32_t field)
{
    return field < N ? table[field] : 0;
}

// Write access to the blend description of the first render target. Taking the reference already
// raises blendDirty, so a setter that passes a field of it to Convert or Identity marks the blend
// state dirty even when the value is then refused.
D3D11_RENDER_TARGET_BLEND_DESC& Target0(DeviceStateRecord& state)
{
    state.blendDirty = true;
    return state.blend.RenderTarget[0];
}

// The overload chosen for a const record. Getters come through here, so reading a state back never
// raises the dirty flag.
const D3D11_RENDER_TARGET_BLEND_DESC& Target0(const DeviceStateRecord& state)
{
    return state.blend.RenderTarget[0];
}

// Like Target0, it marks the group dirty before handing out the reference. Code that only reads
// must use state.depthStencil directly, as the getters below do.
D3D11_DEPTH_STENCIL_DESC& DepthStencil(DeviceStateRecord& state)
{
    state.depthStencilDirty = true;
    return state.depthStencil;
}

// The same arrangement for the rasterizer description: each call counts as a change, even if the
// field ends up with the value it had.
D3D11_RASTERIZER_DESC& Rasterizer(DeviceStateRecord& state)
{
    state.rasterizerDirty = true;
    return state.rasterizer;
}

// Game floats reach integers only through this: NaN is 0, and the range is clamped.
INT FloatToInt(float value)
{
    // NaN is the one value that differs from itself. It must be caught first, because it fails
    // both range tests below and converting it to an integer is undefined.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31; the next one up is 2^31 itself, which no longer
    // fits an INT. The lower limit, -2^31, is exact as a float.
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<INT>(value);
}

constexpr float DepthBiasScale = 16777216.0f;  // a Direct3D 9 bias in depth units, for a 24-bit depth buffer

// The member pointer is a template argument, so each field gets a plain function of its own whose
// address fits RenderStateSetter. Any value is accepted and no dirty flag is raised.
template <uint32_t DeviceStateRecord::* Field>
bool SetStored(DeviceStateRecord& state, uint32_t value)
{
    state.*Field = value;
    return true;
}

// Pairs with setters that keep a plain uint32_t, including those that check or normalise the value
// first, such as the one for D3DRS_ALPHATESTENABLE.
template <uint32_t DeviceStateRecord::* Field>
bool GetStored(const DeviceStateRecord& state, uint32_t* value)
{
    *value = state.*Field;
    return true;
}

// The stored values whose change must reach b3 of the shaders.
template <uint32_t DeviceStateRecord::* Field>
bool SetShaderGlobal(DeviceStateRecord& state, uint32_t value)
{
    state.*Field = value;
    state.shaderGlobalsDirty = true;
    return true;
}

// Both arrays are value-initialised, so a state number that MakeTables does not fill stays null,
// and the lookup functions pass that null on to the caller.
struct Tables {
    std::array<RenderStateSetter, RenderStateCount> setters{};
    std::array<RenderStateGetter, RenderStateCount> getters{};

    // Registers the setter and the getter of one field together, so that the two cannot end up on
    // different fields.
    template <uint32_t DeviceStateRecord::* Field>
    constexpr void Stored(uint32_t state)
    {
        setters[state] = SetStored<Field>;
        getters[state] = GetStored<Field>;
    }
};

// Registers the sixteen wrap states by recursion at compile time. Index has to be a template
// argument: the lambdas must convert to plain function pointers, so they cannot capture a loop
// variable.
template <size_t Index>
constexpr void WrapStates(Tables& tables)
{
    // The wrap states lie in two separate ranges of numbers. Index 7 gives D3DRS_WRAP7 through the
    // first branch, while index 8 gives D3DRS_WRAP8 + 8 - 8, the start of the second range.
    tables.setters[Index < 8 ? D3DRS_WRAP0 + Index : D3DRS_WRAP8 + Index - 8] = [](DeviceStateRecord& s, uint32_t v) {
        s.wrap[Index] = v;
        return true;
    };
    tables.getters[Index < 8 ? D3DRS_WRAP0 + Index : D3DRS_WRAP8 + Index - 8] = [](const DeviceStateRecord& s,
                                                                                   uint32_t* v) {
        *v = s.wrap[Index];
        return true;
    };
    // The recursion ends after index 15. It has to be if constexpr, since an ordinary if would
    // still instantiate WrapStates<16> and its successors without end.
    if constexpr (Index + 1 < 16) WrapStates<Index + 1>(tables);
}

// The write mask is the only blend field kept per render target here; enable, factors and
// operations go to target 0 alone. Target is a template argument for the same reason as Index in
// WrapStates.
template <size_t Target>
constexpr void ColorWriteState(Tables& tables, uint32_t state)
{
    tables.setters[state] = [](DeviceStateRecord& s, uint32_t v) {
        // The red, green, blue and alpha bits are 1, 2, 4 and 8 in both interfaces, so the mask
        // needs no conversion. Higher bits are dropped: 0x1F is stored, and read back, as 0xF.
        s.blend.RenderTarget[Target].RenderTargetWriteMask = static_cast<UINT8>(v & 0xF);
        s.blendDirty = true;
        return true;
    };
    tables.getters[state] = [](const DeviceStateRecord& s, uint32_t* v) {
        *v = s.blend.RenderTarget[Target].RenderTargetWriteMask;
        return true;
    };
}

// Record is deduced as const or non-const from the argument, so one template serves setters and
// getters. Both branches are lvalues of the same type, so the result refers into the record and is
// no copy.
template <bool Back, typename Record>
auto& Face(Record& s)
{
    return Back ? s.depthStencil.BackFace : s.depthStencil.FrontFace;
}

// The stencil states of one face; Back selects the counter-clockwise ones.
template <bool Back>
constexpr void StencilFaceStates(Tables& tables, uint32_t fail, uint32_t depthFail, uint32_t pass, uint32_t func)
{
    tables.setters[fail] = [](DeviceStateRecord& s, uint32_t v) {
        // The flag is raised by hand because Face, unlike DepthStencil, does not do it. It is set
        // before the range check, so a refused value such as 9 also marks the state dirty but
        // leaves the operation as it was.
        s.depthStencilDirty = true;
        return Identity(StencilOpCount, v, Face<Back>(s).StencilFailOp);
    };
    tables.getters[fail] = [](const DeviceStateRecord& s, uint32_t* v) {
        *v = Face<Back>(s).StencilFailOp;
        return true;
    };
    tables.setters[depthFail] = [](DeviceStateRecord& s, uint32_t v) {
        s.depthStencilDirty = true;
        return Identity(StencilOpCount, v, Face<Back>(s).StencilDepthFailOp);
    };
    tables.getters[depthFail] = [](const DeviceStateRecord& s, uint32_t* v) {
        *v = Face<Back>(s).StencilDepthFailOp;
        return true;
    };
    tables.setters[pass] = [](DeviceStateRecord& s, uint32_t v) {
        s.depthStencilDirty = true;
        return Identity(StencilOpCount, v, Face<Back>(s).StencilPassOp);
    };
    tables.getters[pass] = [](const DeviceStateRecord& s, uint32_t* v) {
        *v = Face<Back>(s).StencilPassOp;
        return true;
    };
    tables.setters[func] = [](DeviceStateRecord& s, uint32_t v) {
        s.depthStencilDirty = true;
        return Identity(ComparisonCount, v, Face<Back>(s).StencilFunc);
    };
    tables.getters[func] = [](const DeviceStateRecord& s, uint32_t* v) {
        *v = Face<Back>(s).StencilFunc;
        return true;
    };
}

// Builds both arrays in one pass. Each lambda is captureless, which is what lets it become a
// function pointer; all it works on must come in through the record and the value. A new state
// needs a setter and a getter here, and its number must be below RenderStateCount.
Tables MakeTables()
{
    Tables t;
    using R = DeviceStateRecord;

    // Blending.
    t.setters[D3DRS_ALPHABLENDENABLE] = [](R& s, uint32_t v) {
        Target0(s).BlendEnable = static_cast<BOOL>(v);
        return true;
    };
    // BlendEnable keeps the DWORD as it was given, so an application that sets 2 reads 2 back and
    // not 1.
    t.getters[D3DRS_ALPHABLENDENABLE] = [](const R& s, uint32_t* v) {
        *v = static_cast<uint32_t>(Target0(s).BlendEnable);
        return true;
    };
    // With D3DBLEND_INVSRCALPHA, 6, the table gives D3D11_BLEND_INV_SRC_ALPHA and blendDirty is
    // raised. The getter sends the stored factor through BlendReadBackTable and returns 6 again.
    t.setters[D3DRS_SRCBLEND] = [](R& s, uint32_t v) { return Convert(ColorBlendTable, v, Target0(s).SrcBlend); };
    t.getters[D3DRS_SRCBLEND] = [](const R& s, uint32_t* v) {
        *v = ReadBack(BlendReadBackTable, Target0(s).SrcBlend);
        return true;
    };
    t.setters[D3DRS_DESTBLEND] = [](R& s, uint32_t v) { return Convert(ColorBlendTable, v, Target0(s).DestBlend); };
    t.getters[D3DRS_DESTBLEND] = [](const R& s, uint32_t* v) {
        *v = ReadBack(BlendReadBackTable, Target0(s).DestBlend);
        return true;
    };
    // The alpha factors use AlphaBlendTable, because Direct3D 11 rejects colour factors in the
    // alpha fields. D3DBLEND_DESTCOLOR, for instance, is stored as D3D11_BLEND_DEST_ALPHA.
    t.setters[D3DRS_SRCBLENDALPHA] = [](R& s, uint32_t v) {
        return Convert(AlphaBlendTable, v, Target0(s).SrcBlendAlpha);
    };
    t.getters[D3DRS_SRCBLENDALPHA] = [](const R& s, uint32_t* v) {
        *v = ReadBack(BlendReadBackTable, Target0(s).SrcBlendAlpha);
        return true;
    };
    t.setters[D3DRS_DESTBLENDALPHA] = [](R& s, uint32_t v) {
        return Convert(AlphaBlendTable, v, Target0(s).DestBlendAlpha);
    };
    t.getters[D3DRS_DESTBLENDALPHA] = [](const R& s, uint32_t* v) {
        *v = ReadBack(BlendReadBackTable, Target0(s).DestBlendAlpha);
        return true;
    };
    t.setters[D3DRS_BLENDOP] = [](R& s, uint32_t v) { return Identity(BlendOpCount, v, Target0(s).BlendOp); };
    t.getters[D3DRS_BLENDOP] = [](const R& s, uint32_t* v) {
        *v = Target0(s).BlendOp;
        return true;
    };
    t.setters[D3DRS_BLENDOPALPHA] = [](R& s, uint32_t v) { return Identity(BlendOpCount, v, Target0(s).BlendOpAlpha); };
    t.getters[D3DRS_BLENDOPALPHA] = [](const R& s, uint32_t* v) {
        *v = Target0(s).BlendOpAlpha;
        return true;
    };
    // Only the switch is stored. The alpha factors and operation keep whatever their own states
    // gave them, so they read back unchanged while it is off. It is no part of the Direct3D 11
    // description, yet it raises blendDirty because it bears on how the blend state is made.
    t.setters[D3DRS_SEPARATEALPHABLENDENABLE] = [](R& s, uint32_t v) {
        s.separateAlphaBlendEnable = v;
        s.blendDirty = true;
        return true;
    };
    t.getters[D3DRS_SEPARATEALPHABLENDENABLE] = GetStored<&R::separateAlphaBlendEnable>;
    ColorWriteState<0>(t, D3DRS_COLORWRITEENABLE);
    ColorWriteState<1>(t, D3DRS_COLORWRITEENABLE1);
    ColorWriteState<2>(t, D3DRS_COLORWRITEENABLE2);
    ColorWriteState<3>(t, D3DRS_COLORWRITEENABLE3);
    // A D3DCOLOR packs alpha, red, green and blue from the top byte down, while the float array is
    // in red, green, blue, alpha order. 0x80FF4000 becomes 1.0, 64/255, 0 and 128/255. The factor
    // is handed over along with the blend state object, hence the shared dirty flag.
    t.setters[D3DRS_BLENDFACTOR] = [](R& s, uint32_t v) {
        s.blendFactor[0] = static_cast<float>((v >> 16) & 0xFF) / 255.0f;
        s.blendFactor[1] = static_cast<float>((v >> 8) & 0xFF) / 255.0f;
        s.blendFactor[2] = static_cast<float>(v & 0xFF) / 255.0f;
        s.blendFactor[3] = static_cast<float>(v >> 24) / 255.0f;
        s.blendDirty = true;
        return true;
    };
    t.getters[D3DRS_BLENDFACTOR] = [](const R& s, uint32_t* v) {
        // Rounded, so that every byte survives the trip through a float.
        auto byte = [](float component) { return static_cast<uint32_t>(FloatToInt(component * 255.0f + 0.5f)) & 0xFF; };
        *v = byte(s.blendFactor[3]) << 24 | byte(s.blendFactor[0]) << 16 | byte(s.blendFactor[1]) << 8 |
             byte(s.blendFactor[2]);
        return true;
    };

    // Alpha test: plain values that the shader keys and b3 read.
    t.setters[D3DRS_ALPHATESTENABLE] = [](R& s, uint32_t v) {
        s.alphaTestEnable = v != 0;
        return true;
    };
    t.getters[D3DRS_ALPHATESTENABLE] = GetStored<&R::alphaTestEnable>;
    // An out-of-range function leaves alphaFunc as it was. No dirty flag is raised on either path.
    t.setters[D3DRS_ALPHAFUNC] = [](R& s, uint32_t v) { return Identity(ComparisonCount, v, s.alphaFunc); };
    t.getters[D3DRS_ALPHAFUNC] = GetStored<&R::alphaFunc>;
    // The reference value and the fog colour are kept as raw DWORDs and raise shaderGlobalsDirty,
    // since they are shader constants and not part of any Direct3D 11 state object.
    t.setters[D3DRS_ALPHAREF] = SetShaderGlobal<&R::alphaRef>;
    t.getters[D3DRS_ALPHAREF] = GetStored<&R::alphaRef>;
    t.setters[D3DRS_FOGCOLOR] = SetShaderGlobal<&R::fogColor>;
    t.getters[D3DRS_FOGCOLOR] = GetStored<&R::fogColor>;

    // Depth and stencil.
    t.setters[D3DRS_ZENABLE] = [](R& s, uint32_t v) {
        DepthStencil(s).DepthEnable = v != 0;  // D3DZB_USEW counts as enabled
        return true;
    };
    t.getters[D3DRS_ZENABLE] = [](const R& s, uint32_t* v) {
        *v = s.depthStencil.DepthEnable != 0;
        return true;
    };
    t.setters[D3DRS_ZWRITEENABLE] = [](R& s, uint32_t v) {
        DepthStencil(s).DepthWriteMask = v ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
        return true;
    };
    // D3D11_DEPTH_WRITE_MASK_ZERO is 0 and ALL is 1, so the comparison with 0 turns the mask back
    // into the boolean of Direct3D 9.
    t.getters[D3DRS_ZWRITEENABLE] = [](const R& s, uint32_t* v) {
        *v = s.depthStencil.DepthWriteMask != 0;
        return true;
    };
    t.setters[D3DRS_ZFUNC] = [](R& s, uint32_t v) { return Identity(ComparisonCount, v, DepthStencil(s).DepthFunc); };
    t.getters[D3DRS_ZFUNC] = [](const R& s, uint32_t* v) {
        *v = s.depthStencil.DepthFunc;
        return true;
    };
    t.setters[D3DRS_STENCILENABLE] = [](R& s, uint32_t v) {
        DepthStencil(s).StencilEnable = static_cast<BOOL>(v);
        return true;
    };
    t.getters[D3DRS_STENCILENABLE] = [](const R& s, uint32_t* v) {
        *v = static_cast<uint32_t>(s.depthStencil.StencilEnable);
        return true;
    };
    // Front and back faces are registered alike, and both are stored whether or not two-sided
    // stencil is on. Turning that mode on later finds the counter-clockwise states already in
    // place.
    StencilFaceStates<false>(t, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILFUNC);
    StencilFaceStates<true>(t, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS,
                            D3DRS_CCW_STENCILFUNC);
    // The mask is kept twice. Direct3D 11 takes only eight bits, so 0xFFFFFFFF goes into the
    // description as 0xFF, while the full DWORD is kept so that the getter returns exactly what
    // was set.
    t.setters[D3DRS_STENCILMASK] = [](R& s, uint32_t v) {
        s.stencilReadMask = v;
        DepthStencil(s).StencilReadMask = static_cast<UINT8>(v);
        return true;
    };
    t.getters[D3DRS_STENCILMASK] = GetStored<&R::stencilReadMask>;
    t.setters[D3DRS_STENCILWRITEMASK] = [](R& s, uint32_t v) {
        s.stencilWriteMask = v;
        DepthStencil(s).StencilWriteMask = static_cast<UINT8>(v);
        return true;
    };
    t.getters[D3DRS_STENCILWRITEMASK] = GetStored<&R::stencilWriteMask>;
    // Direct3D 11 takes the reference value as an argument when the depth-stencil state is bound,
    // not in the description. Raising depthStencilDirty makes a changed reference count as a
    // change of that group.
    t.setters[D3DRS_STENCILREF] = [](R& s, uint32_t v) {
        s.stencilRef = v;
        s.depthStencilDirty = true;
        return true;
    };
    t.getters[D3DRS_STENCILREF] = GetStored<&R::stencilRef>;
    t.setters[D3DRS_TWOSIDEDSTENCILMODE] = [](R& s, uint32_t v) {
        // Only exactly 1 switches the mode on; any other nonzero value counts as off and reads
        // back as 0.
        s.twoSidedStencil = v == TRUE;
        s.depthStencilDirty = true;
        return true;
    };
    t.getters[D3DRS_TWOSIDEDSTENCILMODE] = [](const R& s, uint32_t* v) {
        *v = s.twoSidedStencil ? 1 : 0;
        return true;
    };

    // Rasterizer.
    t.setters[D3DRS_FILLMODE] = [](R& s, uint32_t v) { return Convert(FillModeTable, v, Rasterizer(s).FillMode); };
    // The table maps 2 to 2 and 3 to 3, so it is its own inverse and needs no separate read-back
    // table.
    t.getters[D3DRS_FILLMODE] = [](const R& s, uint32_t* v) {
        *v = ReadBack(FillModeTable, s.rasterizer.FillMode);
        return true;
    };
    t.setters[D3DRS_CULLMODE] = [](R& s, uint32_t v) {
        // Fetched before the range check, so a refused cull mode still marks the rasterizer state
        // dirty, though CullMode itself is unchanged.
        D3D11_RASTERIZER_DESC& rasterizer = Rasterizer(s);
        // D3DCULL_NONE, CW and CCW are D3D11_CULL_NONE, FRONT and BACK by number.
        if (v < D3DCULL_NONE || v > D3DCULL_CCW) {
            CLOUD_ASSERT_NONTERMINATING(nullptr);
            return false;
        }
        rasterizer.CullMode = static_cast<D3D11_CULL_MODE>(v);
        return true;
    };
    t.getters[D3DRS_CULLMODE] = [](const R& s, uint32_t* v) {
        // A zeroed description holds cull mode 0, which is no valid value in either interface. The
        // getter then reports failure and leaves the caller's value untouched.
        if (s.rasterizer.CullMode < D3D11_CULL_NONE || s.rasterizer.CullMode > D3D11_CULL_BACK) {
            CLOUD_ASSERT_NONTERMINATING(nullptr);
            return false;
        }
        *v = s.rasterizer.CullMode;
        return true;
    };
    t.setters[D3DRS_DEPTHBIAS] = [](R& s, uint32_t v) {
        // The DWORD carries the bits of a float. Direct3D 11 wants a whole number of depth steps,
        // so a bias of 2^-20 becomes 2^24 / 2^20 = 16. The fraction is cut off toward zero: a bias
        // smaller than 2^-24 is stored as 0.
        Rasterizer(s).DepthBias = FloatToInt(std::bit_cast<float>(v) * DepthBiasScale);
        return true;
    };
    // Undoes the scaling, so 16 reads back as the bits of 2^-20. A bias that was truncated on the
    // way in reads back as the truncated value, not as the one set.
    t.getters[D3DRS_DEPTHBIAS] = [](const R& s, uint32_t* v) {
        *v = std::bit_cast<uint32_t>(static_cast<float>(s.rasterizer.DepthBias) / DepthBiasScale);
        return true;
    };
    t.setters[D3DRS_SLOPESCALEDEPTHBIAS] = [](R& s, uint32_t v) {
        // The slope scale has the same meaning in both interfaces, so the float is taken over
        // unscaled and its bits survive the round trip.
        Rasterizer(s).SlopeScaledDepthBias = std::bit_cast<float>(v);
        return true;
    };
    t.getters[D3DRS_SLOPESCALEDEPTHBIAS] = [](const R& s, uint32_t* v) {
        *v = std::bit_cast<uint32_t>(s.rasterizer.SlopeScaledDepthBias);
        return true;
    };
    t.setters[D3DRS_SCISSORTESTENABLE] = [](R& s, uint32_t v) {
        Rasterizer(s).ScissorEnable = static_cast<BOOL>(v);
        return true;
    };
    t.getters[D3DRS_SCISSORTESTENABLE] = [](const R& s, uint32_t* v) {
        *v = static_cast<uint32_t>(s.rasterizer.ScissorEnable);
        return true;
    };
    t.setters[D3DRS_MULTISAMPLEANTIALIAS] = [](R& s, uint32_t v) {
        Rasterizer(s).MultisampleEnable = static_cast<BOOL>(v);
        return true;
    };
    t.getters[D3DRS_MULTISAMPLEANTIALIAS] = [](const R& s, uint32_t* v) {
        *v = static_cast<uint32_t>(s.rasterizer.MultisampleEnable);
        return true;
    };
    t.setters[D3DRS_ANTIALIASEDLINEENABLE] = [](R& s, uint32_t v) {
        Rasterizer(s).AntialiasedLineEnable = static_cast<BOOL>(v);
        return true;
    };
    t.getters[D3DRS_ANTIALIASEDLINEENABLE] = [](const R& s, uint32_t* v) {
        *v = static_cast<uint32_t>(s.rasterizer.AntialiasedLineEnable);
        return true;
    };

    // Kept as given.
    t.Stored<&R::textureFactor>(D3DRS_TEXTUREFACTOR);
    t.Stored<&R::fogEnable>(D3DRS_FOGENABLE);
    t.Stored<&R::shadeMode>(D3DRS_SHADEMODE);
    t.Stored<&R::lastPixel>(D3DRS_LASTPIXEL);
    t.Stored<&R::ditherEnable>(D3DRS_DITHERENABLE);
    t.Stored<&R::specularEnable>(D3DRS_SPECULARENABLE);
    t.Stored<&R::fogTableMode>(D3DRS_FOGTABLEMODE);
    t.Stored<&R::fogStart>(D3DRS_FOGSTART);
    t.Stored<&R::fogEnd>(D3DRS_FOGEND);
    t.Stored<&R::fogDensity>(D3DRS_FOGDENSITY);
    t.Stored<&R::rangeFogEnable>(D3DRS_RANGEFOGENABLE);
    // Starts the compile-time recursion that registers all sixteen wrap states.
    WrapStates<0>(t);
    t.Stored<&R::clipping>(D3DRS_CLIPPING);
    t.Stored<&R::lighting>(D3DRS_LIGHTING);
    t.Stored<&R::ambient>(D3DRS_AMBIENT);
    t.Stored<&R::fogVertexMode>(D3DRS_FOGVERTEXMODE);
    t.Stored<&R::colorVertex>(D3DRS_COLORVERTEX);
    t.Stored<&R::localViewer>(D3DRS_LOCALVIEWER);
    t.Stored<&R::normalizeNormals>(D3DRS_NORMALIZENORMALS);
    t.Stored<&R::diffuseMaterialSource>(D3DRS_DIFFUSEMATERIALSOURCE);
    t.Stored<&R::specularMaterialSource>(D3DRS_SPECULARMATERIALSOURCE);
    t.Stored<&R::ambientMaterialSource>(D3DRS_AMBIENTMATERIALSOURCE);
    t.Stored<&R::emissiveMaterialSource>(D3DRS_EMISSIVEMATERIALSOURCE);
    t.Stored<&R::vertexBlend>(D3DRS_VERTEXBLEND);
    t.Stored<&R::clipPlaneEnable>(D3DRS_CLIPPLANEENABLE);
    t.Stored<&R::pointSize>(D3DRS_POINTSIZE);
    t.Stored<&R::pointSizeMin>(D3DRS_POINTSIZE_MIN);
    t.Stored<&R::pointSizeMax>(D3DRS_POINTSIZE_MAX);
    t.Stored<&R::pointSpriteEnable>(D3DRS_POINTSPRITEENABLE);
    t.Stored<&R::pointScaleEnable>(D3DRS_POINTSCALEENABLE);
    t.Stored<&R::pointScaleA>(D3DRS_POINTSCALE_A);
    t.Stored<&R::pointScaleB>(D3DRS_POINTSCALE_B);
    t.Stored<&R::pointScaleC>(D3DRS_POINTSCALE_C);
    t.Stored<&R::multisampleMask>(D3DRS_MULTISAMPLEMASK);
    t.Stored<&R::patchEdgeStyle>(D3DRS_PATCHEDGESTYLE);
    t.Stored<&R::indexedVertexBlendEnable>(D3DRS_INDEXEDVERTEXBLENDENABLE);
    t.Stored<&R::tweenFactor>(D3DRS_TWEENFACTOR);
    t.Stored<&R::positionDegree>(D3DRS_POSITIONDEGREE);
    t.Stored<&R::normalDegree>(D3DRS_NORMALDEGREE);
    t.Stored<&R::minTessellationLevel>(D3DRS_MINTESSELLATIONLEVEL);
    t.Stored<&R::maxTessellationLevel>(D3DRS_MAXTESSELLATIONLEVEL);
    t.Stored<&R::adaptiveTessX>(D3DRS_ADAPTIVETESS_X);
    t.Stored<&R::adaptiveTessY>(D3DRS_ADAPTIVETESS_Y);
    t.Stored<&R::adaptiveTessZ>(D3DRS_ADAPTIVETESS_Z);
    t.Stored<&R::adaptiveTessW>(D3DRS_ADAPTIVETESS_W);
    t.Stored<&R::enableAdaptiveTessellation>(D3DRS_ENABLEADAPTIVETESSELLATION);
    t.Stored<&R::srgbWriteEnable>(D3DRS_SRGBWRITEENABLE);

    // A write to this state succeeds but keeps nothing, so the getter has nothing to return: it
    // reports false and leaves the caller's value alone.
    t.setters[D3DRS_DEBUGMONITORTOKEN] = [](R&, uint32_t) { return true; };
    t.getters[D3DRS_DEBUGMONITORTOKEN] = [](const R&, uint32_t*) { return false; };
    return t;
}

// The tables are built on the first call, and C++ guarantees that concurrent first calls wait for
// that one construction. They are const afterwards, so lookups need no lock.
const Tables& RenderStateTables()
{
    static const Tables tables = MakeTables();
    return tables;
}

}  // namespace

RenderStateSetter FindRenderStateSetter(uint32_t state)
{
    // The bound is checked before the array is touched, so any DWORD from an application may be
    // passed. The caller must test for null before calling the result.
    return state < RenderStateCount ? RenderStateTables().setters[state] : nullptr;
}

RenderStateGetter FindRenderStateGetter(uint32_t state)
{
    return state < RenderStateCount ? RenderStateTables().getters[state] : nullptr;
}

}  // namespace tevra
