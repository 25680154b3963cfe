#pragma once
// The game port's wire records, little-endian. The client sends an 8-byte header (type, of which only the low byte
// counts, and body size) and the body; Quorvel sends a 4-byte header holding size << 8 | type and the body. The
// two directions number their types separately.

#include <cstddef>
#include <cstdint>

namespace tevra {

enum class GamePortRecordType : uint8_t {
    // Client to Quorvel.
    StreamAuth = 0,     // 1 to 65 bytes: the token's characters, optionally followed by zero bytes
    Measure = 1,        // u32, passed on to the renderer by Present
    InputEvent = 2,     // 20 bytes, the input emulation's record
    RawInputEvent = 3,  // 40 bytes, a raw-input packet of a 32-bit client
    // Quorvel to client.
    AudioRecord = 0,             // whole Ogg pages
    CursorPositionRecord = 1,    // CursorPositionBody
    CursorVisibilityRecord = 2,  // u8: 1 shown, 0 hidden
};

struct GamePortIncomingHeader {
    uint32_t type;
    uint32_t size;
};
static_assert(sizeof(GamePortIncomingHeader) == 8);

constexpr uint32_t GamePortMaxIncomingSize = 0x10000;
constexpr size_t StreamAuthMaxSize = 65;
constexpr size_t MeasureSize = 4;
constexpr size_t InputEventSize = 20;
constexpr size_t RawInputEventSize = 40;

// The largest body an outgoing header can announce.
constexpr uint32_t GamePortMaxOutgoingSize = 0xFFFFFF;

constexpr uint32_t OutgoingHeader(GamePortRecordType type, uint32_t size)
{
    return size << 8 | uint32_t(type);
}

struct CursorPositionBody {
    int32_t x;  // in the game window's client coordinates
    int32_t y;
};
static_assert(sizeof(CursorPositionBody) == 8);
static_assert(OutgoingHeader(GamePortRecordType::CursorPositionRecord, sizeof(CursorPositionBody)) == 0x00000801);
static_assert(OutgoingHeader(GamePortRecordType::CursorVisibilityRecord, 1) == 0x00000102);

}  // namespace tevra
