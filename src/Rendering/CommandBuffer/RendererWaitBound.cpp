#include "Rendering/CommandBuffer/RendererWaitBound.h"

#include "Common/Networking/Socket.h"
#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/LoggerHolder.h"

#include <array>
#include <atomic>
#include <new>

namespace tevra {
namespace {

LoggerHolder logger(L"Ostwin.Networking.CloudClientSession");

using Wait = RendererWaitBound::Wait;

// For the log, by kind of wait.
constexpr std::array<const wchar_t*, 3> WaitNames = {L"its handshake", L"a reply", L"a send credit"};
static_assert(size_t(Wait::SendCredit) + 1 == WaitNames.size());

// When the wait of each kind under way began (tick count in milliseconds), 0 while none is.
std::array<std::atomic<ULONGLONG>, WaitNames.size()> ArmedAt{};

// A socket that is never opened, for its one-second tick on the socket thread: the bound needs no thread of its own.
// It lives as long as the process.
INIT_ONCE TickerOnce = INIT_ONCE_STATIC_INIT;
Socket* Ticker = nullptr;

void OnTick(eSocketStatus status, void*)
{
    if (status != eSocketTick) return;
    ULONGLONG now = GetTickCount64();
    for (size_t kind = 0; kind < ArmedAt.size(); ++kind) {
        ULONGLONG armedAt = ArmedAt[kind].load();
        if (armedAt == 0 || now - armedAt < RendererWaitBound::LimitMs) continue;
        TEVRA_LOG_ERROR(logger, L"The renderer did not answer for %lu s while the game waited for %s",
                        RendererWaitBound::LimitMs / 1000, WaitNames[kind]);
        CLOUD_FATAL(L"Session closed. Exiting.");
        return;
    }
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

RendererWaitBound::RendererWaitBound(Wait kind) : wait(kind)
{
    InitOnceExecuteOnce(&TickerOnce, CreateTicker, nullptr, nullptr);
    ULONGLONG now = GetTickCount64();
    ArmedAt[size_t(kind)].store(now ? now : 1);
}

RendererWaitBound::~RendererWaitBound()
{
    ArmedAt[size_t(wait)].store(0);
}

}  // namespace tevra
