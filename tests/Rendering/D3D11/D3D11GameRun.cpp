#include "Rendering/D3D11/D3D11GameRun.h"

#include "Networking/ClientSession/GameChild.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace tests::d3d11 {

std::vector<Found> GameRun::CommandsOf(uint32_t fid) const
{
    std::vector<Found> found;
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (const peers::Command& command : blocks[i].commands) {
            if (command.fid == fid) found.push_back({i, command});
        }
    }
    return found;
}

namespace {

size_t CountIn(const std::vector<peers::Block>& blocks, uint32_t fid)
{
    size_t count = 0;
    for (const peers::Block& block : blocks) {
        for (const peers::Command& command : block.commands) count += command.fid == fid;
    }
    return count;
}

std::vector<peers::Block> ParseMessages(peers::ScriptedRenderer& renderer)
{
    std::vector<peers::Block> blocks;
    for (const peers::Frame& frame : renderer.Messages()) {
        peers::SessionMessage message = peers::DecodeSessionMessage(frame.payload);
        if (!message.valid) continue;
        peers::Block block = peers::ParseBlock(message.body);
        if (block.valid) blocks.push_back(std::move(block));
    }
    return blocks;
}

}  // namespace

bool WaitForCommands(peers::ScriptedRenderer& renderer, uint32_t fid, size_t count)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CountIn(ParseMessages(renderer), fid) < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

GameRun RunGame(const std::wstring& scenario, size_t presents, const std::map<std::string, std::string>& extra,
                const std::vector<uint64_t>& hashes, const RendererScript& script,
                const std::function<void(const std::string&)>& onOutput)
{
    peers::ScriptedRenderer renderer;
    renderer.SetPromptPings(true);
    ChildOptions options = game::Game(renderer.Port(), {}, extra);
    std::wstring event = L"D3D11GameDone" + std::to_wstring(GetCurrentProcessId()) + scenario;
    options.program = BinDir() / L"D3D11Game.exe";
    options.arguments = {scenario, event};
    options.onDebugOutput = onOutput;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    auto game = game::Start(options);

    GameRun run;
    if (renderer.Accept() && renderer.SendHandshake(hashes)) {
        if (script) script(renderer);
        // The blocks arrive as the game presents; it waits for this event before it ends.
        WaitForCommands(renderer, 36, presents);
    }
    SetEvent(done);
    run.result = game.get();
    CloseHandle(done);
    run.blocks = ParseMessages(renderer);
    EXPECT_GE(CountIn(run.blocks, 36), presents) << run.result.debugOutput;
    std::istringstream lines(run.result.debugOutput);
    for (std::string line; std::getline(lines, line);) {
        size_t colon = line.find(": ");
        if (colon != std::string::npos) run.answers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return run;
}

}  // namespace tests::d3d11
