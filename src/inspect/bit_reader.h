#pragma once
// Reads bits, most significant first, and the Exp-Golomb numbers of H.264
// and HEVC out of a byte range. Reading past the end gives zero bits and
// marks the reader as overrun, so a parser checks once at the end.
#include <cstddef>
#include <cstdint>

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint32_t bits(int n)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 1 | bit();
        return v;
    }
    std::uint32_t bit()
    {
        if (pos_ >= size_ * 8) {
            overrun_ = true;
            return 0;
        }
        const std::uint32_t b = data_[pos_ / 8] >> (7 - pos_ % 8) & 1u;
        ++pos_;
        return b;
    }
    void skip(std::size_t n)
    {
        pos_ += n;
        if (pos_ > size_ * 8) {
            pos_ = size_ * 8;
            overrun_ = true;
        }
    }
    // Unsigned Exp-Golomb; a code longer than 31 leading zeros is invalid.
    std::uint32_t ue()
    {
        int zeros = 0;
        while (bit() == 0) {
            if (overrun_ || ++zeros > 31) {
                overrun_ = true;
                return 0;
            }
        }
        return zeros == 0 ? 0 : (std::uint32_t(1) << zeros) - 1 + bits(zeros);
    }
    std::int32_t se()
    {
        const std::uint32_t k = ue();
        const auto half = static_cast<std::int32_t>((k + 1) / 2);
        return k & 1 ? half : -half;
    }
    bool overrun() const { return overrun_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool overrun_ = false;
};
