#pragma once
// One encoded frame on its way from the encoder to the player's connection. The bytes belong to the encoder and stay
// valid only during the hand-over call.

#include <cstdint>

namespace tevra {

struct EncodedFrame {
    // The only codec: a baseline JPEG file.
    static constexpr uint32_t Jpeg = 0;

    uint32_t codec = Jpeg;
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* bytes = nullptr;
    uint32_t byteCount = 0;
};

}  // namespace tevra
