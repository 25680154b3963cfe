#include "Peers/OggPages.h"

#include <cstring>

namespace peers {
namespace {

uint64_t Little(const uint8_t* at, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

}  // namespace

bool SplitOggPages(const uint8_t* bytes, size_t length, std::vector<OggPage>& pages)
{
    size_t at = 0;
    while (at < length) {
        if (length - at < 27 || std::memcmp(bytes + at, "OggS", 4) != 0 || bytes[at + 4] != 0) return false;
        size_t segments = bytes[at + 26];
        if (length - at < 27 + segments) return false;
        size_t bodySize = 0;
        for (size_t i = 0; i < segments; ++i) bodySize += bytes[at + 27 + i];
        size_t headerSize = 27 + segments;
        if (length - at - headerSize < bodySize) return false;
        OggPage page;
        page.headerType = bytes[at + 5];
        page.granule = Little(bytes + at + 6, 8);
        page.serial = uint32_t(Little(bytes + at + 14, 4));
        page.sequence = uint32_t(Little(bytes + at + 18, 4));
        page.body.assign(bytes + at + headerSize, bytes + at + headerSize + bodySize);
        pages.push_back(std::move(page));
        at += headerSize + bodySize;
    }
    return true;
}

}  // namespace peers
