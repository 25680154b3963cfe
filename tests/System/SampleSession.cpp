#include "System/SampleSession.h"

#include "Support/Scratch.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace tests::system {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr char GameId[] = "g7";

struct GameTraits {
    const wchar_t* folder;
    const wchar_t* program;
    const wchar_t* overrides;  // the libraries beside the program that stand in for the system's
    std::vector<std::wstring> arguments;
    // Below Documents, where the game saves, and the rule that sends it to the player's tree.
    const wchar_t* saveFolder;
    const wchar_t* saveName;
    const char* rule;
};

const GameTraits& Traits(SampleGame game)
{
    static const GameTraits cubeGarden{L"CubeGardenOnQuorvel",
                                       L"CubeGarden.exe",
                                       L"d3d11,dxgi,xinput1_3",
                                       {L"--size", L"640x360"},
                                       L"My Games\\Cube Garden",
                                       L"garden.sav",
                                       "<Documents>/My Games/Cube Garden/**"};
    static const GameTraits d3d9Game{L"D3D9GameOnQuorvel",
                                     L"D3D9Game.exe",
                                     L"d3d9,d3d11,dxgi",
                                     {},
                                     L"My Games\\Direct3D 9 example",
                                     L"square.sav",
                                     "<Documents>/My Games/Direct3D 9 example/**"};
    return game == SampleGame::CubeGarden ? cubeGarden : d3d9Game;
}

// A path as a JSON string, its backslashes doubled.
std::string JsonPath(const fs::path& path)
{
    std::string text;
    for (char c : path.string()) {
        if (c == '\\') text += '\\';
        text += c;
    }
    return '"' + text + '"';
}

std::string Properties(const SessionSettings& settings)
{
    const bool cloud = settings.rendererPort != 0;
    std::string network = R"("GamePort":)" + std::to_string(settings.gamePort);
    if (settings.launcherPort)
        network += R"(,"LauncherIP":"127.0.0.1","LauncherPort":)" + std::to_string(settings.launcherPort);
    if (cloud) network += R"(,"ServerIP":"127.0.0.1","ServerPort":)" + std::to_string(settings.rendererPort);
    std::string text = R"({"Cloud":{"Mode":")" + std::string(cloud ? "cloud" : "local") + R"(","Local":{"VideoPort":)" +
                       std::to_string(settings.videoPort) + R"(},"Network":{)" + network + R"(},"Session":{"Token":")" +
                       settings.token + R"(","TokenTimeoutSec":0,"LauncherTimeoutSec":60,"UserId":")" +
                       settings.userId + R"(","GameId":")" + GameId +
                       R"("},"Audio":{"Enable":true},"Ostwin":{"AppDataPath":)" +
                       JsonPath(settings.playerFolder / "AppData" / "") + R"(,"XInput":)" +
                       JsonPath(GameFolder(settings.game) / "Quorvel.dll") +
                       R"(},"FileHook":{"CloudFilteredPaths":[")" + Traits(settings.game).rule + R"("]})";
    if (!settings.recording.empty()) text += R"(,"CommandRecording":{"Filename":)" + JsonPath(settings.recording) + "}";
    return text + "}}";
}

fs::path Documents()
{
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) return {};
    fs::path documents = path;
    CoTaskMemFree(path);
    return documents;
}

}  // namespace

fs::path GameFolder(SampleGame game)
{
    return BinDir().parent_path() / "examples" / Traits(game).folder;
}

SampleSession::SampleSession(SessionSettings chosen) : settings(std::move(chosen))
{
    // Whoever starts the game prepares the player's tree; the library makes only what lies inside it.
    fs::create_directories(Tree() / "Temp");
    fs::create_directories(Tree() / "Cloud");
    // A save left where the game writes, by a run without the library, would hide one that escapes the tree.
    std::error_code ignored;
    fs::remove(Save().asWritten, ignored);
    const fs::path properties = settings.playerFolder / "CloudProperties.json";
    WriteText(properties, Properties(settings));

    const GameTraits& traits = Traits(settings.game);
    ChildOptions options;
    options.program = GameFolder(settings.game) / traits.program;
    options.arguments = traits.arguments;
    options.workingDirectory = settings.folder;
    PreferNativeLibraries(traits.program, traits.overrides);
    options.environment[L"TEVRA_CONFIG"] = properties.wstring();
    options.timeout = 40s;
    options.onStarted = [this](DWORD id) { processId.store(id); };
    game = std::make_unique<LiveChild>(options);
}

SampleSession::~SampleSession()
{
    stopping.store(true);
    if (videoReader.joinable()) videoReader.join();
    if (audioReader.joinable()) audioReader.join();
    // A test that stopped early leaves its game running: it goes now, and what it said comes with the failure.
    Kill();
    const ChildResult& result = game->Wait();
    if (testing::Test::HasFailure())
        std::printf("%s (process %lu) said:\n%s\n", settings.userId.c_str(), processId.load(),
                    result.debugOutput.c_str());
}

