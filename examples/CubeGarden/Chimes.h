#pragma once
// The game's sound: short chimes played through Core Audio's shared mode in the device's mix format, mixed on a
// thread of their own. Without a sound device the game stays silent and runs on.

#include <windows.h>

#include <atomic>
#include <thread>

class Chimes {
public:
    Chimes() = default;
    ~Chimes();
    Chimes(const Chimes&) = delete;
    Chimes& operator=(const Chimes&) = delete;

    void Start();
    // Starts a chime of the given pitch; a new one replaces the one still ringing.
    void Ring(float frequency) { requested.store(frequency); }

private:
    void Play();

    std::atomic<float> requested{0};
    std::atomic<bool> stopping{false};
    std::thread mixer;
};
