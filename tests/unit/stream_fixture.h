/*
 * Loads a fixture film into memory, cuts views of its first and last bytes, and compares what a
 * reader found with the expected facts. The views point into the loaded vector and copy nothing,
 * so it must outlive them and stay unchanged.
 */
#pragma once
// A fixture film's head and tail as the header readers are given them, and
// the facts a reader is to find in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "inspect/header_facts.h"

namespace streamfixture {

inline std::vector<std::uint8_t> fileBytes(const std::string& name)
{
    std::ifstream in(std::string(KLIPPVY_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::span<const std::uint8_t> headOf(const std::vector<std::uint8_t>& b, std::size_t n)
{
    return {b.data(), std::min(n, b.size())};
}

inline std::span<const std::uint8_t> tailOf(const std::vector<std::uint8_t>& b, std::size_t n)
{
    // A film shorter than n gives all its bytes. With 100 bytes and n = 30 the view starts at
    // offset 70; with n = 200 it starts at 0.
    const std::size_t k = std::min(n, b.size());
    return {b.data() + b.size() - k, k};
}

struct ExpectedFacts {
    const char* codecId;
    int width, height;
    double fps;
    double seconds;
    int audio; // streams
    const char* audioCodec;
};

inline void expectFacts(const HeaderFacts& f, const ExpectedFacts& e, double fpsError, double secondsError)
{
    EXPECT_EQ(f.videoCodecId, e.codecId);
    EXPECT_EQ(f.width, e.width);
    EXPECT_EQ(f.height, e.height);
    EXPECT_NEAR(f.fps, e.fps, fpsError);
    EXPECT_NEAR(f.seconds, e.seconds, secondsError);
    EXPECT_EQ(f.audioStreams, e.audio);
    EXPECT_EQ(f.audioCodec, e.audioCodec);
}

} // namespace streamfixture
