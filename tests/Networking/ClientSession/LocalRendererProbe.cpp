#include "Networking/ClientSession/LocalRendererProbe.h"

#include "Networking/Session/SessionConnection.h"
#include "Support/ChildGame.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace probe {

std::atomic<int> GameFramesEnded{0};

namespace {

using tevra::SessionConnection;

using tests::Print;

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// A block with one command: word0, fid and the record words after the header.
std::vector<uint8_t> OneCommandBlock(uint32_t channel, uint32_t fid, const std::vector<uint32_t>& record)
{
    uint32_t size = 8 + 4 * uint32_t(record.size());
    std::vector<uint8_t> block(32 + size, 0xFF);
    for (int i = 0; i < 8; ++i) PutWord(block, 4 * size_t(i), i == int(channel) ? 0 : 0xFFFFFFFF);
    PutWord(block, 32, (size << 4) | (channel << 2) | 3);
    PutWord(block, 36, fid);
    for (size_t i = 0; i < record.size(); ++i) PutWord(block, 40 + 4 * i, record[i]);
    return block;
}

class ScriptedLocalRenderer : public CloudSessionLayer::EventListener {
public:
    bool OnSession(std::unique_ptr<SessionConnection>& offered) override
    {
        if (session) return false;
        session = std::move(offered);
        std::thread([this] { Run(); }).detach();
        return true;
    }

private:
    bool Send(const std::vector<uint8_t>& block) { return session->Send(block.data(), block.size(), false); }

    void End()
    {
        session.reset();
        Print("renderer ended the session\n");
    }

    void Run()
    {
        std::string script;
        tevra::GetStringProperty(script, "Probe.Local.Script", "prompt");
        int dieAfter = tevra::GetIntProperty("Probe.Local.DieAfterFrames", 1);
        Send(OneCommandBlock(6, 28, {0}));  // the handshake, announcing nothing
        std::vector<uint8_t> block(1 << 20);
        int frameEnds = 0;
        for (;;) {
            uint64_t size = 0;
            bool stillConnected = false, frameEnd = false;
            if (!session->Receive(block.data(), block.size(), &size, true, &stillConnected, &frameEnd, nullptr)) {
                Print("renderer lost the game\n");
                return;
            }
            // Walk the commands by their sizes up to the last one.
            bool map = false;
            int commands = 0;
            uint32_t firstSize = 0;
            for (size_t at = 32; at + 8 <= size; ++commands) {
                uint32_t word0 = Word(block, at), commandSize = (word0 >> 6) * 4;
                if (commands == 0) firstSize = commandSize;
                map |= (Word(block, at + 4) & 0x7F) == 42;
                if (commandSize == 0 || (word0 & 2)) {
                    ++commands;
                    break;
                }
                at += commandSize;
            }
            if (script != "prompt-then-die") {
                Print("renderer block bytes=%llu commands=%d first=%u\n", (unsigned long long)size, commands,
                      firstSize);
            }
            if (map) {
                if (script == "die-on-map") return End();
                Send(OneCommandBlock(3, 68, {0, 5, 0, 0, 4, 4, 99}));
            }
            if (!frameEnd) continue;
            ++frameEnds;
            if ((script == "die-after-frames" || script == "prompt-then-die") && frameEnds == dieAfter) return End();
            if (script == "hold" && frameEnds == 4) {
                // The game has sent its fourth frame and must stay in that frame's credit wait.
                for (int i = 0; i < 30; ++i) {
                    if (GameFramesEnded.load() != 3) break;
                    Sleep(10);
                }
                Print("game held at %d\n", GameFramesEnded.load());
                session->GetConnection()->SendPing();
                script = "prompt";
                continue;
            }
            if (script == "prompt" || script == "prompt-then-die") session->GetConnection()->SendPing();
        }
    }

    std::unique_ptr<SessionConnection> session;
};

}  // namespace

CloudSessionLayer::EventListener* CreateLocalRenderer()
{
    // Lives until the process ends, with its thread.
    static ScriptedLocalRenderer* renderer = new ScriptedLocalRenderer();
    return renderer;
}

}  // namespace probe
