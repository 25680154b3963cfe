// The demonstration's player: connects to a game running in local mode with its session token, on the game port
// (measure values, for the latency; a script of keys and pad moves; the game's audio) and on the video port (the
// frames), for a few seconds; acknowledges every frame, keeps some of them as JPEG files and the audio as
// audio.ogg, closes the game's window and prints frames a second, bit rate, latency and the length of the audio.
//
//   DemoPlayer --token T --game-port P [--video-port 60000] [--seconds 5] [--out FOLDER] [--window "Cube Garden"]

#include "Peers/OggPages.h"
#include "Peers/ScriptedPlayer.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t FrameData = 0, FrameInfo = 1, ServerPing = 10, PlayerPong = 4, Acknowledge = 16, Token = 17;

struct Options {
    std::string token;
    uint16_t gamePort = 0;
    uint16_t videoPort = 60000;
    double seconds = 5;
    std::filesystem::path out = ".";
    std::wstring window = L"Cube Garden";
};

bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring name = argv[i], value = argv[i + 1];
        if (name == L"--token")
            options.token.assign(value.begin(), value.end());
        else if (name == L"--game-port")
            options.gamePort = static_cast<uint16_t>(std::stoi(value));
        else if (name == L"--video-port")
            options.videoPort = static_cast<uint16_t>(std::stoi(value));
        else if (name == L"--seconds")
            options.seconds = std::stod(value);
        else if (name == L"--out")
            options.out = value;
        else if (name == L"--window")
            options.window = value;
        else
            return false;
    }
    return argc % 2 == 1 && options.token.size() == 64 && options.gamePort != 0;
}

// The video port: 8-byte headers {u32 type; u32 size} both ways.
class VideoConnection {
public:
    ~VideoConnection()
    {
        if (socket != INVALID_SOCKET) closesocket(socket);
    }

