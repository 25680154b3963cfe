#pragma once
// A child run on a thread of its own, so that a test can wait for lines of its debug output while it runs and act
// as its peer in the meantime.

#include "Support/ChildProcess.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace tests {

class LiveChild {
public:
    explicit LiveChild(ChildOptions options);
    // Waits for the child (bounded by its own time-out).
    ~LiveChild();
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    // The groups of the first match of pattern in the output so far or to come (group 0 the whole match); none when
    // the child ends or the time runs out first.
    std::optional<std::vector<std::string>> WaitForOutput(const std::regex& pattern,
                                                          std::chrono::milliseconds limit = std::chrono::seconds(20));

    // The child's result once it has ended.
    const ChildResult& Wait();
    // Whether the child has ended, without waiting.
    bool Ended();
    // When the child was seen to end.
    std::chrono::steady_clock::time_point EndedAt();

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::string output;
    bool ended = false;
    ChildResult result;
    std::chrono::steady_clock::time_point endedAt;
    std::thread runner;
};

}  // namespace tests
