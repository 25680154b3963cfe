// Feeds arbitrary updates to the decoders (the stateless buffer decoder, a shadow's Decompress and the BC3 decoder),
// which must refuse malformed input without touching memory outside what each was given; and encodes the input as
// an update of its own first half, which must fit the callers' reservation exactly and decode to the same bytes.

#include "Compression/BufferUpdateDecoder.h"
#include "Compression/CloudBufferCompression.h"
#include "Compression/CompressionFault.h"
#include "Compression/DecompressBC3.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tevra {

// Reports are expected here; the program goes on.
void DefaultCompressionFaultHandler(const wchar_t*, int) {}

}  // namespace tevra

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tevra;
    struct {
        uint8_t mode;
        uint8_t flags;
        uint16_t destinationSize;
        uint32_t count;
        uint16_t offset;
        int8_t width, height;
    } head;
    if (size < sizeof(head)) return 0;
    std::memcpy(&head, data, sizeof(head));
    // The payload is copied so that reading past its end is caught exactly.
    std::vector<std::byte> payload(size - sizeof(head));
    if (!payload.empty()) std::memcpy(payload.data(), data + sizeof(head), payload.size());
    const uint32_t mode = head.mode % 8u;

    std::vector<uint8_t> destination(head.destinationSize);
    uint32_t first = 0, end = 0;
    DecodeBufferUpdate(mode, head.count, payload, destination, &first, &end);

    CloudBufferCompression shadow;
    if (shadow.Initialize(head.destinationSize ? head.destinationSize : 1)) {
        if (head.flags & 1) shadow.Clear(shadow.Size());
        shadow.Decompress(mode, head.offset, head.count, payload);
    }

    std::vector<uint32_t> pixels(size_t(head.destinationSize) / 4);
    DecompressBC3(pixels, head.width, head.height, head.width + (head.flags >> 4), payload);

    const uint32_t half = static_cast<uint32_t>(payload.size() / 2);
    if (half == 0) return 0;
    const auto* base = reinterpret_cast<const uint8_t*>(payload.data());
    const uint32_t offset = head.offset % half;
    const uint32_t length = half - offset;
    CloudBufferCompression game, renderer;
    for (CloudBufferCompression* side : {&game, &renderer}) {
        side->Initialize(half);
        side->SetData(base, half);
    }
    game.Initialize(half);
    game.SetRequestedMode(static_cast<int32_t>(head.mode % 7) - 1);
    std::vector<std::byte> out(CloudBufferCompression::MaxEncodedSize(length));
    const uint8_t* update = base + half + offset;
    const uint32_t count = game.Compress(offset, update, length, out);
    const auto sentMode = static_cast<uint32_t>(game.Mode());
    const uint32_t encoded = game.GetCompressedSize();
    if (count) {
        out.resize(encoded);
        if (!game.WriteCompressed(offset, update, length, out)) __builtin_trap();
        renderer.Initialize(half);
        if (!renderer.Decompress(sentMode, offset, count, out)) __builtin_trap();
    }
    if (std::memcmp(game.Shadow() + offset, update, length) != 0) __builtin_trap();
    if (std::memcmp(renderer.Shadow(), game.Shadow(), half) != 0) __builtin_trap();
    return 0;
}
