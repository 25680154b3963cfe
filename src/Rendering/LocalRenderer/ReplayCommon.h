#pragma once
// What the command handlers share: reading a record and the arrays behind it out of a command, the handlers of each
// topic for the table, the level geometry of textures and the copies that keep format-cast views in step.

#include "Rendering/CommandBuffer/BlockReader.h"
#include "Rendering/CommandBuffer/CloudClientCommandBuffer.h"
#include "Rendering/CommandBuffer/StreamRecords.h"
#include "Rendering/CommandBuffer/TexturePitch.h"
#include "Rendering/LocalRenderer/LocalRenderContext.h"

#include <cstring>
#include <span>
#include <vector>

namespace tevra::replay {

// A record's fixed part; false when the command is shorter.
template <typename Record>
bool ReadRecord(const CommandView& command, Record& record)
{
    return command.Read(record);
}

// count values of type T at byte offset of the command; false when they do not lie inside it.
template <typename T>
bool ReadArray(const CommandView& command, uint64_t offset, uint32_t count, T* out)
{
    uint64_t bytes = uint64_t(count) * sizeof(T);
    if (offset > command.bytes.size() || bytes > command.bytes.size() - offset) return false;
    if (bytes) std::memcpy(out, command.bytes.data() + offset, static_cast<size_t>(bytes));
    return true;
}

// The level of a texture that a subresource names.
struct LevelGeometry {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t format = 0;
    TexturePitch pitch;  // the game's layout: rows rounded up to 128 bytes

    // Bytes of the level in the game's layout, every depth slice included.
    uint64_t GameBytes() const { return pitch.depthPitch * depth; }
};

// The level that subresource names in a 2D or 3D texture; false for another resource or an unknown subresource.
bool GetLevelGeometry(ID3D11Resource* resource, uint32_t subresource, LevelGeometry& out);

// Copies rows between two layouts of the same level, never past either side: rowBytes bytes of each of rows rows
// in each of depth slices.
void CopyLevelRows(std::byte* destination, uint64_t destinationSize, uint64_t destinationRowPitch,
                   uint64_t destinationSlicePitch, const std::byte* source, uint64_t sourceSize,
                   uint64_t sourceRowPitch, uint64_t sourceSlicePitch, uint64_t rowBytes, uint64_t rows,
                   uint64_t depth);

// Number of levels of a full chain for these sizes, when the description asks for 0.
uint32_t FullMipChain(uint32_t width, uint32_t height = 1, uint32_t depth = 1);

// Format-cast copies of bound render-target views.
// Copies every bound cast view's copy into its resource (before a present, ClearState or a read of the resource),
// or only those whose resource is the given one.
void CopyBackBoundCasts(LocalRenderContext& context, ID3D11Resource* onlyResource = nullptr);
// After something wrote the resource directly: refreshes the copies of bound cast views on it.
void CopyInBoundCasts(LocalRenderContext& context, ID3D11Resource* resource);
// Binds render targets as FIDs 66 and 67 do, copying back the views that leave before copying in those that come.
void BindRenderTargets(LocalRenderContext& context, uint32_t count, const Handle* handles);

// Sends a reply envelope (fields after the header) with payload bytes from fill, which writes at most reserve bytes
// and returns how many it wrote; the command is shrunk to that and, unless more replies follow, the buffer flushed at
// once: the game is blocked until the reply arrives.
template <typename Fill>
void SendReply(CloudClientCommandBuffer& buffer, ReplyEnvelope envelope, uint64_t reserve, Fill&& fill,
               bool flush = true)
{
    uint64_t size = sizeof(ReplyEnvelope) + reserve;
    if (size > MaxCommandSize) {
        reserve = 0;
        size = sizeof(ReplyEnvelope);
        envelope.updatedUnits = 0;
    }
    uint32_t* command = buffer.BeginCommand(ReplyEnvelope::fid, static_cast<uint32_t>(ReplyEnvelope::channel),
                                            static_cast<size_t>(size));
    auto* bytes = reinterpret_cast<std::byte*>(command);
    std::span<std::byte> payload(bytes + sizeof(ReplyEnvelope), static_cast<size_t>(reserve));
    uint64_t written = reserve ? fill(envelope, payload) : 0;
    std::memcpy(bytes + sizeof(CommandHeader), reinterpret_cast<const std::byte*>(&envelope) + sizeof(CommandHeader),
                sizeof(ReplyEnvelope) - sizeof(CommandHeader));
    if (written < reserve) buffer.ShrinkCommand(command, PaddedCommandSize(uint32_t(sizeof(ReplyEnvelope) + written)));
    buffer.EndCommand(command);
    if (flush) buffer.FlushOpenBlock(false);
}

// Handlers by topic.
bool InvalidCommand(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool Nothing(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);

bool CreateDevice(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateSwapChain(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateDeviceAndSwapChain(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
template <CommandFid Fid>
bool CreateShader(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateBuffer(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateInputLayout(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool StoreSubresourceData(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateTexture1D(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateTexture2D(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateTexture3D(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateShaderResourceView(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateUnorderedAccessView(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateDepthStencilView(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateRenderTargetView(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateClassLinkage(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateBlendState(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateDepthStencilState(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateRasterizerState(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateSamplerState(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CreateQuery(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SwapChainBuffersCreated(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);

bool ClearRenderTargetView(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool ClearDepthStencilView(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool ClearUnorderedAccessView(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool GenerateMips(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool ResolveSubresource(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SimpleFunctionCall(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool Draw(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool Dispatch(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CopySubresourceRegion(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CopyResource(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool CopyStructureCount(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);

bool UpdateSubresource(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool Unmap(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool Release(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool QueryRelease(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool ClientLogin(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool FrameMarker(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);

bool SetIndexBuffer(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetInputLayout(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetPrimitiveTopology(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetVertexBuffers(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetShaderConstants(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetSamplers(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetShaderResources(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetShaderResourcesMask(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetShader(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetUnorderedAccessViews(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetStreamOutputTargets(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetScissorRects(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetRasterizerState(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetViewports(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetBlendState(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetDepthStencilState(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetRenderTargets(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool SetRenderTargetsAndUnorderedAccessViews(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);

bool Present(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool MapForReading(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool QueryBegin(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool QueryEnd(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);
bool QueryGetData(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&);

}  // namespace tevra::replay
