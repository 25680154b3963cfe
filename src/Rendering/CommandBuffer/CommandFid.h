#pragma once
// The command identifiers of the stream, with the constant name (used by the command text) and the channel each one
// travels on. Identifier 28 on the handshake channel is the server-cache handshake; 71, the measure record, has no
// name; 49 has no writer and no channel; 72 travels on the channel of the command it replaces.

#include "Rendering/CommandBuffer/CommandFormat.h"

#include <iterator>
#include <optional>

namespace tevra {

enum CommandFid : uint8_t {
    FID_CloudCreateDevice = 1,
    FID_CloudCreateSwapChain = 2,
    FID_CloudCreateDeviceAndSwapChain = 3,
    FID_CloudCreateVertexShader = 4,
    FID_CloudCreateGeometryShader = 5,
    FID_CloudCreateGeometryShaderWithStreamOutput = 6,
    FID_CloudCreateComputeShader = 7,
    FID_CloudCreatePixelShader = 8,
    FID_CloudCreateHullShader = 9,
    FID_CloudCreateDomainShader = 10,
    FID_CloudCreateBuffer = 11,
    FID_CloudCreateInputLayout = 12,
    FID_CloudSubresourceData = 13,
    FID_CloudCreateTexture1D = 14,
    FID_CloudCreateTexture2D = 15,
    FID_CloudCreateTexture3D = 16,
    FID_CloudCreateShaderResourceView = 17,
    FID_CloudCreateUnorderedAccessView = 18,
    FID_CloudCreateDepthStencilView = 19,
    FID_CloudCreateRenderTargetView = 20,
    FID_CloudCreateClassLinkage = 21,
    FID_CloudCreateBlendState = 22,
    FID_CloudCreateDepthStencilState = 23,
    FID_CloudCreateRasterizerState = 24,
    FID_CloudCreateSamplerState = 25,
    FID_CloudCreateQuery = 26,
    FID_CloudSwapChainBuffersCreated = 27,
    FID_CloudClearRenderTargetView = 28,
    FID_CloudClearDepthStencilView = 29,
    FID_CloudClearUnorderedAccessView = 30,
    FID_CloudGenerateMips = 31,
    FID_CloudResolveSubresource = 32,
    FID_CloudSimpleFunction = 33,
    FID_CloudContextDraw = 34,
    FID_CloudContextDispatch = 35,
    FID_CloudPresent = 36,
    FID_CloudCursorUpdate = 37,
    FID_CloudUpdateSubresource = 38,
    FID_CloudCopySubresourceRegion = 39,
    FID_CloudCopyResource = 40,
    FID_CloudCopyStructureCount = 41,
    FID_CloudDeviceContextMap = 42,
    FID_CloudDeviceContextUnmap = 43,
    FID_CloudRelease = 44,
    FID_CloudDeviceContextBegin = 45,
    FID_CloudDeviceContextEnd = 46,
    FID_CloudDeviceContextGetData = 47,
    FID_CloudQueryRelease = 48,
    FID_CloudControlClientDeviceSetting = 49,
    FID_CloudContextIASetIndexBuffer = 50,
    FID_CloudContextIASetInputLayout = 51,
    FID_CloudContextIASetPrimitiveTopology = 52,
    FID_CloudContextIASetVertexBuffers = 53,
    FID_CloudContextSetShaderConstants = 54,
    FID_CloudContextSetSamplers = 55,
    FID_CloudContextSetShaderResources = 56,
    FID_CloudContextSetShaderResourcesMask = 57,
    FID_CloudContextSetShader = 58,
    FID_CloudContextCSSetUnorderedAccessViews = 59,
    FID_CloudContextSOSetTargets = 60,
    FID_CloudContextRSSetScissorRects = 61,
    FID_CloudContextRSSetState = 62,
    FID_CloudContextRSSetViewports = 63,
    FID_CloudContextOMSetBlendState = 64,
    FID_CloudContextOMSetDepthStencilState = 65,
    FID_CloudContextOMSetRenderTargets = 66,
    FID_CloudContextOMSetRenderTargetsAndUnorderedAccessViews = 67,
    FID_CloudGpuUpdate = 68,
    FID_CloudValidateResource = 69,
    FID_CloudClientLogin = 70,
    FID_CloudMeasure = 71,
    FID_CloudFileCache = 72,
};
constexpr uint32_t CommandFidLimit = 73;  // identifiers 73 to 127 are not defined

struct CommandFidInfo {
    CommandFid fid;
    const char* name;  // null for 71
    std::optional<CommandChannel> channel;
};

constexpr CommandFidInfo CommandFidTable[] = {
    {FID_CloudCreateDevice, "FID_CloudCreateDevice", CommandChannel::Creation},
    {FID_CloudCreateSwapChain, "FID_CloudCreateSwapChain", CommandChannel::Creation},
    {FID_CloudCreateDeviceAndSwapChain, "FID_CloudCreateDeviceAndSwapChain", CommandChannel::Creation},
    {FID_CloudCreateVertexShader, "FID_CloudCreateVertexShader", CommandChannel::Creation},
    {FID_CloudCreateGeometryShader, "FID_CloudCreateGeometryShader", CommandChannel::Creation},
    {FID_CloudCreateGeometryShaderWithStreamOutput, "FID_CloudCreateGeometryShaderWithStreamOutput",
     CommandChannel::Creation},
    {FID_CloudCreateComputeShader, "FID_CloudCreateComputeShader", CommandChannel::Creation},
    {FID_CloudCreatePixelShader, "FID_CloudCreatePixelShader", CommandChannel::Creation},
    {FID_CloudCreateHullShader, "FID_CloudCreateHullShader", CommandChannel::Creation},
    {FID_CloudCreateDomainShader, "FID_CloudCreateDomainShader", CommandChannel::Creation},
    {FID_CloudCreateBuffer, "FID_CloudCreateBuffer", CommandChannel::Creation},
    {FID_CloudCreateInputLayout, "FID_CloudCreateInputLayout", CommandChannel::Creation},
    {FID_CloudSubresourceData, "FID_CloudSubresourceData", CommandChannel::InitialData},
    {FID_CloudCreateTexture1D, "FID_CloudCreateTexture1D", CommandChannel::Creation},
    {FID_CloudCreateTexture2D, "FID_CloudCreateTexture2D", CommandChannel::Creation},
    {FID_CloudCreateTexture3D, "FID_CloudCreateTexture3D", CommandChannel::Creation},
    {FID_CloudCreateShaderResourceView, "FID_CloudCreateShaderResourceView", CommandChannel::Creation},
    {FID_CloudCreateUnorderedAccessView, "FID_CloudCreateUnorderedAccessView", CommandChannel::Creation},
    {FID_CloudCreateDepthStencilView, "FID_CloudCreateDepthStencilView", CommandChannel::Creation},
    {FID_CloudCreateRenderTargetView, "FID_CloudCreateRenderTargetView", CommandChannel::Creation},
    {FID_CloudCreateClassLinkage, "FID_CloudCreateClassLinkage", CommandChannel::Creation},
    {FID_CloudCreateBlendState, "FID_CloudCreateBlendState", CommandChannel::Creation},
    {FID_CloudCreateDepthStencilState, "FID_CloudCreateDepthStencilState", CommandChannel::Creation},
    {FID_CloudCreateRasterizerState, "FID_CloudCreateRasterizerState", CommandChannel::Creation},
    {FID_CloudCreateSamplerState, "FID_CloudCreateSamplerState", CommandChannel::Creation},
    {FID_CloudCreateQuery, "FID_CloudCreateQuery", CommandChannel::Creation},
    {FID_CloudSwapChainBuffersCreated, "FID_CloudSwapChainBuffersCreated", CommandChannel::Creation},
    {FID_CloudClearRenderTargetView, "FID_CloudClearRenderTargetView", CommandChannel::Context},
    {FID_CloudClearDepthStencilView, "FID_CloudClearDepthStencilView", CommandChannel::Context},
    {FID_CloudClearUnorderedAccessView, "FID_CloudClearUnorderedAccessView", CommandChannel::Context},
    {FID_CloudGenerateMips, "FID_CloudGenerateMips", CommandChannel::Context},
    {FID_CloudResolveSubresource, "FID_CloudResolveSubresource", CommandChannel::Context},
    {FID_CloudSimpleFunction, "FID_CloudSimpleFunction", CommandChannel::Context},
    {FID_CloudContextDraw, "FID_CloudContextDraw", CommandChannel::Context},
    {FID_CloudContextDispatch, "FID_CloudContextDispatch", CommandChannel::Context},
    {FID_CloudPresent, "FID_CloudPresent", CommandChannel::Context},
    {FID_CloudCursorUpdate, "FID_CloudCursorUpdate", CommandChannel::Context},
    {FID_CloudUpdateSubresource, "FID_CloudUpdateSubresource", CommandChannel::Context},
    {FID_CloudCopySubresourceRegion, "FID_CloudCopySubresourceRegion", CommandChannel::Context},
    {FID_CloudCopyResource, "FID_CloudCopyResource", CommandChannel::Context},
    {FID_CloudCopyStructureCount, "FID_CloudCopyStructureCount", CommandChannel::Context},
    {FID_CloudDeviceContextMap, "FID_CloudDeviceContextMap", CommandChannel::Context},
    {FID_CloudDeviceContextUnmap, "FID_CloudDeviceContextUnmap", CommandChannel::Context},
    {FID_CloudRelease, "FID_CloudRelease", CommandChannel::Release},
    {FID_CloudDeviceContextBegin, "FID_CloudDeviceContextBegin", CommandChannel::Context},
    {FID_CloudDeviceContextEnd, "FID_CloudDeviceContextEnd", CommandChannel::Context},
    {FID_CloudDeviceContextGetData, "FID_CloudDeviceContextGetData", CommandChannel::Context},
    {FID_CloudQueryRelease, "FID_CloudQueryRelease", CommandChannel::Context},
    {FID_CloudControlClientDeviceSetting, "FID_CloudControlClientDeviceSetting", std::nullopt},
    {FID_CloudContextIASetIndexBuffer, "FID_CloudContextIASetIndexBuffer", CommandChannel::Context},
    {FID_CloudContextIASetInputLayout, "FID_CloudContextIASetInputLayout", CommandChannel::Context},
    {FID_CloudContextIASetPrimitiveTopology, "FID_CloudContextIASetPrimitiveTopology", CommandChannel::Context},
    {FID_CloudContextIASetVertexBuffers, "FID_CloudContextIASetVertexBuffers", CommandChannel::Context},
    {FID_CloudContextSetShaderConstants, "FID_CloudContextSetShaderConstants", CommandChannel::Context},
    {FID_CloudContextSetSamplers, "FID_CloudContextSetSamplers", CommandChannel::Context},
    {FID_CloudContextSetShaderResources, "FID_CloudContextSetShaderResources", CommandChannel::Context},
    {FID_CloudContextSetShaderResourcesMask, "FID_CloudContextSetShaderResourcesMask", CommandChannel::Context},
    {FID_CloudContextSetShader, "FID_CloudContextSetShader", CommandChannel::Context},
    {FID_CloudContextCSSetUnorderedAccessViews, "FID_CloudContextCSSetUnorderedAccessViews", CommandChannel::Context},
    {FID_CloudContextSOSetTargets, "FID_CloudContextSOSetTargets", CommandChannel::Context},
    {FID_CloudContextRSSetScissorRects, "FID_CloudContextRSSetScissorRects", CommandChannel::Context},
    {FID_CloudContextRSSetState, "FID_CloudContextRSSetState", CommandChannel::Context},
    {FID_CloudContextRSSetViewports, "FID_CloudContextRSSetViewports", CommandChannel::Context},
    {FID_CloudContextOMSetBlendState, "FID_CloudContextOMSetBlendState", CommandChannel::Context},
    {FID_CloudContextOMSetDepthStencilState, "FID_CloudContextOMSetDepthStencilState", CommandChannel::Context},
    {FID_CloudContextOMSetRenderTargets, "FID_CloudContextOMSetRenderTargets", CommandChannel::Context},
    {FID_CloudContextOMSetRenderTargetsAndUnorderedAccessViews,
     "FID_CloudContextOMSetRenderTargetsAndUnorderedAccessViews", CommandChannel::Context},
    {FID_CloudGpuUpdate, "FID_CloudGpuUpdate", CommandChannel::Reply},
    {FID_CloudValidateResource, "FID_CloudValidateResource", CommandChannel::Context},
    {FID_CloudClientLogin, "FID_CloudClientLogin", CommandChannel::Session},
    {FID_CloudMeasure, nullptr, CommandChannel::Session},
    {FID_CloudFileCache, "FID_CloudFileCache", std::nullopt},
};
static_assert(std::size(CommandFidTable) == CommandFidLimit - 1);

// The table row of fid, or null for 0 and the undefined identifiers.
constexpr const CommandFidInfo* FindCommandFid(uint32_t fid)
{
    return fid >= 1 && fid < CommandFidLimit ? &CommandFidTable[fid - 1] : nullptr;
}

// The constant name of fid, or "<INVALID>" where there is none.
constexpr const char* CommandFidName(uint32_t fid)
{
    const CommandFidInfo* info = FindCommandFid(fid);
    return info && info->name ? info->name : "<INVALID>";
}

}  // namespace tevra
