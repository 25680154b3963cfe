#include "Rendering/ProxyObjects/IndexQueue.h"

#include <algorithm>
#include <bit>

namespace tevra {

IndexQueue::IndexQueue(uint32_t capacity)
{
    uint64_t cellCount = std::bit_ceil(std::max<uint64_t>(capacity, 2));
    cells = std::make_unique<Cell[]>(cellCount);
    for (uint64_t i = 0; i < cellCount; ++i) cells[i].sequence.store(i, std::memory_order_relaxed);
    mask = cellCount - 1;
}

bool IndexQueue::Push(uint32_t index)
{
    uint64_t position = tail.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells[position & mask];
        uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
        auto lag = static_cast<int64_t>(sequence - position);
        if (lag == 0) {
            if (tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                cell.index = index;
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        } else if (lag < 0) {
            return false;  // the cell still holds the index of the previous lap
        } else {
            position = tail.load(std::memory_order_relaxed);
        }
    }
}

bool IndexQueue::Pop(uint32_t& index)
{
    uint64_t position = head.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells[position & mask];
        uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
        auto lag = static_cast<int64_t>(sequence - (position + 1));
        if (lag == 0) {
            if (head.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                index = cell.index;
                cell.sequence.store(position + mask + 1, std::memory_order_release);
                return true;
            }
        } else if (lag < 0) {
            return false;  // nothing has been pushed into this cell yet
        } else {
            position = head.load(std::memory_order_relaxed);
        }
    }
}

}  // namespace tevra
