#include "Networking/ClientSession/FramePacing.h"

#include <mmsystem.h>

namespace tevra {

UINT FramePacing::PeriodFor(int fps)
{
    if (fps <= 0) return 0;
    int period = static_cast<int>(1000.0f / static_cast<float>(fps) + 0.5f);
    return period < 1 ? 1 : static_cast<UINT>(period);
}

bool FramePacing::Start(int fps)
{
    Stop();
    UINT period = PeriodFor(fps);
    if (period == 0) return false;
    event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event) return false;
    timer = timeSetEvent(period, 1, reinterpret_cast<LPTIMECALLBACK>(event), 0,
                         TIME_PERIODIC | TIME_CALLBACK_EVENT_SET | TIME_KILL_SYNCHRONOUS);
    if (timer == 0) {
        CloseHandle(event);
        event = nullptr;
        return false;
    }
    periodMs = period;
    return true;
}

void FramePacing::Stop()
{
    if (timer) timeKillEvent(timer);
    timer = 0;
    if (event) CloseHandle(event);
    event = nullptr;
    periodMs = 0;
}

}  // namespace tevra