    bool Connect(uint16_t port, Clock::time_point deadline)
    {
        // The port opens when the game has made its device; try until then.
        while (Clock::now() < deadline) {
            socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return true;
            closesocket(socket);
            socket = INVALID_SOCKET;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    bool Send(uint32_t type, const void* payload, uint32_t size)
    {
        std::vector<char> message(8 + size);
        std::memcpy(message.data(), &type, 4);
        std::memcpy(message.data() + 4, &size, 4);
        if (size) std::memcpy(message.data() + 8, payload, size);
        return send(socket, message.data(), static_cast<int>(message.size()), 0) == static_cast<int>(message.size());
    }

    // The next message within the time left; false at the end of the stream or of the time.
    bool Receive(uint32_t& type, std::vector<uint8_t>& payload, Clock::time_point deadline)
    {
        uint32_t header[2];
        if (!ReceiveExactly(reinterpret_cast<uint8_t*>(header), 8, deadline)) return false;
        type = header[0];
        payload.resize(header[1]);
        return ReceiveExactly(payload.data(), payload.size(), deadline);
    }

private:
    bool ReceiveExactly(uint8_t* out, size_t length, Clock::time_point deadline)
    {
        while (length > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(socket, &readable);
            timeval wait = {static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
            if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return false;
            const int got =
                recv(socket, reinterpret_cast<char*>(out), static_cast<int>(std::min<size_t>(length, 1 << 20)), 0);
            if (got <= 0) return false;
            out += got;
            length -= static_cast<size_t>(got);
        }
        return true;
    }

    SOCKET socket = INVALID_SOCKET;
};

// The script, in seconds from the first frame: the arrow keys move the centre crate to the right and towards the
// back, Space lights it up, then the pad's stick brings it back to the left with A held.
constexpr uint8_t KeyDown = peers::KeyDownInput, KeyUp = peers::KeyUpInput, Gamepad = peers::GamepadInput;
constexpr uint16_t PadA = 0x1000;

struct Step {
    double at;
    uint8_t kind;
    uint32_t key;      // for the keys
    uint16_t buttons;  // for the pad
    int16_t thumbX, thumbY;
};

constexpr Step Script[] = {
    {0.4, KeyDown, VK_RIGHT, 0, 0, 0}, {1.4, KeyUp, VK_RIGHT, 0, 0, 0},    {1.5, KeyDown, VK_UP, 0, 0, 0},
    {2.0, KeyUp, VK_UP, 0, 0, 0},      {2.1, KeyDown, VK_SPACE, 0, 0, 0},  {2.6, KeyUp, VK_SPACE, 0, 0, 0},
    {2.8, Gamepad, 0, 0, -32767, 0},   {3.4, Gamepad, 0, PadA, -32767, 0}, {4.4, Gamepad, 0, 0, 0, 0},
};

peers::Bytes StepRecord(const Step& step)
{
    if (step.kind != Gamepad) return peers::InputRecord(step.kind, step.key, 0.0f, 0.0f);
    return peers::GamepadRecord(step.buttons, step.thumbX, step.thumbY);
}

// The game's audio records, gathered on a thread of their own while the main thread sends.
class AudioCollector {
public:
    explicit AudioCollector(peers::ScriptedPlayer& gamePort) : gamePort(gamePort) {}
    ~AudioCollector() { Stop(); }

    void Start()
    {
        reader = std::thread([this] {
            while (!stopping.load()) {
                auto record = gamePort.ReceiveRecord(std::chrono::milliseconds(300));
                if (!record || record->type != peers::AudioRecord) continue;
                const std::lock_guard<std::mutex> hold(lock);
                ogg.insert(ogg.end(), record->body.begin(), record->body.end());
            }
        });
    }

    // Everything received so far, once the reader has stopped.
    peers::Bytes Stop()
    {
        stopping.store(true);
        if (reader.joinable()) reader.join();
        const std::lock_guard<std::mutex> hold(lock);
        return ogg;
    }

private:
    peers::ScriptedPlayer& gamePort;
    std::atomic<bool> stopping{false};
    std::thread reader;
    std::mutex lock;
    peers::Bytes ogg;
};

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    try {
        if (!ParseOptions(argc, argv, options)) {
            fputs("usage: DemoPlayer --token T(64) --game-port P [--video-port N] [--seconds S] [--out FOLDER]\n",
                  stderr);
            return 2;
        }
    } catch (...) {
        fputs("DemoPlayer: a number could not be read\n", stderr);
        return 2;
    }
    peers::ScriptedPlayer gamePort;  // also starts Winsock
    const Clock::time_point connectDeadline = Clock::now() + std::chrono::seconds(30);
    VideoConnection video;
    if (!video.Connect(options.videoPort, connectDeadline)) {
        fprintf(stderr, "DemoPlayer: no video port on %u\n", options.videoPort);
        return 1;
    }
    if (!video.Send(Token, options.token.data(), 64)) return 1;
    bool measuring = false;
    while (!measuring && Clock::now() < connectDeadline) {
        measuring = gamePort.Connect(options.gamePort) && gamePort.SendToken(options.token);
        if (!measuring) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!measuring) fprintf(stderr, "DemoPlayer: no game port on %u; latency is not measured\n", options.gamePort);
    AudioCollector audio(gamePort);
    if (measuring) audio.Start();
    size_t nextStep = 0;

    std::filesystem::create_directories(options.out);
    std::map<uint32_t, Clock::time_point> measuresSent;
    std::vector<double> latencies;
    uint32_t nextMeasure = 1;
    Clock::time_point nextMeasureAt = Clock::now();
    Clock::time_point firstFrame{}, lastFrame{};
    uint64_t frames = 0, frameBytes = 0;
    int saved = 0;
    Clock::time_point end = Clock::now() + std::chrono::seconds(30);  // until the first frame
    uint32_t type = 0;
    std::vector<uint8_t> payload;
    while (Clock::now() < end) {
        while (measuring && frames > 0 && nextStep < std::size(Script) &&
               Clock::now() >= firstFrame + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(Script[nextStep].at))) {
            gamePort.SendRecord(peers::InputEvent, StepRecord(Script[nextStep++]));
        }
        if (measuring && Clock::now() >= nextMeasureAt) {
            measuresSent[nextMeasure] = Clock::now();
            gamePort.SendMeasure(nextMeasure++);
            nextMeasureAt += std::chrono::milliseconds(250);
        }
        if (!video.Receive(type, payload, std::min(end, Clock::now() + std::chrono::milliseconds(250)))) {
            if (Clock::now() < end) continue;
            break;
        }
        const Clock::time_point now = Clock::now();
        if (type == ServerPing) {
            video.Send(PlayerPong, payload.data(), static_cast<uint32_t>(payload.size()));
        } else if (type == FrameInfo && payload.size() >= 4) {
            uint32_t measure;
            std::memcpy(&measure, payload.data(), 4);
            auto sent = measuresSent.find(measure);
            if (sent != measuresSent.end()) {
                latencies.push_back(std::chrono::duration<double, std::milli>(now - sent->second).count());
                measuresSent.erase(sent);
            }
        } else if (type == FrameData) {
            const auto size = static_cast<uint32_t>(payload.size());
            video.Send(Acknowledge, &size, 4);
            if (frames == 0) {
                firstFrame = now;
                end = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
            }
            lastFrame = now;
            ++frames;
            frameBytes += size;
            if (frames % 30 == 1 && saved < 10) {
                char name[32];
                snprintf(name, sizeof(name), "frame-%04llu.jpg", static_cast<unsigned long long>(frames));
                std::ofstream(options.out / name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
                ++saved;
            }
        }
    }

    const peers::Bytes ogg = audio.Stop();
    // The game ends as its player closes it.
    if (HWND window = FindWindowW(nullptr, options.window.c_str())) PostMessageW(window, WM_CLOSE, 0, 0);

    const double seconds = std::chrono::duration<double>(lastFrame - firstFrame).count();
    if (frames < 2 || seconds <= 0) {
        fprintf(stderr, "DemoPlayer: %llu frames received\n", static_cast<unsigned long long>(frames));
        return 1;
    }
    printf("frames received:  %llu in %.1f s, %d saved in %s\n", static_cast<unsigned long long>(frames), seconds,
           saved, options.out.string().c_str());
    printf("frames a second:  %.1f\n", static_cast<double>(frames - 1) / seconds);
    printf("bit rate:         %.2f Mbit/s (%.1f KiB a frame)\n", static_cast<double>(frameBytes) * 8 / seconds / 1e6,
           static_cast<double>(frameBytes) / static_cast<double>(frames) / 1024);
    if (latencies.empty()) {
        printf("latency:          not measured\n");
    } else {
        std::sort(latencies.begin(), latencies.end());
        printf("latency:          %.1f ms median, %.1f ms at most (%zu samples)\n", latencies[latencies.size() / 2],
               latencies.back(), latencies.size());
    }
    std::vector<peers::OggPage> pages;
    if (ogg.empty()) {
        printf("audio:            none received\n");
    } else {
        std::ofstream(options.out / "audio.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
        const bool whole = peers::SplitOggPages(ogg.data(), ogg.size(), pages) && !pages.empty();
        printf("audio:            %.1f KiB, %.1f s of sound in audio.ogg%s\n", static_cast<double>(ogg.size()) / 1024,
               whole ? static_cast<double>(pages.back().granule) / 44100 : 0.0, whole ? "" : " (not whole Ogg pages)");
    }
    fflush(stdout);
    return 0;
}
