#pragma once
// Reads of a film at positions for the container readers, counted against
// a fixed allowance: whatever the film's length or its headers claim, a
// reader never reads more than kContainerReadAllowance bytes of it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class FileStream;
}

inline constexpr std::int64_t kContainerReadAllowance = 1 << 20;

class BoundedReader {
public:
    BoundedReader(platform::FileStream& file, std::int64_t size, std::int64_t allowance = kContainerReadAllowance)
        : file_(file), size_(size), left_(allowance)
    {
    }

    std::int64_t size() const { return size_; }
    std::int64_t bytesRead() const { return read_; }
    std::int64_t allowanceLeft() const { return left_; }

    // Reads up to `count` bytes at `position`: fewer at the file's end, none
    // once the allowance is spent (or when it would be overdrawn). Read
    // errors raise platform::Error.
    std::size_t read(std::int64_t position, std::uint8_t* buffer, std::size_t count);
    // Reads exactly `count` bytes into `out`; false when the file or the
    // allowance ends first.
    bool readExactly(std::int64_t position, std::size_t count, std::vector<std::uint8_t>& out);

private:
    platform::FileStream& file_;
    std::int64_t size_;
    std::int64_t left_;
    std::int64_t read_ = 0;
};

// Big-endian values of a byte buffer; callers keep the reads inside it.
inline std::uint32_t bigEndian16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
inline std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
inline std::uint64_t bigEndian64(const std::uint8_t* p)
{
    return std::uint64_t(bigEndian32(p)) << 32 | bigEndian32(p + 4);
}
