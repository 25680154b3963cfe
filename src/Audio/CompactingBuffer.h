#pragma once
// A growable array with a consumed prefix. Appending first moves the unread part to the front when that makes
// room, and grows only when the unread part and the new elements do not fit together, so a stream that is read as
// fast as it is written keeps one allocation for good.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace tevra {

template <typename T>
class CompactingBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // False when memory runs out; the contents stay.
    bool Reserve(size_t count) { return count <= capacity || Regrow(count); }

    // Appends count elements, copied from data or zero when data is null, and returns where they went (null and
    // nothing appended when memory runs out).
    T* Append(const T* data, size_t count)
    {
        if (count > capacity - end && !MakeRoom(count)) return nullptr;
        T* at = storage.get() + end;
        if (data) {
            std::memcpy(at, data, count * sizeof(T));
        } else {
            std::fill_n(at, count, T{});
        }
        end += count;
        return at;
    }

    T* Unread() { return storage.get() + readOffset; }
    size_t UnreadSize() const { return end - readOffset; }
    size_t Capacity() const { return capacity; }
    void Consume(size_t count) { readOffset += std::min(count, UnreadSize()); }
    void Clear() { readOffset = end = 0; }
    // Gives back storage beyond count elements when the unread part fits in them; false when it stays as it was.
    bool ShrinkTo(size_t count) { return capacity > count && UnreadSize() <= count && Regrow(count); }

private:
    bool MakeRoom(size_t count)
    {
        size_t unread = UnreadSize();
        if (count <= capacity - unread) {
            if (unread) std::memmove(storage.get(), storage.get() + readOffset, unread * sizeof(T));
            readOffset = 0;
            end = unread;
            return true;
        }
        size_t wanted = std::max<size_t>(capacity, 16);
        while (wanted - unread < count) wanted *= 2;
        return Regrow(wanted);
    }

    bool Regrow(size_t wanted)
    {
        std::unique_ptr<T[]> grown(new (std::nothrow) T[wanted]);
        if (!grown) return false;
        size_t unread = UnreadSize();
        if (unread) std::memcpy(grown.get(), storage.get() + readOffset, unread * sizeof(T));
        storage = std::move(grown);
        capacity = wanted;
        readOffset = 0;
        end = unread;
        return true;
    }

    std::unique_ptr<T[]> storage;
    size_t capacity = 0;
    size_t readOffset = 0;
    size_t end = 0;
};

}  // namespace tevra
