#include "Rendering/LocalRenderer/Encoding/LocalFrameEncoder.h"

#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/ProcessExit.h"
#include "Common/Utility/Timers.h"
#include "Rendering/LocalRenderer/Encoding/JpegEncode.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <log4cplus/logger.h>

#include <algorithm>
#include <deque>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace tevra {
namespace {

LoggerHolder encoderLogger(L"LocalRenderer.FrameEncoder");

// How long a stop waits for the workers before it leaves their state allocated.
constexpr DWORD StopWaitMs = 5000;

struct FormatLayout {
    DXGI_FORMAT format;
    FramePixelLayout layout;
};

constexpr FormatLayout FormatLayouts[] = {
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, FramePixelLayout::Rgba8},
    {DXGI_FORMAT_R8G8B8A8_UNORM, FramePixelLayout::Rgba8},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, FramePixelLayout::Rgba8},
    {DXGI_FORMAT_B8G8R8A8_TYPELESS, FramePixelLayout::Bgra8},
    {DXGI_FORMAT_B8G8R8A8_UNORM, FramePixelLayout::Bgra8},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, FramePixelLayout::Bgra8},
    {DXGI_FORMAT_B8G8R8X8_TYPELESS, FramePixelLayout::Bgrx8},
    {DXGI_FORMAT_B8G8R8X8_UNORM, FramePixelLayout::Bgrx8},
    {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, FramePixelLayout::Bgrx8},
    {DXGI_FORMAT_R10G10B10A2_TYPELESS, FramePixelLayout::Rgb10A2},
    {DXGI_FORMAT_R10G10B10A2_UNORM, FramePixelLayout::Rgb10A2},
    {DXGI_FORMAT_R16G16B16A16_TYPELESS, FramePixelLayout::Rgba16Unorm},
    {DXGI_FORMAT_R16G16B16A16_UNORM, FramePixelLayout::Rgba16Unorm},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, FramePixelLayout::Rgba16Float},
    {DXGI_FORMAT_B5G6R5_UNORM, FramePixelLayout::B5G6R5},
    {DXGI_FORMAT_B5G5R5A1_UNORM, FramePixelLayout::B5G5R5A1},
    {DXGI_FORMAT_B4G4R4A4_UNORM, FramePixelLayout::B4G4R4A4},
};

struct EncoderJob {
    std::vector<uint8_t> bytes;  // RGBA pixels while queued, the JPEG file once encoded, empty when dropped
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t frameNumber = 0;
    double milliseconds = 0.0;
};

}  // namespace

FramePixelLayout PixelLayoutOf(DXGI_FORMAT format)
{
    for (const FormatLayout& entry : FormatLayouts) {
        if (entry.format == format) return entry.layout;
    }
    return FramePixelLayout::Unsupported;
}

struct LocalFrameEncoder::Shared {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE jobQueued = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE slotFreed = CONDITION_VARIABLE_INIT;
    // Under lock.
    int freeSlots = 0;
    bool stopping = false;
    std::deque<EncoderJob> jobs;
    // Encoded or dropped frames by number, waiting for every earlier one.
    std::map<uint64_t, EncoderJob> finished;
    std::vector<std::vector<uint8_t>> spareBuffers;
    // Render context thread only.
    bool started = false;
    uint64_t nextFrameNumber = 0;
    uint64_t nextHandOver = 0;
    std::vector<HANDLE> workers;

    void Run();
};

namespace {

DWORD WINAPI WorkerMain(void* parameter)
{
    SetThreadName("Local Encoder Thread");
    static_cast<LocalFrameEncoder::Shared*>(parameter)->Run();
    log4cplus::threadCleanup();
    return 0;
}

}  // namespace

