#pragma once
// A fixture film's head and tail as the header readers are given them.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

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
    const std::size_t k = std::min(n, b.size());
    return {b.data() + b.size() - k, k};
}

} // namespace streamfixture
