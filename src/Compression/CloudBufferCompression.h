#pragma once
// The delta coder of buffer contents. Each side of a transfer keeps a shadow copy of what the other side holds; an
// update is compared with it and only the changed 4- or 16-byte units travel, with a list (or a run-length stream)
// of where they go. One object belongs to one buffer and is used by one thread at a time.
//
// Sending one update: Initialize(shadow size); reserve MaxEncodedSize(size) bytes behind the record; c = Compress;
// when c is 0 send nothing (or, where the caller always sends, a payload of GetCompressedSize() = 0 bytes);
// otherwise record Mode() and c, shrink the record to GetCompressedSize() and WriteCompressed into it.
// Receiving: Initialize(size), then Decompress with the payload as received.

#include "Compression/AlignedBuffer.h"
#include "Compression/CloudBufferCompressionMode.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tevra {

class CloudBufferCompression {
public:
    // New, idle (after a write or an update that changed nothing), ready (after Initialize), encoded (between
    // Compress and WriteCompressed).
    enum class State : uint32_t { New = 0, Idle = 1, Ready = 2, Encoded = 3 };

    static constexpr uint32_t NoMode = 0xFFFFFFFF;
    static constexpr int32_t AutomaticMode = -1;

    // The D3D11_MAP values that BeginMap tells apart.
    static constexpr uint32_t MapRead = 1;
    static constexpr uint32_t MapWriteDiscard = 4;

    // Frees a write-watched region that the owner attached (the owner made it; this object only keeps it).
    using WatchRegionRelease = void (*)(void* region);

    // Room that every encoding of an update of size bytes fits in, raw and worst-case run streams included.
    static constexpr uint64_t MaxEncodedSize(uint32_t size) { return uint64_t(size) + size / 8 + 32; }

    CloudBufferCompression() = default;
    ~CloudBufferCompression() { Release(); }
    CloudBufferCompression(const CloudBufferCompression&) = delete;
    CloudBufferCompression& operator=(const CloudBufferCompression&) = delete;

    // Prepares one update: creates the shadow on the first call (later calls must give the same size).
    bool Initialize(uint32_t size);

    // Whole-shadow contents: a copy of data, or zeros. Both make the shadow valid.
    bool SetData(const void* data, uint32_t size);
    bool Clear(uint32_t size);

    // Copies size bytes of src's shadow to dstOffset of this one; an invalid shadow is zeroed around them first.
    bool CopyRegion(uint32_t dstOffset, const CloudBufferCompression& src, uint32_t srcOffset, uint32_t size);

    // Compares the update (size bytes of data, for shadow offset) with the shadow and chooses the mode; out must
    // hold MaxEncodedSize(size) bytes. Returns the count to record beside the payload, 0 when nothing changed.
    uint32_t Compress(uint32_t offset, const void* data, uint32_t size, std::span<std::byte> out);

    // Encoded size of the last update, by its mode.
    uint32_t GetCompressedSize() const;

    // Completes the encoding in out (GetCompressedSize() bytes) and brings the shadow up to date. offset, data and
    // size are those given to Compress.
    bool WriteCompressed(uint32_t offset, const void* data, uint32_t size, std::span<std::byte> out);

    // The memory the game writes into for a map: the shadow itself for reading or without delta coding, else the map
    // copy, filled from the shadow unless the map discards.
    void* BeginMap(uint32_t mapType);

    // Applies a received update (mode and count as the record carries them, the payload as received) at offset;
    // returns the shadow at offset, or null when the update was refused (reported, the shadow untouched).
    uint8_t* Decompress(uint32_t mode, uint32_t offset, uint32_t count, std::span<const std::byte> encoded);

    // Frees the shadow, the map copy and the watched region; the object is new again.
    void Release();

    // -1 automatic, 0 delta coding off, a higher mode raises the automatic choice. Initialize and every
    // WriteCompressed return it to automatic.
    void SetRequestedMode(int32_t mode) { requestedMode = mode; }
    void AttachWatchRegion(void* region, WatchRegionRelease release);

    CloudBufferCompressionMode Mode() const { return static_cast<CloudBufferCompressionMode>(mode); }
    int32_t RequestedMode() const { return requestedMode; }
    uint32_t Size() const { return size; }
    State CurrentState() const { return state; }
    bool HasShadow() const { return static_cast<bool>(shadow); }
    bool IsValid() const { return valid; }
    uint8_t* Shadow() const { return shadow.Data(); }
    // What the last BeginMap handed out for writing: the map copy, or the shadow itself without delta coding.
    uint8_t* MappedForWriting() const { return requestedMode == 0 ? shadow.Data() : mapCopy.Data(); }
    void* WatchRegion() const { return watchRegion; }

private:
    uint32_t NothingToSend();
    void ZeroOutside(uint32_t offset, uint32_t length);
    uint64_t EncodedSize() const;

    uint32_t mode = NoMode;
    int32_t requestedMode = AutomaticMode;
    AlignedBuffer shadow;
    AlignedBuffer mapCopy;  // kept between maps, so a map allocates only the first time
    bool mapCopyOutstanding = false;
    void* watchRegion = nullptr;
    WatchRegionRelease releaseWatchRegion = nullptr;
    uint32_t size = 0;
    uint32_t count = 0;
    State state = State::New;
    bool valid = false;
    uint32_t tailLength = 0;
    // The update that Compress encoded, which WriteCompressed must be given again.
    uint32_t encodedOffset = 0;
    uint32_t encodedSize = 0;
};

}  // namespace tevra
