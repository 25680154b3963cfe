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
#include <cstring>
#include <deque>
#include <new>
#include <utility>
#include <vector>

namespace tevra {
namespace {

LoggerHolder encoderLogger(L"LocalRenderer.FrameEncoder");

// How long a stop waits for the workers before it leaves their state allocated.
constexpr DWORD StopWaitMs = 5000;
// More workers than this would only compete for the processors.
constexpr int MaxWorkers = 64;
// Pixel buffers kept for the next frames.
constexpr size_t SpareBuffers = 8;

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

// The layouts that the codec reads as they are stored; the others are converted to RGBA first.
bool CodecReads(FramePixelLayout layout, JpegPixelOrder& order)
{
    switch (layout) {
    case FramePixelLayout::Rgba8:
        order = JpegPixelOrder::Rgbx;
        return true;
    case FramePixelLayout::Bgra8:
    case FramePixelLayout::Bgrx8:
        order = JpegPixelOrder::Bgrx;
        return true;
    default:
        return false;
    }
}

enum class JobState : uint8_t { Queued, Encoding, Encoded, Dropped };

// A frame from its submission to its hand-over. Jobs stay in submission order, so they leave in frame order.
struct EncoderJob {
    // The copied pixels while queued (none when the worker reads the caller's rows), the JPEG file (its first
    // `length` bytes) once encoded. Buffers keep their size, so that a reused one is not cleared again.
    std::vector<uint8_t> bytes;
    // The caller's rows, read in place until the job is encoded; null when the pixels were copied into bytes.
    const uint8_t* rows = nullptr;
    size_t rowBytes = 0;
    JpegPixelOrder order = JpegPixelOrder::Rgbx;
    size_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    double milliseconds = 0.0;
    JobState state = JobState::Queued;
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
    // A worker is done with a job: its slot is free and it reads no rows of the caller's any more.
    CONDITION_VARIABLE jobDone = CONDITION_VARIABLE_INIT;
    // Under lock. A deque keeps references to its jobs while others are added or removed at the ends, so a worker's
    // job stays put while it encodes outside the lock.
    int freeSlots = 0;
    bool stopping = false;
    std::deque<EncoderJob> jobs;
    std::vector<std::vector<uint8_t>> spareBuffers;
    // Render context thread only.
    bool started = false;
    std::vector<HANDLE> workers;

