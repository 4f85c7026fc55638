#pragma once
// A 32-bit or 64-bit PE file built byte by byte: DOS header, "PE\0\0", COFF
// header, optional header and one section .rsrc holding type -> name ->
// language -> data entry -> VS_VERSIONINFO with its fixed file information.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pebuilder {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v & 0xFFFFu);
    put16(b, at + 2, v >> 16);
}

struct Version {
    std::uint16_t major = 1, minor = 2, release = 3, build = 4;
};

// VS_FIXEDFILEINFO: 13 double words; product version 5.6.7.8.
inline void putFixedInfo(Bytes& b, std::size_t at, const Version& v, std::uint32_t signature)
{
    put32(b, at, signature);
    put32(b, at + 4, 0x00010000);
    put32(b, at + 8, (std::uint32_t{v.major} << 16) | v.minor);
    put32(b, at + 12, (std::uint32_t{v.release} << 16) | v.build);
    put32(b, at + 16, 0x00050006);
    put32(b, at + 20, 0x00070008);
    for (std::size_t i = 24; i < 52; i += 4)
        put32(b, at + i, 0);
}

struct PeOptions {
    bool pe32plus = false;
    bool withVersion = true; // false: the one resource is an RT_ICON
    std::uint32_t signature = 0xFEEF04BD;
    Version version;
};

// Where the parts of the built file lie, for tests that damage one.
namespace pe {
constexpr std::size_t lfanew = 0x3C;
constexpr std::size_t coff = 0x44;
constexpr std::size_t optional = 0x58;
constexpr std::size_t resources = 0x200; // file offset of .rsrc
constexpr std::uint32_t resourcesRva = 0x1000;
// Offsets inside the resource section.
constexpr std::size_t typeDir = 0x00;
constexpr std::size_t nameDir = 0x18;
constexpr std::size_t languageDir = 0x30;
constexpr std::size_t dataEntry = 0x48;
constexpr std::size_t block = 0x58;
constexpr std::size_t blockSize = 92;

inline std::size_t optionalSize(bool plus) { return plus ? 240 : 224; }
inline std::size_t directories(bool plus) { return optional + (plus ? 112 : 96); }
inline std::size_t sectionTable(bool plus) { return optional + optionalSize(plus); }
} // namespace pe

inline Bytes buildPe(const PeOptions& o = {})
{
    Bytes b(pe::resources, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, pe::lfanew, 0x40);
    std::memcpy(&b[0x40], "PE\0\0", 4);
    put16(b, pe::coff, o.pe32plus ? 0x8664 : 0x14C);
    put16(b, pe::coff + 2, 1);
    put16(b, pe::coff + 16, static_cast<std::uint32_t>(pe::optionalSize(o.pe32plus)));
    put16(b, pe::coff + 18, 0x2102);
    put16(b, pe::optional, o.pe32plus ? 0x20B : 0x10B);
    put32(b, pe::directories(o.pe32plus) - 4, 16);
    const std::uint32_t sectionSize = pe::block + pe::blockSize;
    put32(b, pe::directories(o.pe32plus) + 16, pe::resourcesRva);
    put32(b, pe::directories(o.pe32plus) + 20, sectionSize);
    const std::size_t s = pe::sectionTable(o.pe32plus);
    std::memcpy(&b[s], ".rsrc\0\0\0", 8);
    put32(b, s + 8, sectionSize);
    put32(b, s + 12, pe::resourcesRva);
    put32(b, s + 16, sectionSize);
    put32(b, s + 20, pe::resources);

    const std::size_t r = pe::resources;
    b.resize(r + sectionSize, 0);
    put16(b, r + pe::typeDir + 14, 1);
    put32(b, r + pe::typeDir + 16, o.withVersion ? 16 : 3); // RT_VERSION or RT_ICON
    put32(b, r + pe::typeDir + 20, 0x80000000u | pe::nameDir);
    put16(b, r + pe::nameDir + 14, 1);
    put32(b, r + pe::nameDir + 16, 1);
    put32(b, r + pe::nameDir + 20, 0x80000000u | pe::languageDir);
    put16(b, r + pe::languageDir + 14, 1);
    put32(b, r + pe::languageDir + 16, 0x409);
    put32(b, r + pe::languageDir + 20, pe::dataEntry);
    put32(b, r + pe::dataEntry, pe::resourcesRva + pe::block);
    put32(b, r + pe::dataEntry + 4, pe::blockSize);

    const std::size_t v = r + pe::block;
    put16(b, v, pe::blockSize);
    put16(b, v + 2, 52);
    put16(b, v + 4, 0);
    const char key[] = "VS_VERSION_INFO";
    for (std::size_t i = 0; i < sizeof key; ++i)
        put16(b, v + 6 + 2 * i, static_cast<unsigned char>(key[i]));
    putFixedInfo(b, v + 40, o.version, o.signature);
    return b;
}

// The same as the text of a file, for testsupport::writeFile.
inline std::string peFile(const PeOptions& o = {})
{
    const Bytes b = buildPe(o);
    return std::string(b.begin(), b.end());
}

} // namespace pebuilder
