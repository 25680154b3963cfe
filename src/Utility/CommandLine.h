#pragma once
// Options for the library on the game's own command line, each one argument that begins with "-": a record for the
// performance log and the player connections, and properties set from the options.

#include <cstdint>
#include <span>

namespace tevra {

struct CommandLineOptions {
    uint16_t port = 5000;
    char localIP[16] = "0.0.0.0";
    uint16_t videoPort = 60000;
    uint16_t commandPort = 30000;
    char appDataPath[260] = "";
    char serverIP[16] = "127.0.0.1";
    uint32_t gpu = 0;
    char playbackFile[64] = "";
    bool loop = false;
    bool useCache = false;
    uint32_t num = 1;
    uint32_t time = 0x40000000;
    uint32_t delay = 1;
    uint32_t maxFps = 30;
    float serverWindowMaxFps = 60.0f;

    bool operator==(const CommandLineOptions&) const = default;
};

// Parses the process's command line again from the start; always true. First stores the defaults of absent keys:
// Cloud.Renderer.GPU 0, Cloud.Performance.MaxFPS 30, Cloud.Performance.ServerWindowMaxFPS 60.0 and an empty
// Cloud.Ostwin.AppDataPath.
bool ParseCommandLine(CommandLineOptions& out);

// The same for an argument list whose first entry is the program.
void ParseCommandLineArguments(std::span<const wchar_t* const> arguments, CommandLineOptions& out);

// True, with cursor moved past name, when cursor's text begins with name, ASCII letters compared without regard to
// case; else false with cursor unchanged.
bool MatchOptionPrefix(const wchar_t*& cursor, const wchar_t* name);

}  // namespace tevra
