#pragma once
// What the codec's tests share: a recorder that takes the codec's fault reports in place of the fatal-report
// routine, and a writer of little-endian wire bytes that is independent of the encoder.

#include "Compression/CloudBufferCompressionMode.h"
#include "Compression/CompressionFault.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tests {

// A mode as the records carry it.
constexpr uint32_t Word(tevra::CloudBufferCompressionMode mode)
{
    return static_cast<uint32_t>(mode);
}

// Counts the reports made while it lives.
class FaultRecorder {
public:
    FaultRecorder() : previous(tevra::SetCompressionFaultHandler(&Record)) { Counter() = 0; }
    ~FaultRecorder() { tevra::SetCompressionFaultHandler(previous); }
    FaultRecorder(const FaultRecorder&) = delete;
    FaultRecorder& operator=(const FaultRecorder&) = delete;

    int Count() const { return Counter(); }

private:
    static void Record(const wchar_t*, int) { ++Counter(); }
    static int& Counter()
    {
        static int reports = 0;
        return reports;
    }

    tevra::CompressionFaultHandler previous;
};

// Hand-made wire bytes.
class Wire {
public:
    Wire& U8(uint8_t v) { return Put(&v, 1); }
    Wire& U16(uint16_t v) { return Put(&v, 2); }
    Wire& U32(uint32_t v) { return Put(&v, 4); }
    Wire& Zeros(size_t n)
    {
        bytes.resize(bytes.size() + n);
        return *this;
    }
    Wire& Raw(const uint8_t* data, size_t n) { return Put(data, n); }
    Wire& Repeat(std::initializer_list<uint8_t> pattern, size_t times)
    {
        for (size_t i = 0; i < times; ++i) {
            for (uint8_t v : pattern) U8(v);
        }
        return *this;
    }

    const std::vector<std::byte>& Bytes() const { return bytes; }

private:
    Wire& Put(const void* data, size_t n)
    {
        size_t at = bytes.size();
        bytes.resize(at + n);
        std::memcpy(bytes.data() + at, data, n);
        return *this;
    }

    std::vector<std::byte> bytes;
};

}  // namespace tests