void LocalFrameEncoder::Shared::Run()
{
    std::vector<uint8_t> output;
    for (;;) {
        EncoderJob job;
        AcquireSRWLockExclusive(&lock);
        while (jobs.empty() && !stopping) SleepConditionVariableSRW(&jobQueued, &lock, INFINITE, 0);
        if (stopping) {
            ReleaseSRWLockExclusive(&lock);
            return;
        }
        job = std::move(jobs.front());
        jobs.pop_front();
        ReleaseSRWLockExclusive(&lock);

        PerfTimer timer;
        size_t length = 0;
        try {
            // The raw size is the limit: a frame whose file would be larger is dropped.
            output.resize(job.bytes.size());
            length = EncodeJpeg(job.bytes.data(), job.width, job.height, size_t(job.width) * 4, output.data(),
                                output.size());
        } catch (const std::bad_alloc&) {
            length = 0;
        }
        if (length > 0) {
            output.resize(length);
            job.bytes.swap(output);
        } else {
            job.bytes.clear();
        }
        job.milliseconds += timer.GetElapsedMs();

        AcquireSRWLockExclusive(&lock);
        try {
            uint64_t number = job.frameNumber;
            finished.emplace(number, std::move(job));
        } catch (const std::bad_alloc&) {
            // The frame is lost; its number is skipped when the next frames are handed on.
        }
        ++freeSlots;
        ReleaseSRWLockExclusive(&lock);
        WakeAllConditionVariable(&slotFreed);
    }
}

LocalFrameEncoder::LocalFrameEncoder() : shared(new Shared)
{
    shared->freeSlots = std::max(GetIntProperty("Cloud.Local.MaxEncodingFrames", 5), 1);
}

LocalFrameEncoder::~LocalFrameEncoder()
{
    Stop();
}

void LocalFrameEncoder::Stop()
{
    if (!shared) return;
    AcquireSRWLockExclusive(&shared->lock);
    shared->stopping = true;
    ReleaseSRWLockExclusive(&shared->lock);
    WakeAllConditionVariable(&shared->jobQueued);
    WakeAllConditionVariable(&shared->slotFreed);
    bool ended = true;
    for (HANDLE worker : shared->workers) {
        if (!worker) continue;
        // Threads killed at process exit count as ended.
        ended = WaitForSingleObject(worker, StopWaitMs) == WAIT_OBJECT_0 && ended;
    }
    if (!ended || ProcessIsExiting()) {
        // A worker may still use the state (or have died holding its lock): leave it allocated.
        shared = nullptr;
        return;
    }
    for (HANDLE worker : shared->workers) {
        if (worker) CloseHandle(worker);
    }
    delete shared;  // NOLINT: owned here, and shared with the workers until they have ended
    shared = nullptr;
}

void LocalFrameEncoder::StartWorkers()
{
    shared->started = true;
    int count = std::max(GetIntProperty("Cloud.Local.EncoderThreads", 1), 1);
    try {
        for (int i = 0; i < count; ++i) {
            HANDLE worker = CreateThread(nullptr, 0, WorkerMain, shared, 0, nullptr);
            if (worker) shared->workers.push_back(worker);
        }
    } catch (const std::bad_alloc&) {
        // The workers started so far do the work.
    }
    if (shared->workers.empty()) TEVRA_LOG_ERROR(encoderLogger, L"No frame encoder thread could be started");
}

void LocalFrameEncoder::WaitForFrameSlot()
{
    if (!shared) return;
    AcquireSRWLockExclusive(&shared->lock);
    while (shared->freeSlots <= 0 && !shared->stopping)
        SleepConditionVariableSRW(&shared->slotFreed, &shared->lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&shared->lock);
}

