// The numbers and byte runs the two binary formats are built of, the packets
// of online play (net/packets.h) and the replay file (replay/replay_format.h),
// written one way and read one way:
//   u16, u32, u64   little-endian, of that many bits
//   varint          unsigned LEB128: 7 bits a byte, low first, the high bit set
//                   on every byte but the last; at most 64 bits (ten bytes), in
//                   its shortest form only
//   zigzag          a signed value as the varint of 0, -1, 1, -2 ... -> 0, 1, 2, 3 ...
// Both formats read bytes from outside, so the reader never looks past the end
// it is given and refuses every other form of a number. A read that fails
// takes nothing, leaves its result untouched and fails the reader: every later
// read fails too, and error() keeps the first reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

uint64_t zigzagEncode(int64_t value);
int64_t zigzagDecode(uint64_t bits);

// Appends to a byte vector it does not own.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void byte(uint8_t value) { out_.push_back(value); }
    void u16(uint16_t value) { little(value, 2); }
    void u32(uint32_t value) { little(value, 4); }
    void u64(uint64_t value) { little(value, 8); }
    void varint(uint64_t value);
    void zigzag(int64_t value) { varint(zigzagEncode(value)); }
    void bytes(const uint8_t* data, size_t size);
    // A u32 over the four bytes written at offset: a field known only at the end.
    void patchU32(size_t offset, uint32_t value);

private:
    void little(uint64_t value, int count);
    std::vector<uint8_t>& out_;
};

enum class ByteReadError : uint8_t {
    None,
    Truncated,   // the bytes end before the value does
    TooWide,     // a varint of more than 64 bits
    Overlong,    // a varint not in its shortest form
    OutOfRange,  // a varint above the most it is read with
};

// Reads size bytes from data, which it does not own.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t left() const { return size_ - at_; }
    ByteReadError error() const { return error_; }

    bool byte(uint8_t& out);
    bool u16(uint16_t& out);
    bool u32(uint32_t& out);
    bool u64(uint64_t& out);
    // Also refuses a value above max, the bound of its field or of its target's width.
    bool varint(uint64_t& out, uint64_t max = UINT64_MAX);
    bool zigzag(int64_t& out);
    // The next count bytes, in place.
    bool bytes(size_t count, const uint8_t*& out);

private:
    bool little(int count, uint64_t& out);
    bool fail(ByteReadError why);

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    ByteReadError error_ = ByteReadError::None;
};

}  // namespace vx
