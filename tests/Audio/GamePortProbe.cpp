// The library's start-up objects with the game-port server in a DLL of their own. Its connections print what the
// port hands on, and its serving loop stands in for Present: it takes the measure value and answers each one with a
// cursor position record, so that a test sees records go both ways.

#include "Audio/GamePortServer.h"
#include "Quorvel/Startup.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void PrintBytes(const char* what, const std::byte* bytes, size_t length)
{
    std::string line = std::string("probe ") + what;
    char hex[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof(hex), " %02x", unsigned(bytes[i]));
        line += hex;
    }
    line += "\n";
    OutputDebugStringA(line.c_str());
}

}  // namespace

// As the cursor hooks do when the game hides its cursor before a player has come.
extern "C" __declspec(dllexport) void ProbeHideCursor()
{
    tevra::GamePortServer::Instance().SendCursorVisibility(false);
}

extern "C" __declspec(dllexport) void ProbeServeGamePort()
{
    tevra::EnsureDeferredInit();
    tevra::GamePortConnections connections;
    connections.inputEvent = [](const std::byte(&record)[tevra::InputEventSize]) {
        PrintBytes("input", record, sizeof(record));
    };
    connections.rawInputEvent = [](const std::byte(&record)[tevra::RawInputEventSize]) {
        PrintBytes("raw", record, sizeof(record));
    };
    connections.honorRealGamepad = [](bool honor) {
        OutputDebugStringA(honor ? "probe honor real gamepad 1\n" : "probe honor real gamepad 0\n");
    };
    tevra::GamePortServer& server = tevra::GamePortServer::Instance();
    server.Connect(connections);
    OutputDebugStringA("probe ready\n");
    for (;;) {
        Sleep(2);
        if (uint32_t measure = server.TakePendingMeasure()) {
            char line[64];
            std::snprintf(line, sizeof(line), "probe measure %u\n", measure);
            OutputDebugStringA(line);
            server.SendCursorPosition(int32_t(measure), -int32_t(measure));
        }
    }
}
