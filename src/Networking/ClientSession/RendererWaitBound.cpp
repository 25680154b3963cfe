#include "Networking/ClientSession/RendererWaitBound.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/LoggerHolder.h"

#include <atomic>

namespace tevra {
namespace {

LoggerHolder logger(L"Ostwin.Networking.CloudClientSession");

INIT_ONCE TimerOnce = INIT_ONCE_STATIC_INIT;
PTP_TIMER Timer = nullptr;
std::atomic<const wchar_t*> Waiting{nullptr};

void CALLBACK OnBoundPassed(PTP_CALLBACK_INSTANCE, PVOID, PTP_TIMER)
{
    const wchar_t* what = Waiting.load();
    TEVRA_LOG_ERROR(logger, L"The renderer sent nothing for %lu s while the game waited for %s",
                    RendererWaitBound::LimitMs / 1000, what ? what : L"it");
    CLOUD_FATAL(L"Session closed. Exiting.");
}

BOOL CALLBACK CreateTimer(PINIT_ONCE, PVOID, PVOID*)
{
    Timer = CreateThreadpoolTimer(OnBoundPassed, nullptr, nullptr);
    // Without a timer the waits are unbounded, as they would be without this class.
    if (!Timer) TEVRA_LOG_ERROR(logger, L"Cannot bound the waits on the renderer: error %lu", GetLastError());
    return TRUE;
}

}  // namespace

RendererWaitBound::RendererWaitBound(const wchar_t* what)
{
    InitOnceExecuteOnce(&TimerOnce, CreateTimer, nullptr, nullptr);
    if (!Timer) return;
    Waiting.store(what);
    // A relative due time, in 100-nanosecond units.
    ULARGE_INTEGER due;
    due.QuadPart = static_cast<ULONGLONG>(-static_cast<LONGLONG>(LimitMs) * 10000);
    FILETIME dueTime{due.LowPart, due.HighPart};
    SetThreadpoolTimer(Timer, &dueTime, 0, 0);
}

RendererWaitBound::~RendererWaitBound()
{
    if (Timer) SetThreadpoolTimer(Timer, nullptr, 0, 0);
}

}  // namespace tevra
