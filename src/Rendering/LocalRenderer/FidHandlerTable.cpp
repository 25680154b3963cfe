#include "Rendering/LocalRenderer/ReplayCommon.h"

namespace tevra {

using namespace replay;

namespace {

// Identifiers without a handler of their own (0, 49, the reply identifier 68 and everything from 73 on) are refused
// like the commands that local mode cannot replay.
constexpr std::array<CommandHandler, 128> MakeTable()
{
    std::array<CommandHandler, 128> table = {};
    for (CommandHandler& handler : table) handler = InvalidCommand;
    table[FID_CloudCreateDevice] = CreateDevice;
    table[FID_CloudCreateSwapChain] = CreateSwapChain;
    table[FID_CloudCreateDeviceAndSwapChain] = CreateDeviceAndSwapChain;
    table[FID_CloudCreateVertexShader] = CreateShader<FID_CloudCreateVertexShader>;
    table[FID_CloudCreateGeometryShader] = CreateShader<FID_CloudCreateGeometryShader>;
    table[FID_CloudCreateComputeShader] = CreateShader<FID_CloudCreateComputeShader>;
    table[FID_CloudCreatePixelShader] = CreateShader<FID_CloudCreatePixelShader>;
    table[FID_CloudCreateHullShader] = CreateShader<FID_CloudCreateHullShader>;
    table[FID_CloudCreateDomainShader] = CreateShader<FID_CloudCreateDomainShader>;
    table[FID_CloudCreateBuffer] = CreateBuffer;
    table[FID_CloudCreateInputLayout] = CreateInputLayout;
    table[FID_CloudSubresourceData] = StoreSubresourceData;
    table[FID_CloudCreateTexture1D] = CreateTexture1D;
    table[FID_CloudCreateTexture2D] = CreateTexture2D;
    table[FID_CloudCreateTexture3D] = CreateTexture3D;
    table[FID_CloudCreateShaderResourceView] = CreateShaderResourceView;
    table[FID_CloudCreateUnorderedAccessView] = CreateUnorderedAccessView;
    table[FID_CloudCreateDepthStencilView] = CreateDepthStencilView;
    table[FID_CloudCreateRenderTargetView] = CreateRenderTargetView;
    table[FID_CloudCreateClassLinkage] = CreateClassLinkage;
    table[FID_CloudCreateBlendState] = CreateBlendState;
    table[FID_CloudCreateDepthStencilState] = CreateDepthStencilState;
    table[FID_CloudCreateRasterizerState] = CreateRasterizerState;
    table[FID_CloudCreateSamplerState] = CreateSamplerState;
    table[FID_CloudCreateQuery] = CreateQuery;
    table[FID_CloudSwapChainBuffersCreated] = SwapChainBuffersCreated;
    table[FID_CloudClearRenderTargetView] = ClearRenderTargetView;
    table[FID_CloudClearDepthStencilView] = ClearDepthStencilView;
    table[FID_CloudClearUnorderedAccessView] = ClearUnorderedAccessView;
    table[FID_CloudGenerateMips] = GenerateMips;
    table[FID_CloudResolveSubresource] = ResolveSubresource;
    table[FID_CloudSimpleFunction] = SimpleFunctionCall;
    table[FID_CloudContextDraw] = Draw;
    table[FID_CloudContextDispatch] = Dispatch;
    table[FID_CloudPresent] = Present;
    table[FID_CloudCursorUpdate] = Nothing;
    table[FID_CloudUpdateSubresource] = UpdateSubresource;
    table[FID_CloudCopySubresourceRegion] = CopySubresourceRegion;
    table[FID_CloudCopyResource] = CopyResource;
    table[FID_CloudCopyStructureCount] = CopyStructureCount;
    table[FID_CloudDeviceContextMap] = MapForReading;
    table[FID_CloudDeviceContextUnmap] = Unmap;
    table[FID_CloudRelease] = Release;
    table[FID_CloudDeviceContextBegin] = QueryBegin;
    table[FID_CloudDeviceContextEnd] = QueryEnd;
    table[FID_CloudDeviceContextGetData] = QueryGetData;
    table[FID_CloudQueryRelease] = QueryRelease;
    table[FID_CloudContextIASetIndexBuffer] = SetIndexBuffer;
    table[FID_CloudContextIASetInputLayout] = SetInputLayout;
    table[FID_CloudContextIASetPrimitiveTopology] = SetPrimitiveTopology;
    table[FID_CloudContextIASetVertexBuffers] = SetVertexBuffers;
    table[FID_CloudContextSetShaderConstants] = SetShaderConstants;
    table[FID_CloudContextSetSamplers] = SetSamplers;
    table[FID_CloudContextSetShaderResources] = SetShaderResources;
    table[FID_CloudContextSetShaderResourcesMask] = SetShaderResourcesMask;
    table[FID_CloudContextSetShader] = SetShader;
    table[FID_CloudContextCSSetUnorderedAccessViews] = SetUnorderedAccessViews;
    table[FID_CloudContextSOSetTargets] = SetStreamOutputTargets;
    table[FID_CloudContextRSSetScissorRects] = SetScissorRects;
    table[FID_CloudContextRSSetState] = SetRasterizerState;
    table[FID_CloudContextRSSetViewports] = SetViewports;
    table[FID_CloudContextOMSetBlendState] = SetBlendState;
    table[FID_CloudContextOMSetDepthStencilState] = SetDepthStencilState;
    table[FID_CloudContextOMSetRenderTargets] = SetRenderTargets;
    table[FID_CloudContextOMSetRenderTargetsAndUnorderedAccessViews] = SetRenderTargetsAndUnorderedAccessViews;
    table[FID_CloudClientLogin] = ClientLogin;
    table[FID_CloudMeasure] = FrameMarker;
    // A geometry shader with stream output, the validation, the file cache and identifier 73 are not replayed.
    return table;
}

}  // namespace

const std::array<CommandHandler, 128> FidHandlerTable = MakeTable();

}  // namespace tevra
