#pragma once
// A bounded first-in, first-out queue of element indexes for any number of threads on either end, without a lock:
// each cell carries a sequence number that says whether it waits for a producer or a consumer of that lap. The
// capacity is fixed when the queue is made, so pushing and popping never allocate.

#include <atomic>
#include <cstdint>
#include <memory>

namespace tevra {

class IndexQueue {
public:
    // Room for at least capacity indexes. Throws std::bad_alloc when the cells cannot be had.
    explicit IndexQueue(uint32_t capacity);
    IndexQueue(const IndexQueue&) = delete;
    IndexQueue& operator=(const IndexQueue&) = delete;

    // False when the queue is full.
    bool Push(uint32_t index);
    // False when the queue is empty.
    bool Pop(uint32_t& index);

private:
    struct Cell {
        std::atomic<uint64_t> sequence;
        uint32_t index;
    };

    std::unique_ptr<Cell[]> cells;
    uint64_t mask = 0;
    alignas(64) std::atomic<uint64_t> tail{0};  // next position to push
    alignas(64) std::atomic<uint64_t> head{0};  // next position to pop
};

}  // namespace tevra
