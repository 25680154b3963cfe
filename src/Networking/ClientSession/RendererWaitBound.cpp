#include "Networking/ClientSession/RendererWaitBound.h"

#include "Common/Networking/Socket.h"
#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/LoggerHolder.h"

#include <atomic>
#include <new>

namespace tevra {
namespace {

LoggerHolder logger(L"Ostwin.Networking.CloudClientSession");

// When the wait under way began (tick count in milliseconds), 0 while none is.
std::atomic<ULONGLONG> ArmedAt{0};
std::atomic<const wchar_t*> Waiting{nullptr};

// A socket that is never opened, for its one-second tick on the socket thread: the bound needs no thread of its own.
// It lives as long as the process.
INIT_ONCE TickerOnce = INIT_ONCE_STATIC_INIT;
Socket* Ticker = nullptr;

void OnTick(eSocketStatus status, void*)
{
    if (status != eSocketTick) return;
    ULONGLONG armedAt = ArmedAt.load();
    if (armedAt == 0 || GetTickCount64() - armedAt < RendererWaitBound::LimitMs) return;
    const wchar_t* what = Waiting.load();
    TEVRA_LOG_ERROR(logger, L"The renderer sent nothing for %lu s while the game waited for %s",
                    RendererWaitBound::LimitMs / 1000, what ? what : L"it");
    CLOUD_FATAL(L"Session closed. Exiting.");
}

BOOL CALLBACK CreateTicker(PINIT_ONCE, PVOID, PVOID*)
{
    try {
        Ticker = new Socket();  // NOLINT: kept for the life of the process
        Ticker->SetCallback(OnTick, nullptr);
    } catch (const std::bad_alloc&) {
        // Without it the waits are unbounded, as they would be without this class.
        TEVRA_LOG_ERROR(logger, L"Cannot bound the waits on the renderer: no memory");
    }
    return TRUE;
}

}  // namespace

RendererWaitBound::RendererWaitBound(const wchar_t* what)
{
    InitOnceExecuteOnce(&TickerOnce, CreateTicker, nullptr, nullptr);
    Waiting.store(what);
    ULONGLONG now = GetTickCount64();
    ArmedAt.store(now ? now : 1);
}

RendererWaitBound::~RendererWaitBound()
{
    ArmedAt.store(0);
}

}  // namespace tevra
