#pragma once
// The records of a deferred context, in a ring of memory chunks: the same bytes the immediate context would send,
// under a header of size << 4 and the command id alone. A record never spans two chunks; one larger than a chunk
// gets a chunk of its own size. The list also holds a reference on every object its records name, until it is
// cleared or destroyed, since replay names them long after the game may have let them go.

#include <cstddef>
#include <cstdint>

namespace tevra {

class CloudRecordList {
public:
    static constexpr uint64_t DefaultChunkSize = 4096;

    struct Chunk {
        std::byte* memory;
        Chunk* next;
        uint64_t records;
        uint64_t size;
    };

    CloudRecordList() { Init(); }
    ~CloudRecordList() { Destroy(); }
    CloudRecordList(const CloudRecordList&) = delete;
    CloudRecordList& operator=(const CloudRecordList&) = delete;

    // Room for a record of size bytes (a multiple of 4); null when memory ran out.
    std::byte* Append(uint64_t size);
    // The record just appended becomes newSize bytes long (its header rewritten), or is taken back altogether.
    void Shorten(std::byte* record, uint64_t newSize);
    void TakeBack(std::byte* record);

    // The list keeps a reference on the object of handle until it is cleared.
    void Hold(uint32_t handle);

    // Frees every record and reference and starts again with one empty chunk.
    void Clear();
    // Appends a copy of every record of other, and takes references of its own on what other holds. False when
    // memory ran out part of the way.
    bool AppendCopyOf(const CloudRecordList& other);
    // Gives every record and reference to destination, an empty list; this one keeps destination's empty chunk.
    void MoveTo(CloudRecordList& destination);

    // Calls visit(record bytes, size) for every record in order, skipping empty chunks.
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        if (!current) return;
        const Chunk* chunk = current->next;
        for (;;) {
            uint64_t offset = 0;
            for (uint64_t i = 0; i < chunk->records; ++i) {
                const std::byte* record = chunk->memory + offset;
                uint64_t size = RecordSize(record);
                if (size < 8 || offset + size > chunk->size) return;  // a list is only ever written by its context
                visit(record, size);
                offset += size;
            }
            if (chunk == current) return;
            chunk = chunk->next;
        }
    }

    static uint64_t RecordSize(const std::byte* record);

    uint64_t RecordCount() const { return recordCount; }
    uint64_t ByteCount() const { return byteCount; }
    uint64_t Capacity() const { return capacity; }
    uint64_t ChunkSize() const { return chunkSize; }

private:
    void Init();
    void Destroy();
    Chunk* NewChunk(uint64_t size);

    Chunk* current = nullptr;
    uint64_t chunkSize = DefaultChunkSize;
    uint64_t used = 0;
    uint64_t recordCount = 0;
    uint64_t byteCount = 0;
    uint64_t capacity = 0;

    uint32_t* held = nullptr;  // handles referenced by the records
    uint64_t heldCount = 0;
    uint64_t heldCapacity = 0;
};

}  // namespace tevra
