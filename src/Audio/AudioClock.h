#pragma once
// The audio clock: milliseconds from the performance counter since the mixer thread started (since load before
// that). The mixer and its inputs measure leads and lags on it.

namespace tevra {

double AudioClockMs();
void RestartAudioClock();

}  // namespace tevra
