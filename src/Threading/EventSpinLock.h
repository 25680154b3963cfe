#pragma once
// The count of renderer replies that one proxy still expects. The requester raises it before it sends the request,
// the receiver lowers it once it has stored the answer, and the thread that needs the answer pumps replies until the
// count is back at 0. It never goes below 0, so a reply that nobody waits for changes nothing.

#include <atomic>
#include <cstdint>

namespace tevra::threading {

class EventSpinLock {
public:
    void Raise() { count.fetch_add(1, std::memory_order_acq_rel); }

    // False, and no change, when no reply was expected.
    bool Lower()
    {
        int32_t expected = count.load(std::memory_order_acquire);
        while (expected > 0) {
            if (count.compare_exchange_weak(expected, expected - 1, std::memory_order_acq_rel)) return true;
        }
        return false;
    }

    int32_t Count() const { return count.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> count{0};
};

}  // namespace tevra::threading
