#pragma once
// Runs the stand-in Direct3D 11 game against a scripted renderer: the game's session goes to the renderer on
// loopback, and the game is let go once the renderer holds the blocks that the test needs.

#include "Peers/ScriptedRenderer.h"
#include "Support/ChildProcess.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tests::d3d11 {

// The game's blocks, in order, with each command's block index.
struct Found {
    size_t block;
    peers::Command command;
};

struct GameRun {
    ChildResult result;
    std::vector<peers::Block> blocks;
    std::map<std::string, std::string> answers;  // the game's "key: value" lines

    std::vector<Found> CommandsOf(uint32_t fid) const;
};

// What the renderer does once the session is up, before it waits for the presents.
using RendererScript = std::function<void(peers::ScriptedRenderer&)>;

// Runs SCENARIO with extra properties; the renderer answers the session with a handshake announcing hashes, runs
// script, and lets the game end once it has received presents present commands.
// onOutput is told each debug string of the game as it arrives.
GameRun RunGame(const std::wstring& scenario, size_t presents, const std::map<std::string, std::string>& extra = {},
                const std::vector<uint64_t>& hashes = {}, const RendererScript& script = {},
                const std::function<void(const std::string&)>& onOutput = {});

// Waits until the renderer has received count commands of fid; false when they did not come in time.
bool WaitForCommands(peers::ScriptedRenderer& renderer, uint32_t fid, size_t count);

}  // namespace tests::d3d11
