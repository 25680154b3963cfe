#pragma once
// The player's client as the game port sees it, written from the wire format alone: blocking Winsock on IPv4
// loopback, 8-byte headers out, 4-byte headers (size << 8 | type) in. Nothing of the game port's own code is used,
// so that a mistake in a record definition cannot cancel itself out.

#include <winsock2.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace peers {

// The client's record types.
constexpr uint32_t StreamAuth = 0, Measure = 1, InputEvent = 2, RawInputEvent = 3;
// The game's record types.
constexpr uint8_t AudioRecord = 0, CursorPositionRecord = 1, CursorVisibilityRecord = 2;

using Bytes = std::vector<uint8_t>;

// Kinds of input record.
constexpr uint8_t KeyDownInput = 4, KeyUpInput = 5, GamepadInput = 7;

// An input record: kind at byte 0, a 32-bit value at 4, two floats at 8 and 12.
Bytes InputRecord(uint8_t kind, uint32_t value, float x, float y);
// The first pad's state: the kind, then from byte 8 the layout of XINPUT_GAMEPAD (buttons, two triggers, four
// thumb axes).
Bytes GamepadRecord(uint16_t buttons, int16_t thumbX, int16_t thumbY);

class ScriptedPlayer {
public:
    ScriptedPlayer();
    ~ScriptedPlayer();
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    // Connects to 127.0.0.1:port; false when refused.
    bool Connect(uint16_t port);
    void Close();

    // A header and its body. With oneByteAtATime every byte leaves in a send of its own.
    bool SendRecord(uint32_t type, const Bytes& body, bool oneByteAtATime = false);
    bool SendHeader(uint32_t type, uint32_t size);
    bool SendBytes(const Bytes& bytes, bool oneByteAtATime = false);
    bool SendToken(const std::string& token, size_t trailingZeros = 0);
    bool SendMeasure(uint32_t value);

    // Exactly count bytes, or fewer when the stream ends or the time runs out.
    Bytes Receive(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));

    struct Record {
        uint8_t type;
        Bytes body;
    };
    // The next record of the game, or none at the end of the stream or when the time runs out.
    std::optional<Record> ReceiveRecord(std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Everything until the game closes the connection; closed tells whether it did within the limit.
    Bytes ReceiveUntilClosed(bool& closed, std::chrono::milliseconds limit = std::chrono::seconds(15));

private:
    SOCKET socket = INVALID_SOCKET;
};

}  // namespace peers
