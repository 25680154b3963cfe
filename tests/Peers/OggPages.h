#pragma once
// Ogg pages read from their own layout ("OggS", version, header type, granule, serial, sequence, checksum, segment
// table): enough for a test to see that a run of bytes is whole pages and what each page says.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace peers {

struct OggPage {
    uint8_t headerType;  // 0x02 first page of a stream, 0x04 last
    uint64_t granule;
    uint32_t serial;
    uint32_t sequence;
    std::vector<uint8_t> body;
};

// Splits bytes into pages; false when they are not a run of whole, well-formed pages.
bool SplitOggPages(const uint8_t* bytes, size_t length, std::vector<OggPage>& pages);

}  // namespace peers
