#include "Rendering/Stages/CloudRecordList.h"

#include "Rendering/Stages/StageReferences.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace tevra {

uint64_t CloudRecordList::RecordSize(const std::byte* record)
{
    uint32_t word0 = 0;
    std::memcpy(&word0, record, 4);
    return (word0 >> 4) & ~uint64_t(3);
}

CloudRecordList::Chunk* CloudRecordList::NewChunk(uint64_t size)
{
    auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk)));
    if (!chunk) return nullptr;
    chunk->memory = static_cast<std::byte*>(std::malloc(size));
    if (!chunk->memory) {
        std::free(chunk);
        return nullptr;
    }
    chunk->next = chunk;
    chunk->records = 0;
    chunk->size = size;
    return chunk;
}

void CloudRecordList::Init()
{
    current = NewChunk(chunkSize);
    used = recordCount = byteCount = 0;
    capacity = current ? chunkSize : 0;
}

void CloudRecordList::Destroy()
{
    for (uint64_t i = 0; i < heldCount; ++i) DropHandle(held[i]);
    std::free(held);
    held = nullptr;
    heldCount = heldCapacity = 0;
    if (!current) return;
    Chunk* chunk = current->next;
    for (;;) {
        Chunk* next = chunk->next;
        bool last = chunk == current;
        std::free(chunk->memory);
        std::free(chunk);
        if (last) break;
        chunk = next;
    }
    current = nullptr;
}

std::byte* CloudRecordList::Append(uint64_t size)
{
    if (!current) {
        Init();
        if (!current) return nullptr;
    }
    if (used + size > chunkSize) {
        Chunk* chunk = NewChunk(size > chunkSize ? size : chunkSize);
        if (!chunk) return nullptr;
        chunk->next = current->next;
        current->next = chunk;
        current = chunk;
        used = 0;
        capacity += chunk->size;
    }
    std::byte* record = current->memory + used;
    used += size;
    current->records += 1;
    recordCount += 1;
    byteCount += size;
    return record;
}

void CloudRecordList::Shorten(std::byte* record, uint64_t newSize)
{
    uint64_t oldSize = RecordSize(record);
    if (newSize >= oldSize) return;
    uint32_t word0 = 0;
    std::memcpy(&word0, record, 4);
    word0 = (word0 & 0x3F) | static_cast<uint32_t>(newSize << 4);
    std::memcpy(record, &word0, 4);
    used -= oldSize - newSize;
    byteCount -= oldSize - newSize;
}

void CloudRecordList::TakeBack(std::byte* record)
{
    uint64_t size = RecordSize(record);
    used -= size;
    byteCount -= size;
    current->records -= 1;
    recordCount -= 1;
}

void CloudRecordList::Hold(uint32_t handle)
{
    if (!ObjectOfHandle(handle)) return;
    if (heldCount == heldCapacity) {
        uint64_t grown = heldCapacity ? heldCapacity * 2 : 64;
        auto* bigger = static_cast<uint32_t*>(std::realloc(held, grown * sizeof(uint32_t)));
        if (!bigger) return;  // the record stays; only its object's lifetime is no longer guarded
        held = bigger;
        heldCapacity = grown;
    }
    HoldHandle(handle);
    held[heldCount++] = handle;
}

void CloudRecordList::Clear()
{
    Destroy();
    Init();
}

bool CloudRecordList::AppendCopyOf(const CloudRecordList& other)
{
    if (&other == this) return false;
    bool complete = true;
    other.ForEach([&](const std::byte* record, uint64_t size) {
        std::byte* copy = complete ? Append(size) : nullptr;
        if (!copy) {
            complete = false;
            return;
        }
        std::memcpy(copy, record, size);
    });
    for (uint64_t i = 0; i < other.heldCount; ++i) Hold(other.held[i]);
    return complete;
}

void CloudRecordList::MoveTo(CloudRecordList& destination)
{
    std::swap(current, destination.current);
    std::swap(chunkSize, destination.chunkSize);
    std::swap(used, destination.used);
    std::swap(recordCount, destination.recordCount);
    std::swap(byteCount, destination.byteCount);
    std::swap(capacity, destination.capacity);
    std::swap(held, destination.held);
    std::swap(heldCount, destination.heldCount);
    std::swap(heldCapacity, destination.heldCapacity);
}

}  // namespace tevra
