/*
 * Runs RunChild on a thread that appends each debug string to the shared output and stores the
 * result at the end, waking waiting tests through one mutex and condition variable.
 */
#include "Support/LiveChild.h"

namespace tests {

LiveChild::LiveChild(ChildOptions options)
{
    options.onDebugOutput = [this](const std::string& text) {
        std::lock_guard guard(mutex);
        output += text;
        changed.notify_all();
    };
    runner = std::thread([this, options = std::move(options)] {
        ChildResult finished = RunChild(options);
        std::lock_guard guard(mutex);
        result = std::move(finished);
        ended = true;
        endedAt = std::chrono::steady_clock::now();
        changed.notify_all();
    });
}

LiveChild::~LiveChild()
{
    if (runner.joinable()) runner.join();
}

std::optional<std::vector<std::string>> LiveChild::WaitForOutput(const std::regex& pattern,
                                                                 std::chrono::milliseconds limit)
{
    std::unique_lock guard(mutex);
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::smatch match;
        // The whole output is searched each time, so a match may span several debug strings, and a
        // repeated call finds the same first match again. Looking before the check of ended keeps
        // the child's last lines from being missed.
        if (std::regex_search(output, match, pattern)) {
            std::vector<std::string> groups;
            for (const auto& group : match) groups.push_back(group.str());
            return groups;
        }
        if (ended) return std::nullopt;
        if (changed.wait_until(guard, deadline) == std::cv_status::timeout) return std::nullopt;
    }
}

const ChildResult& LiveChild::Wait()
{
    if (runner.joinable()) runner.join();
    return result;
}

bool LiveChild::Ended()
{
    std::lock_guard guard(mutex);
    return ended;
}

std::chrono::steady_clock::time_point LiveChild::EndedAt()
{
    // Joining the thread first makes its write of endedAt visible here without the lock.
    Wait();
    return endedAt;
}

}  // namespace tests
