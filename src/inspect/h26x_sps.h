#pragma once
// The sequence parameter sets of H.264 and HEVC: the picture size after
// cropping and the frame rate of the VUI timing, from a NAL unit as it is
// stored (emulation prevention bytes still in it).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct SpsFacts {
    std::int32_t width = 0;  // after the cropping or conformance window
    std::int32_t height = 0;
    double fps = 0.0;        // frames per second, 0 when the VUI has no timing
    bool interlaced = false; // H.264: fields or frames coded (frame_mbs_only 0)
};

// The NAL unit's payload without its emulation prevention bytes (00 00 03).
std::vector<std::uint8_t> unescapeNal(const std::uint8_t* nal, std::size_t size);

// `nal` begins with the NAL unit header (one byte for H.264 of type 7, two
// for HEVC of type 33). Nothing when the set is cut short or out of range.
std::optional<SpsFacts> parseH264Sps(const std::uint8_t* nal, std::size_t size);
std::optional<SpsFacts> parseHevcSps(const std::uint8_t* nal, std::size_t size);
