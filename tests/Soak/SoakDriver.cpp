// The endurance run: starts SoakGame in local mode with a fresh 64-character session token, plays it as the bound
// player (the video port's frames, the game port held), and meanwhile lets strangers connect to the video and game
// ports, send garbage, and stall (connect and never read). It samples the game's memory and handle count and, after a
// warm-up, requires them to stay flat within a small allowance, and requires every frame to arrive, in order, by the
// number drawn into it. Memory is the game's committed private memory, summed over its regions: what Windows reports
// as its pagefile usage. Wine's private-bytes figure means nothing, and its pagefile usage counts a page only once it
// has been written, so a fixed ring grows it until it has been written round once; that figure is shown beside, with
// its trend, and not checked.
//
// To narrow a growth down: --without-strangers plays the game with nobody attacking it, and --without-quorvel runs
// the game on the system's Direct3D 11 (SOAK_DEVICE=system) with nobody playing it, so that only its memory and
// handles are watched: what the system's own libraries keep for the same calls.
//
//   SoakDriver --minutes M --game PATH --folder FOLDER [--video-port 60000] [--game-port 60010]
//              [--without-quorvel] [--without-strangers]

#include "Peers/Pictures.h"
#include "Peers/ScriptedPlayer.h"
#include "Peers/VideoPlayer.h"
#include "Support/ProcessMemory.h"

#include <psapi.h>
#include <windows.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Growth allowed after the warm-up, between the first sample after it and the largest one later.
constexpr SIZE_T MemoryAllowance = 4u << 20;
constexpr DWORD HandleAllowance = 64;

struct Options {
    double minutes = 10;
    std::wstring game, folder;
    uint16_t videoPort = 60000, gamePort = 60010;
    bool withoutQuorvel = false, withoutStrangers = false;
};

bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring name = argv[i];
        if (name == L"--without-quorvel" || name == L"--without-strangers") {
            (name == L"--without-quorvel" ? options.withoutQuorvel : options.withoutStrangers) = true;
            continue;
        }
        if (i + 1 == argc) return false;
        const std::wstring value = argv[++i];
        if (name == L"--minutes")
            options.minutes = std::stod(value);
        else if (name == L"--game")
            options.game = value;
        else if (name == L"--folder")
            options.folder = value;
        else if (name == L"--video-port")
            options.videoPort = static_cast<uint16_t>(std::stoi(value));
        else if (name == L"--game-port")
            options.gamePort = static_cast<uint16_t>(std::stoi(value));
        else
            return false;
    }
    return options.minutes > 0 && !options.game.empty() && !options.folder.empty();
}

// The number drawn into a frame, from its JPEG.
bool ReadNumber(const std::vector<uint8_t>& file, uint32_t& number)
{
    peers::Picture picture;
    return peers::DecodeJpeg(file, picture) && peers::ReadFrameNumber(picture, number);
}

SOCKET ConnectTo(uint16_t port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// Strangers without the token: bursts of random bytes, headers announcing huge or odd payloads, half headers, and
// connections that are opened, fed a little and then never read or closed until much later.
class Strangers {
public:
    Strangers(uint16_t videoPort, uint16_t gamePort) : ports{videoPort, gamePort} {}
    ~Strangers() { Stop(); }

    void Start()
    {
        worker = std::thread([this] { Run(); });
    }
    void Stop()
    {
        stopping = true;
        if (worker.joinable()) worker.join();
    }
    uint64_t Connections() const { return connections; }

private:
    void Run()
    {
        std::mt19937 random(12345);
        std::deque<SOCKET> stalled;
        while (!stopping) {
            const uint16_t port = ports[random() % 2];
            SOCKET s = ConnectTo(port);
            if (s != INVALID_SOCKET) {
                ++connections;
                std::vector<uint8_t> garbage(random() % 4096 + 1);
                for (auto& b : garbage) b = static_cast<uint8_t>(random());
                switch (random() % 4) {
                case 0:  // a header that announces more than any player may send
                    PutHeader(garbage, random() % 32, 0x7FFFFFF0u);
                    break;
                case 1:  // a token message of the right size but wrong bytes
                    PutHeader(garbage, peers::VideoToken, 64);
                    break;
                case 2:  // half a header
                    garbage.resize(3);
                    break;
                default:  // noise
                    break;
                }
                send(s, reinterpret_cast<const char*>(garbage.data()), static_cast<int>(garbage.size()), 0);
                if (random() % 3 == 0) {
                    stalled.push_back(s);  // never read
                } else {
                    closesocket(s);
                }
                while (stalled.size() > 8) {
                    closesocket(stalled.front());
                    stalled.pop_front();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 150));
        }
        for (SOCKET s : stalled) closesocket(s);
    }

    static void PutHeader(std::vector<uint8_t>& bytes, uint32_t type, uint32_t size)
    {
        bytes.resize(std::max<size_t>(bytes.size(), 8));
        std::memcpy(bytes.data(), &type, 4);
        std::memcpy(bytes.data() + 4, &size, 4);
    }

    const uint16_t ports[2];
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> connections{0};
    std::thread worker;
};

struct Sample {
    double at;
    SIZE_T committed, pagefile, workingSet;
    DWORD handles;
};

std::string RandomToken()
{
    constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::mt19937 random(device());
    std::string token(64, 'A');
    for (char& c : token) c = Alphabet[random() % (sizeof(Alphabet) - 1)];
    return token;
}

double MiB(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1 << 20);
}

