#pragma once
// A first-in first-out queue on a ring that only grows, so that a steady stream of entries allocates nothing. The
// owner locks it. Push reports a failed growth instead of throwing.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace CloudTransportLayer {

template <typename T>
class RingQueue {
public:
    bool Empty() const { return count == 0; }
    size_t Size() const { return count; }

    bool Push(T value)
    {
        if (count == slots.size() && !Grow()) return false;
        slots[(head + count) % slots.size()] = std::move(value);
        ++count;
        return true;
    }

    // Moves the front entry out; false when the queue is empty.
    bool Pop(T& out)
    {
        if (count == 0) return false;
        out = std::move(slots[head]);
        slots[head] = T{};
        head = (head + 1) % slots.size();
        --count;
        return true;
    }

private:
    bool Grow()
    {
        try {
            std::vector<T> larger(slots.empty() ? 16 : slots.size() * 2);
            for (size_t i = 0; i < count; ++i) larger[i] = std::move(slots[(head + i) % slots.size()]);
            slots.swap(larger);
            head = 0;
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    std::vector<T> slots;
    size_t head = 0;
    size_t count = 0;
};

}  // namespace CloudTransportLayer