    void Run();
    // Under lock: the oldest job that no worker has taken, or null.
    EncoderJob* NextQueued();
    // Under lock: the job that reads the caller's rows at data, or null.
    EncoderJob* ReaderOf(const void* data);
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

EncoderJob* LocalFrameEncoder::Shared::NextQueued()
{
    for (EncoderJob& job : jobs) {
        if (job.state == JobState::Queued) return &job;
    }
    return nullptr;
}

EncoderJob* LocalFrameEncoder::Shared::ReaderOf(const void* data)
{
    for (EncoderJob& job : jobs) {
        if (job.rows && job.rows == data) return &job;
    }
    return nullptr;
}

void LocalFrameEncoder::Shared::Run()
{
    std::vector<uint8_t> pixels, output;
    for (;;) {
        AcquireSRWLockExclusive(&lock);
        EncoderJob* job = nullptr;
        while (!stopping && !(job = NextQueued())) SleepConditionVariableSRW(&jobQueued, &lock, INFINITE, 0);
        if (stopping) {
            ReleaseSRWLockExclusive(&lock);
            return;
        }
        job->state = JobState::Encoding;
        pixels.swap(job->bytes);
        const uint8_t* rows = job->rows ? job->rows : pixels.data();
        size_t rowBytes = job->rowBytes;
        JpegPixelOrder order = job->order;
        uint32_t width = job->width, height = job->height;
        ReleaseSRWLockExclusive(&lock);

        PerfTimer timer;
        // The raw RGBA size is the limit: a frame whose file would be larger is dropped, as is one without room.
        size_t rawBytes = size_t(width) * 4 * height;
        bool room = true;
        try {
            if (output.size() < rawBytes) output.resize(rawBytes);
        } catch (const std::bad_alloc&) {
            room = false;
        }
        size_t length = room ? EncodeJpeg(rows, width, height, rowBytes, output.data(), rawBytes, order) : 0;
        double milliseconds = timer.GetElapsedMs();

        AcquireSRWLockExclusive(&lock);
        job->rows = nullptr;
        if (length > 0) {
            // The file goes to the job; the job's pixel buffer becomes the next output buffer.
            job->bytes.swap(output);
            job->length = length;
            output.swap(pixels);
            job->state = JobState::Encoded;
        } else {
            job->state = JobState::Dropped;
        }
        job->milliseconds += milliseconds;
        ++freeSlots;
        ReleaseSRWLockExclusive(&lock);
        WakeAllConditionVariable(&jobDone);
    }
}

int MaxEncodingFrames()
{
    return std::max(GetIntProperty("Cloud.Local.MaxEncodingFrames", 5), 1);
}

LocalFrameEncoder::LocalFrameEncoder() : shared(new Shared)
{
    shared->freeSlots = MaxEncodingFrames();
    shared->spareBuffers.reserve(SpareBuffers);
}

LocalFrameEncoder::~LocalFrameEncoder()
{
    Stop();
}

void LocalFrameEncoder::Stop()
{
    if (!shared) return;
    if (ProcessIsExiting()) {
        // The workers are dead, and one may have died holding the lock: leave everything as it is.
        shared = nullptr;
        return;
    }
    AcquireSRWLockExclusive(&shared->lock);
    shared->stopping = true;
    ReleaseSRWLockExclusive(&shared->lock);
    WakeAllConditionVariable(&shared->jobQueued);
    WakeAllConditionVariable(&shared->jobDone);
    bool ended = true;
    for (HANDLE worker : shared->workers) {
        if (!worker) continue;
        // Threads killed at process exit count as ended.
        ended = WaitForSingleObject(worker, StopWaitMs) == WAIT_OBJECT_0 && ended;
    }
    if (!ended) {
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
    int count = std::clamp(GetIntProperty("Cloud.Local.EncoderThreads", 1), 1, MaxWorkers);
    try {
        shared->workers.reserve(size_t(count));
    } catch (const std::bad_alloc&) {
        count = int(shared->workers.capacity());
    }
    for (int i = 0; i < count; ++i) {
        HANDLE worker = CreateThread(nullptr, 0, WorkerMain, shared, 0, nullptr);
        if (worker) shared->workers.push_back(worker);
    }
    if (shared->workers.empty()) TEVRA_LOG_ERROR(encoderLogger, L"No frame encoder thread could be started");
}

void LocalFrameEncoder::WaitForFrameSlot()
{
    if (!shared) return;
    AcquireSRWLockExclusive(&shared->lock);
    while (shared->freeSlots <= 0 && !shared->stopping)
        SleepConditionVariableSRW(&shared->jobDone, &shared->lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&shared->lock);
}

bool LocalFrameEncoder::ReleaseMapping(const void* data, bool wait)
{
    // At the process's exit the workers are dead, and with them every reader.
    if (!shared || ProcessIsExiting()) return true;
    AcquireSRWLockExclusive(&shared->lock);
    while (EncoderJob* reader = shared->ReaderOf(data)) {
        // Once stopping, no worker takes another job: one still queued is dropped rather than waited for.
        if (reader->state == JobState::Queued && shared->stopping) {
            reader->rows = nullptr;
            reader->state = JobState::Dropped;
            continue;
        }
        if (!wait) {
            ReleaseSRWLockExclusive(&shared->lock);
            return false;
        }
        SleepConditionVariableSRW(&shared->jobDone, &shared->lock, INFINITE, 0);
    }
    ReleaseSRWLockExclusive(&shared->lock);
    return true;
}

void LocalFrameEncoder::HandOverFinished(LocalFrameSink& sink)
{
    // The oldest jobs, once finished, leave the queue one at a time; the sink is called outside the lock, so that a
    // send to the player never holds up the workers.
    for (;;) {
        AcquireSRWLockExclusive(&shared->lock);
        if (shared->jobs.empty() || shared->jobs.front().state == JobState::Queued ||
            shared->jobs.front().state == JobState::Encoding) {
            ReleaseSRWLockExclusive(&shared->lock);
            return;
        }
        EncoderJob job = std::move(shared->jobs.front());
        shared->jobs.pop_front();
        ReleaseSRWLockExclusive(&shared->lock);

        if (job.state == JobState::Encoded) {
            EncodedFrame frame;
            frame.width = job.width;
            frame.height = job.height;
            frame.bytes = job.bytes.data();
            frame.byteCount = uint32_t(job.length);
            sink.SubmitFrame(frame, job.milliseconds);
        }
        RecycleBuffer(std::move(job.bytes));
    }
}

void LocalFrameEncoder::RecycleBuffer(std::vector<uint8_t>&& buffer)
{
    if (buffer.capacity() == 0) return;
    AcquireSRWLockExclusive(&shared->lock);
    // Room for the spares is made when the encoder is built, so this never allocates.
    if (shared->spareBuffers.size() < shared->spareBuffers.capacity())
        shared->spareBuffers.push_back(std::move(buffer));
    ReleaseSRWLockExclusive(&shared->lock);
}

bool LocalFrameEncoder::Submit(LocalFrameSink& sink, const void* data, uint32_t rowPitch, FrameSize size,
                               DXGI_FORMAT format)
{
    if (!shared) return false;
    if (!shared->started) StartWorkers();

    AcquireSRWLockExclusive(&shared->lock);
    while (shared->freeSlots <= 0 && !shared->stopping)
        SleepConditionVariableSRW(&shared->jobDone, &shared->lock, INFINITE, 0);
    bool stopping = shared->stopping;
    if (!stopping) --shared->freeSlots;
    ReleaseSRWLockExclusive(&shared->lock);

    HandOverFinished(sink);
    if (stopping) return false;
    Queued queued = QueueFrame(data, rowPitch, size, format);
    if (queued == Queued::Nothing) {
        AcquireSRWLockExclusive(&shared->lock);
        ++shared->freeSlots;
        ReleaseSRWLockExclusive(&shared->lock);
        WakeAllConditionVariable(&shared->jobDone);
    }
    return queued == Queued::InPlace;
}

LocalFrameEncoder::Queued LocalFrameEncoder::QueueFrame(const void* data, uint32_t rowPitch, FrameSize size,
                                                        DXGI_FORMAT format)
{
    if (shared->workers.empty()) return Queued::Nothing;
    FramePixelLayout layout = PixelLayoutOf(format);
    if (layout == FramePixelLayout::Unsupported) {
        if (!formatErrorLogged) {
            TEVRA_LOG_ERROR(encoderLogger, L"Frames of format %d cannot be streamed; they are dropped", int(format));
            formatErrorLogged = true;
        }
        return Queued::Nothing;
    }
    // Frames are below 65536 pixels in each direction.
    uint32_t width = size.width & 0xFFFF, height = size.height & 0xFFFF;
    if (!data || width == 0 || height == 0 || rowPitch < size_t(width) * BytesPerPixel(layout)) return Queued::Nothing;

    PerfTimer timer;
    EncoderJob job;
    job.width = width;
    job.height = height;
    const auto* source = static_cast<const uint8_t*>(data);
    AcquireSRWLockExclusive(&shared->lock);
    if (!shared->spareBuffers.empty()) {
        job.bytes = std::move(shared->spareBuffers.back());
        shared->spareBuffers.pop_back();
    }
    // One worker encodes one frame at a time, so it may as well read the caller's rows; several copy, so that they
    // can encode frames side by side while the caller goes on.
    bool inPlace = CodecReads(layout, job.order) && shared->workers.size() == 1;
    ReleaseSRWLockExclusive(&shared->lock);
    if (inPlace) {
        // The job's buffer becomes the worker's next output buffer.
        job.rows = source;
        job.rowBytes = rowPitch;
    } else {
        size_t rowBytes = size_t(width) * 4;
        try {
            job.bytes.resize(rowBytes * height);
        } catch (const std::bad_alloc&) {
            return Queued::Nothing;
        }
        // What the codec reads is copied as stored, the rest converted to RGBA.
        bool asStored = CodecReads(layout, job.order);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = source + size_t(y) * rowPitch;
            uint8_t* target = job.bytes.data() + y * rowBytes;
            if (asStored) {
                std::memcpy(target, row, rowBytes);
            } else {
                ConvertPixelRow(layout, row, target, width);
            }
        }
        job.rowBytes = rowBytes;
    }
    job.milliseconds = timer.GetElapsedMs();

    AcquireSRWLockExclusive(&shared->lock);
    Queued queued = inPlace ? Queued::InPlace : Queued::Copied;
    try {
        shared->jobs.push_back(std::move(job));
    } catch (const std::bad_alloc&) {
        queued = Queued::Nothing;
    }
    ReleaseSRWLockExclusive(&shared->lock);
    if (queued != Queued::Nothing) WakeConditionVariable(&shared->jobQueued);
    return queued;
}

}  // namespace tevra