void LocalFrameEncoder::HandOverFinished(LocalFrameSink& sink)
{
    std::vector<EncoderJob> ready;
    AcquireSRWLockExclusive(&shared->lock);
    try {
        auto next = shared->finished.begin();
        while (next != shared->finished.end() && next->first == shared->nextHandOver) {
            ready.push_back(std::move(next->second));
            next = shared->finished.erase(next);
            ++shared->nextHandOver;
        }
    } catch (const std::bad_alloc&) {
    }
    ReleaseSRWLockExclusive(&shared->lock);

    for (EncoderJob& job : ready) {
        if (job.bytes.empty()) continue;
        EncodedFrame frame;
        frame.width = job.width;
        frame.height = job.height;
        frame.bytes = job.bytes.data();
        frame.byteCount = uint32_t(job.bytes.size());
        sink.SubmitFrame(frame, job.milliseconds);
    }

    AcquireSRWLockExclusive(&shared->lock);
    try {
        for (EncoderJob& job : ready) {
            if (job.bytes.capacity() && shared->spareBuffers.size() < 8)
                shared->spareBuffers.push_back(std::move(job.bytes));
        }
    } catch (const std::bad_alloc&) {
    }
    ReleaseSRWLockExclusive(&shared->lock);
}

void LocalFrameEncoder::Submit(LocalFrameSink& sink, const void* data, uint32_t rowPitch, FrameSize size,
                               DXGI_FORMAT format)
{
    if (!shared) return;
    if (!shared->started) StartWorkers();

    AcquireSRWLockExclusive(&shared->lock);
    while (shared->freeSlots <= 0 && !shared->stopping)
        SleepConditionVariableSRW(&shared->slotFreed, &shared->lock, INFINITE, 0);
    bool stopping = shared->stopping;
    if (!stopping) --shared->freeSlots;
    ReleaseSRWLockExclusive(&shared->lock);

    HandOverFinished(sink);
    if (stopping || shared->workers.empty()) return;

    auto giveSlotBack = [this] {
        AcquireSRWLockExclusive(&shared->lock);
        ++shared->freeSlots;
        ReleaseSRWLockExclusive(&shared->lock);
        WakeAllConditionVariable(&shared->slotFreed);
    };
    FramePixelLayout layout = PixelLayoutOf(format);
    // Frames are below 65536 pixels in each direction.
    uint32_t width = size.width & 0xFFFF, height = size.height & 0xFFFF;
    size_t sourceRow = size_t(width) * BytesPerPixel(layout);
    if (layout == FramePixelLayout::Unsupported) {
        if (!formatErrorLogged) {
            TEVRA_LOG_ERROR(encoderLogger, L"Frames of format %d cannot be streamed; they are dropped", int(format));
            formatErrorLogged = true;
        }
        giveSlotBack();
        return;
    }
    if (!data || width == 0 || height == 0 || rowPitch < sourceRow) {
        giveSlotBack();
        return;
    }

    PerfTimer timer;
    EncoderJob job;
    try {
        AcquireSRWLockExclusive(&shared->lock);
        if (!shared->spareBuffers.empty()) {
            job.bytes = std::move(shared->spareBuffers.back());
            shared->spareBuffers.pop_back();
        }
        ReleaseSRWLockExclusive(&shared->lock);
        job.bytes.resize(size_t(width) * 4 * height);
    } catch (const std::bad_alloc&) {
        giveSlotBack();
        return;
    }
    const auto* source = static_cast<const uint8_t*>(data);
    for (uint32_t y = 0; y < height; ++y)
        ConvertPixelRow(layout, source + size_t(y) * rowPitch, job.bytes.data() + size_t(y) * width * 4, width);
    job.width = width;
    job.height = height;
    job.frameNumber = shared->nextFrameNumber++;
    job.milliseconds = timer.GetElapsedMs();

    AcquireSRWLockExclusive(&shared->lock);
    try {
        shared->jobs.push_back(std::move(job));
    } catch (const std::bad_alloc&) {
        // Recorded as dropped, so that later frames are not held for it.
        ++shared->freeSlots;
        EncoderJob dropped;
        dropped.frameNumber = job.frameNumber;
        try {
            shared->finished.emplace(dropped.frameNumber, std::move(dropped));
        } catch (const std::bad_alloc&) {
        }
    }
    ReleaseSRWLockExclusive(&shared->lock);
    WakeConditionVariable(&shared->jobQueued);
}

}  // namespace tevra