bool SampleSession::JoinVideo(std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!video.Connect(settings.videoPort)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    if (!video.SendToken(settings.token)) return false;
    videoReader = std::thread([this] { ReadVideo(); });
    std::unique_lock hold(mutex);
    return changed.wait_until(hold, deadline, [this] { return frames > 0; });
}

bool SampleSession::JoinGamePort(std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!gamePort.Connect(settings.gamePort)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    if (!gamePort.SendToken(settings.token)) return false;
    audioReader = std::thread([this] { ReadGamePort(); });
    std::unique_lock hold(mutex);
    return changed.wait_until(hold, deadline, [this] { return audioRecords > 0; });
}

void SampleSession::ReadVideo()
{
    while (!stopping.load()) {
        bool timedOut = false;
        peers::VideoMessage message = video.Receive(200ms, &timedOut);
        if (!message) {
            if (timedOut) continue;
            break;
        }
        if (message.type == peers::VideoPing) {
            video.Send(peers::VideoPong, message.payload);
        } else if (message.type == peers::VideoFrame) {
            video.SendAcknowledge(static_cast<uint32_t>(message.payload.size()));
            std::lock_guard hold(mutex);
            latestFrame = std::move(message.payload);
            ++frames;
            changed.notify_all();
        }
    }
}

void SampleSession::ReadGamePort()
{
    while (!stopping.load() && !leaving.load()) {
        auto record = gamePort.ReceiveRecord(200ms);
        if (!record || record->type != peers::AudioRecord) continue;
        std::lock_guard hold(mutex);
        ogg.insert(ogg.end(), record->body.begin(), record->body.end());
        ++audioRecords;
        changed.notify_all();
    }
}

bool SampleSession::Key(uint32_t virtualKey, bool down)
{
    return gamePort.SendRecord(
        peers::InputEvent, peers::InputRecord(down ? peers::KeyDownInput : peers::KeyUpInput, virtualKey, 0.0f, 0.0f));
}

bool SampleSession::Tap(uint32_t virtualKey)
{
    return Key(virtualKey, true) && Key(virtualKey, false);
}

bool SampleSession::Pad(uint16_t buttons, int16_t thumbX, int16_t thumbY)
{
    return gamePort.SendRecord(peers::InputEvent, peers::GamepadRecord(buttons, thumbX, thumbY));
}

std::optional<std::vector<uint8_t>> SampleSession::NextFrame(std::chrono::milliseconds limit)
{
    std::unique_lock hold(mutex);
    const size_t seen = frames;
    if (!changed.wait_for(hold, limit, [&] { return frames > seen; })) return std::nullopt;
    return latestFrame;
}

size_t SampleSession::FramesReceived()
{
    std::lock_guard hold(mutex);
    return frames;
}

std::vector<uint8_t> SampleSession::Audio()
{
    std::lock_guard hold(mutex);
    return ogg;
}

void SampleSession::LeaveGamePort()
{
    leaving.store(true);
    if (audioReader.joinable()) audioReader.join();
    gamePort.Close();
}

bool SampleSession::Kill()
{
    // Once the child has ended its id may belong to another process.
    if (game->Ended()) return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId.load());
    if (!process) return false;
    const bool killed = TerminateProcess(process, 0xDEAD) != 0;
    CloseHandle(process);
    return killed;
}

fs::path SampleSession::Tree() const
{
    return settings.playerFolder / "AppData" / "UserFiles" / settings.userId / GameId;
}

SaveLocation SampleSession::Save() const
{
    const GameTraits& traits = Traits(settings.game);
    // The rule's folder is named by the hash of the rule's text; the test finds it by the list the library writes.
    SaveLocation location;
    location.asWritten = Documents() / traits.saveFolder / traits.saveName;
    const std::string list = ReadText(Tree() / "Cloud" / "hashes.txt");
    const size_t arrow = list.find(" => ");
    if (arrow != std::string::npos) location.inTree = Tree() / "Cloud" / list.substr(0, arrow) / traits.saveName;
    return location;
}

uintmax_t SampleSession::PerformanceLogSize() const
{
    std::error_code error;
    const uintmax_t size =
        fs::file_size(settings.folder / (std::to_string(processId.load()) + "_CPUServerPerfLog.txt"), error);
    return error ? 0 : size;
}

bool SampleSession::HasDump() const
{
    const std::string suffix = "_" + std::to_string(processId.load()) + ".mdmp";
    for (const fs::path& folder : {settings.folder, GameFolder(settings.game)}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        }
    }
    return false;
}

}  // namespace tests::system
