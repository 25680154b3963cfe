/*
 * Stores and reads back Direct3D 9 sampler states on top of Direct3D 11 sampler descriptions. A
 * set call translates the value into the matching description field and marks the sampler dirty; a
 * get call translates the field back. Two things have no field to be read back from, so they are
 * kept beside the description: the three separate filters, which Direct3D 11 folds into one value,
 * and the sRGB flag.
 */
#include "Rendering/D3D9/States/DeviceStateUtilities.h"

#include <cfloat>
#include <cstring>

namespace tevra {

namespace {

// Indexed by FilterFromD3D9: bit 0 is linear minification, bit 1 linear magnification and bit 2
// linear mip filtering, so the order of the entries must not change.
constexpr D3D11_FILTER FilterTable[8] = {
    D3D11_FILTER_MIN_MAG_MIP_POINT,
    D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT,
    D3D11_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT,
    D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT,
    D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR,
    D3D11_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR,
    D3D11_FILTER_MIN_POINT_MAG_MIP_LINEAR,
    D3D11_FILTER_MIN_MAG_MIP_LINEAR,
};

// D3DTEXTUREADDRESS and D3D11_TEXTURE_ADDRESS_MODE share their values 1 to 5; anything else is stored as wrap.
D3D11_TEXTURE_ADDRESS_MODE AddressMode(DWORD value)
{
    if (value >= D3DTADDRESS_WRAP && value <= D3DTADDRESS_MIRRORONCE)
        return static_cast<D3D11_TEXTURE_ADDRESS_MODE>(value);
    return D3D11_TEXTURE_ADDRESS_WRAP;
}

// Some states carry a float's bit pattern in a DWORD. Copying the bytes reinterprets it without
// breaking the aliasing rules; a cast would convert the number instead.
float FloatOf(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

DWORD BitsOf(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Floats from the game are clamped before they become integers: a cast out of range is undefined.
DWORD ClampToUnsigned(float value, float highest)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives 0.
    if (!(value > 0.0f)) return 0;
    if (value >= highest) return static_cast<DWORD>(highest);
    return static_cast<DWORD>(value);
}

}  // namespace

D3D11_FILTER FilterFromD3D9(DWORD magnification, DWORD minification, DWORD mip)
{
    // One anisotropic filter is enough to make the whole sampler anisotropic, since Direct3D 11
    // has no per-stage choice for it.
    if (magnification == D3DTEXF_ANISOTROPIC || minification == D3DTEXF_ANISOTROPIC || mip == D3DTEXF_ANISOTROPIC)
        return D3D11_FILTER_ANISOTROPIC;
    // Whatever is not point counts as linear here. Linear magnification, point minification and
    // linear mips give 2 + 0 + 4 = 6, the MIN_POINT_MAG_MIP_LINEAR entry.
    uint32_t index = (magnification != D3DTEXF_POINT ? 2 : 0) + (minification != D3DTEXF_POINT ? 1 : 0) +
                     (mip != D3DTEXF_POINT ? 4 : 0);
    return FilterTable[index];
}

HRESULT SetSamplerStateValue(DeviceStateRecord& state, DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= MaxSamplers) return D3DERR_INVALIDCALL;
    D3D11_SAMPLER_DESC& description = state.samplers[sampler];
    uint32_t* filters = state.samplerFilters[sampler];
    switch (type) {
    case D3DSAMP_ADDRESSU:
        description.AddressU = AddressMode(value);
        break;
    case D3DSAMP_ADDRESSV:
        description.AddressV = AddressMode(value);
        break;
    case D3DSAMP_ADDRESSW:
        description.AddressW = AddressMode(value);
        break;
    // The colour arrives packed as ARGB while the description wants RGBA floats: 0x80FF0000
    // becomes red 1.0, green and blue 0 and alpha 128/255.
    case D3DSAMP_BORDERCOLOR:
        description.BorderColor[0] = static_cast<float>((value >> 16) & 0xFF) * (1.0f / 255.0f);
        description.BorderColor[1] = static_cast<float>((value >> 8) & 0xFF) * (1.0f / 255.0f);
        description.BorderColor[2] = static_cast<float>(value & 0xFF) * (1.0f / 255.0f);
        description.BorderColor[3] = static_cast<float>((value >> 24) & 0xFF) * (1.0f / 255.0f);
        break;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER:
        // The three types are consecutive, so the subtraction gives 0 for mag, 1 for min and 2 for
        // mip. The combined filter is then recomputed from all three raw values.
        filters[type - D3DSAMP_MAGFILTER] = value;
        description.Filter = FilterFromD3D9(filters[0], filters[1], filters[2]);
        break;
    case D3DSAMP_MIPMAPLODBIAS:
        description.MipLODBias = FloatOf(value);
        break;
    // The Direct3D 9 state names the most detailed level that may be used, and level 0 is the
    // largest, so it becomes the lower LOD bound.
    case D3DSAMP_MAXMIPLEVEL:
        description.MinLOD = static_cast<float>(value);
        description.MaxLOD = FLT_MAX;
        break;
    case D3DSAMP_MAXANISOTROPY:
        description.MaxAnisotropy = value;
        break;
    case D3DSAMP_SRGBTEXTURE:
        state.samplerSrgb[sampler] = value != 0;
        break;
    // Accepted without being stored; GetSamplerStateValue answers 0 for both.
    case D3DSAMP_ELEMENTINDEX:
    case D3DSAMP_DMAPOFFSET:
        break;
    default:
        // Returns before the dirty flag is raised, so a refused type leaves the sampler untouched.
        return D3DERR_INVALIDCALL;
    }
    state.samplerDirty[sampler] = true;
    return D3D_OK;
}

HRESULT GetSamplerStateValue(const DeviceStateRecord& state, DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (sampler >= MaxSamplers || !value) return D3DERR_INVALIDCALL;
    const D3D11_SAMPLER_DESC& description = state.samplers[sampler];
    switch (type) {
    case D3DSAMP_ADDRESSU:
        *value = description.AddressU;
        break;
    case D3DSAMP_ADDRESSV:
        *value = description.AddressV;
        break;
    case D3DSAMP_ADDRESSW:
        *value = description.AddressW;
        break;
    case D3DSAMP_BORDERCOLOR:
        *value = (ClampToUnsigned(description.BorderColor[3] * 255.0f, 255.0f) << 24) |
                 (ClampToUnsigned(description.BorderColor[0] * 255.0f, 255.0f) << 16) |
                 (ClampToUnsigned(description.BorderColor[1] * 255.0f, 255.0f) << 8) |
                 ClampToUnsigned(description.BorderColor[2] * 255.0f, 255.0f);
        break;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER:
        *value = state.samplerFilters[sampler][type - D3DSAMP_MAGFILTER];
        break;
    case D3DSAMP_MIPMAPLODBIAS:
        *value = BitsOf(description.MipLODBias);
        break;
    // The limit is the largest float below 2^32, so the clamped value still fits a DWORD.
    case D3DSAMP_MAXMIPLEVEL:
        *value = ClampToUnsigned(description.MinLOD, 4294967040.0f);
        break;
    case D3DSAMP_MAXANISOTROPY:
        *value = description.MaxAnisotropy;
        break;
    case D3DSAMP_SRGBTEXTURE:
        *value = state.samplerSrgb[sampler] ? 1 : 0;
        break;
    case D3DSAMP_ELEMENTINDEX:
    case D3DSAMP_DMAPOFFSET:
        *value = 0;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

}  // namespace tevra
