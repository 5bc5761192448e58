/*
 * Turns integers and byte runs into a byte stream and back. The reader's wider calls all come down
 * to little(), varint() and bytes(), which test the kept error first, then the bytes left, and
 * move at_ last; that order is what lets a failed read take nothing.
 */
#include "core/byte_codec.h"

namespace vx {

// The sign goes to bit 0, the magnitude's bits (of ~value when negative) above it.
uint64_t zigzagEncode(int64_t value) {
    // All ones for a negative value, so the xor flips every bit: -2 shifts to ...FC and comes out
    // as 3.
    const uint64_t sign = value < 0 ? ~uint64_t(0) : 0;
    return (uint64_t(value) << 1) ^ sign;
}

// An odd number gives a mask of all ones: 3 becomes 1 ^ ~0, which is -2.
int64_t zigzagDecode(uint64_t bits) { return int64_t((bits >> 1) ^ (0 - (bits & 1))); }

void ByteWriter::varint(uint64_t value) {
    // 300 goes out as AC 02: its low seven bits with the high bit set, then 300 >> 7. Zero skips
    // the loop and still writes one byte.
    while (value >= 0x80) {
        out_.push_back(uint8_t(value | 0x80));
        value >>= 7;
    }
    out_.push_back(uint8_t(value));
}

void ByteWriter::bytes(const uint8_t* data, size_t size) {
    // With size 0 the pointer is not touched, so it may be null.
    if (size) out_.insert(out_.end(), data, data + size);
}

void ByteWriter::patchU32(size_t offset, uint32_t value) {
    // The four bytes must already be written: at() throws past the end and does not grow the
    // vector.
    for (size_t i = 0; i < 4; ++i) out_.at(offset + i) = uint8_t(value >> (8 * i));
}

void ByteWriter::little(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out_.push_back(uint8_t(value >> (8 * i)));
}

bool ByteReader::fail(ByteReadError why) {
    if (error_ == ByteReadError::None) error_ = why;
    return false;
}

bool ByteReader::byte(uint8_t& out) {
    if (error_ != ByteReadError::None) return false;
    if (left() < 1) return fail(ByteReadError::Truncated);
    out = data_[at_++];
    return true;
}

bool ByteReader::little(int count, uint64_t& out) {
    if (error_ != ByteReadError::None) return false;
    if (left() < size_t(count)) return fail(ByteReadError::Truncated);
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= uint64_t(data_[at_ + size_t(i)]) << (8 * i);
    at_ += size_t(count);
    out = value;
    return true;
}

bool ByteReader::u16(uint16_t& out) {
    uint64_t v = 0;
    if (!little(2, v)) return false;
    out = uint16_t(v);
    return true;
}

bool ByteReader::u32(uint32_t& out) {
    uint64_t v = 0;
    if (!little(4, v)) return false;
    out = uint32_t(v);
    return true;
}

bool ByteReader::u64(uint64_t& out) { return little(8, out); }

bool ByteReader::varint(uint64_t& out, uint64_t max) {
    if (error_ != ByteReadError::None) return false;
    uint64_t value = 0;
    for (size_t i = 0;; ++i) {
        // Tested before every byte, since the length is known only once the last byte is found.
        if (i == left()) return fail(ByteReadError::Truncated);
        const uint8_t b = data_[at_ + i];
        const int shift = int(7 * i);
        // The tenth byte holds bit 63 alone, and ends the number.
        if (shift == 63 && b > 1) return fail(ByteReadError::TooWide);
        // The shift is at most 63 here: a tenth byte with its high bit set is above 1 and was
        // refused.
        value |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            // 80 00 is refused as a long zero, while a lone 00 is the number 0.
            if (b == 0 && i > 0) return fail(ByteReadError::Overlong);  // a longer form of a shorter number
            if (value > max) return fail(ByteReadError::OutOfRange);
            at_ += i + 1;
            out = value;
            return true;
        }
    }
}

bool ByteReader::zigzag(int64_t& out) {
    uint64_t bits = 0;
    if (!varint(bits)) return false;
    out = zigzagDecode(bits);
    return true;
}

bool ByteReader::bytes(size_t count, const uint8_t*& out) {
    if (error_ != ByteReadError::None) return false;
    if (count > left()) return fail(ByteReadError::Truncated);
    // The result points into the reader's own data, so it lasts no longer than that buffer.
    out = data_ + at_;
    at_ += count;
    return true;
}

}  // namespace vx