// The least-squares slope of one figure over the samples [first, end), in KiB a minute.
double Trend(const Sample* first, const Sample* end, SIZE_T Sample::* figure)
{
    const double n = static_cast<double>(end - first);
    double t = 0, m = 0;
    for (const Sample* s = first; s != end; ++s) {
        t += s->at;
        m += static_cast<double>(s->*figure);
    }
    t /= n;
    m /= n;
    double covariance = 0, variance = 0;
    for (const Sample* s = first; s != end; ++s) {
        covariance += (s->at - t) * (static_cast<double>(s->*figure) - m);
        variance += (s->at - t) * (s->at - t);
    }
    return variance > 0 ? covariance / variance * 60 / 1024 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    try {
        if (!ParseOptions(argc, argv, options)) {
            fputs("usage: SoakDriver --minutes M --game PATH --folder FOLDER [--video-port N] [--game-port N] "
                  "[--without-quorvel] [--without-strangers]\n",
                  stderr);
            return 2;
        }
    } catch (...) {
        fputs("SoakDriver: a number could not be read\n", stderr);
        return 2;
    }
    peers::VideoPlayer player;  // also starts Winsock
    const std::string token = RandomToken();
    const std::wstring properties = options.folder + L"\\CloudProperties.json";
    if (FILE* file = _wfopen(properties.c_str(), L"wb")) {
        fprintf(file,
                R"({"Cloud":{"Mode":"local","Local":{"VideoPort":%u},"Network":{"GamePort":%u},)"
                R"("Session":{"Token":"%s","TokenTimeoutSec":0}}})",
                options.videoPort, options.gamePort, token.c_str());
        fclose(file);
    } else {
        fputs("SoakDriver: cannot write the properties file\n", stderr);
        return 1;
    }
    DeleteFileW((options.folder + L"\\stop").c_str());
    SetEnvironmentVariableW(L"TEVRA_CONFIG", properties.c_str());
    if (options.withoutQuorvel) SetEnvironmentVariableW(L"SOAK_DEVICE", L"system");
    const bool played = !options.withoutQuorvel;
    std::wstring command = L"\"" + options.game + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(options.game.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        options.folder.c_str(), &startup, &process)) {
        fprintf(stderr, "SoakDriver: cannot start the game (%lu)\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);

    std::vector<std::string> faults;
    const Clock::time_point start = Clock::now();
    while (played && !player.Connected() && Clock::now() < start + 30s) {
        if (!player.Connect(options.videoPort)) std::this_thread::sleep_for(50ms);
    }
    if (played && (!player.Connected() || !player.SendToken(token)))
        faults.emplace_back("the player could not connect");
    // The player holds the game port too, with its token proved, before any stranger comes: the game port serves one
    // client, and the end of that client's connection ends the game.
    peers::ScriptedPlayer gamePort;
    bool holding = false;
    while (played && !holding && faults.empty() && Clock::now() < start + 30s) {
        holding = gamePort.Connect(options.gamePort) && gamePort.SendToken(token);
        if (!holding) std::this_thread::sleep_for(50ms);
    }
    if (played && !holding) faults.emplace_back("the player could not hold the game port");
    std::atomic<bool> draining{true};
    std::thread gamePortReader([&] {
        while (holding && draining) gamePort.ReceiveRecord(300ms);
    });

    Strangers strangers(options.videoPort, options.gamePort);
    if (played && !options.withoutStrangers) strangers.Start();
    const auto length =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.minutes * 60));
    const Clock::time_point end = start + length;
    const Clock::time_point warm = start + std::min<Clock::duration>(length / 5, 60s);
    std::vector<Sample> samples;
    Clock::time_point nextSample = start;
    uint64_t frames = 0, unreadable = 0, missing = 0, disordered = 0;
    uint32_t first = 0, last = 0;
    bool started = false, playing = faults.empty();
    while (playing && Clock::now() < end) {
        if (Clock::now() >= nextSample) {
            PROCESS_MEMORY_COUNTERS memory{};
            memory.cb = sizeof(memory);
            DWORD handles = 0;
            if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof(memory)) &&
                GetProcessHandleCount(process.hProcess, &handles)) {
                samples.push_back({std::chrono::duration<double>(Clock::now() - start).count(),
                                   tests::CommittedPrivate(process.hProcess), memory.PagefileUsage,
                                   memory.WorkingSetSize, handles});
            }
            nextSample += 5s;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            faults.emplace_back("the game ended during the run");
            break;
        }
        if (!played) {
            std::this_thread::sleep_for(100ms);
            continue;
        }
        bool timedOut = false;
        peers::VideoMessage message = player.Receive(10s, &timedOut);
        if (!message) {
            if (timedOut && !started && Clock::now() < start + 60s) continue;
            faults.emplace_back(timedOut ? "no frame for 10 s" : "the game closed the player's connection");
            break;
        }
        if (message->type == peers::VideoPing) {
            player.Send(peers::VideoPong, message->payload);
        } else if (message->type == peers::VideoFrame) {
            player.SendAcknowledge(static_cast<uint32_t>(message->payload.size()));
            ++frames;
            uint32_t number = 0;
            if (!ReadNumber(message->payload, number)) {
                ++unreadable;
                continue;
            }
            if (!started) {
                started = true;
                first = last = number;
                continue;
            }
            if (number <= last) {
                ++disordered;
                if (disordered <= 5) fprintf(stderr, "SoakDriver: frame %u after frame %u\n", number, last);
            } else {
                if (number != last + 1 && missing < 5)
                    fprintf(stderr, "SoakDriver: frame %u after frame %u\n", number, last);
                missing += number - last - 1;
            }
            last = std::max(last, number);
        }
    }
    strangers.Stop();
    player.Close();
    draining = false;
    gamePortReader.join();
    if (FILE* stop = _wfopen((options.folder + L"\\stop").c_str(), L"wb")) fclose(stop);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        faults.emplace_back("the game did not end within 10 s of being told to stop");
        TerminateProcess(process.hProcess, 1);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    printf("soak:        %.1f min, %llu stranger connections, the game's exit code %lu\n", seconds / 60,
           static_cast<unsigned long long>(strangers.Connections()), exitCode);
    if (played) {
        printf("frames:      %llu received (numbers %u to %u), %llu missing, %llu out of order, %llu unreadable\n",
               static_cast<unsigned long long>(frames), first, last, static_cast<unsigned long long>(missing),
               static_cast<unsigned long long>(disordered), static_cast<unsigned long long>(unreadable));
        if (frames == 0) faults.emplace_back("the player received no frames");
        if (missing || disordered || unreadable) faults.emplace_back("frames were missing, out of order or unreadable");
    } else {
        printf("frames:      not played: the game ran on the system's Direct3D 11\n");
    }

    if (FILE* file = _wfopen((options.folder + L"\\samples.tsv").c_str(), L"wb")) {
        fprintf(file, "seconds\tcommitted\tpagefile\tworking set\thandles\n");
        for (const Sample& s : samples) {
            fprintf(file, "%.0f\t%zu\t%zu\t%zu\t%lu\n", s.at, size_t(s.committed), size_t(s.pagefile),
                    size_t(s.workingSet), s.handles);
        }
        fclose(file);
    }
    const Sample* base = nullptr;
    for (const Sample& s : samples) {
        if (s.at >= std::chrono::duration<double>(warm - start).count()) {
            base = &s;
            break;
        }
    }
    if (!base || base == &samples.back()) {
        faults.emplace_back("too few samples after the warm-up");
    } else {
        SIZE_T committed = 0, pagefile = 0;
        DWORD handles = 0;
        for (const Sample* s = base; s <= &samples.back(); ++s) {
            committed = std::max(committed, s->committed);
            pagefile = std::max(pagefile, s->pagefile);
            handles = std::max(handles, s->handles);
        }
        const Sample* through = &samples.back() + 1;
        printf(
            "memory:      committed %.1f MiB after the warm-up (%.0f s), at most %.1f MiB later, %.1f MiB at the end; "
            "a trend of %.0f KiB a minute\n",
            MiB(base->committed), base->at, MiB(committed), MiB(samples.back().committed),
            Trend(base, through, &Sample::committed));
        printf("             pagefile usage %.1f MiB, at most %.1f MiB later, %.1f MiB at the end; a trend of %.0f KiB "
               "a minute; every sample is in samples.tsv\n",
               MiB(base->pagefile), MiB(pagefile), MiB(samples.back().pagefile),
               Trend(base, through, &Sample::pagefile));
        if (handles == 0)
            printf("handles:     not counted by this system\n");
        else
            printf("handles:     %lu after the warm-up, at most %lu later\n", base->handles, handles);
        if (committed > base->committed + MemoryAllowance) faults.emplace_back("the game's memory grew");
        if (handles > base->handles + HandleAllowance) faults.emplace_back("the game's handle count grew");
    }
    if (exitCode != 0 && faults.empty())
        faults.emplace_back("the game ended with exit code " + std::to_string(exitCode));
    for (const std::string& fault : faults) printf("FAILED:      %s\n", fault.c_str());
    if (faults.empty()) printf("passed\n");
    fflush(stdout);
    return faults.empty() ? 0 : 1;
}
