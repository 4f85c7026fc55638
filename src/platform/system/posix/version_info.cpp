// Version resources read straight out of the file, the way the Windows
// version API hands them out:
// - PE files (PE32 and PE32+): resource type RT_VERSION, its resource
//   numbered 1 in the language the Windows loader picks when none is asked
//   for, the VS_VERSIONINFO block that the data entry points to;
// - 16-bit NE files: the RT_VERSION resource numbered 1 of the resource
//   table, a VS_VERSIONINFO block in the 16-bit layout (key in ANSI).
// Every offset and size is checked against the file before it is used, the
// walk has a fixed depth and nothing larger than the file is allocated, so a
// truncated or hostile file just has no version information.
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/system/version_info.h"

namespace platform {
namespace {

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class Reader {
public:
    explicit Reader(const std::string& path) : stream_(path)
    {
        const std::int64_t size = stream_.size();
        size_ = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }

    std::uint64_t size() const { return size_; }

    // Exactly count bytes at offset; false when they are not all in the file.
    bool readAt(std::uint64_t offset, void* buffer, std::size_t count)
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        stream_.seek(static_cast<std::int64_t>(offset));
        return stream_.read(buffer, count) == count;
    }

    bool readAt(std::uint64_t offset, std::vector<std::uint8_t>& out, std::uint64_t count)
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        out.resize(static_cast<std::size_t>(count));
        return count == 0 || readAt(offset, out.data(), out.size());
    }

private:
    FileStream stream_;
    std::uint64_t size_ = 0;
};

// Where the version block lies in the file.
struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// ---- PE -------------------------------------------------------------------

constexpr std::uint32_t rtVersion = 16;
constexpr std::uint16_t versionInfoId = 1;   // the number of the version resource
constexpr std::uint32_t subdirectoryFlag = 0x80000000u;

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t span = 0;   // bytes of the section that come from the file
    std::uint32_t rawOffset = 0;
};

// An RVA as a file offset, with the bytes of its section available from there.
struct Mapped {
    std::uint64_t offset = 0;
    std::uint64_t available = 0;
};

std::optional<Mapped> mapRva(const std::vector<Section>& sections, std::uint32_t rva,
                             std::uint64_t fileSize)
{
    for (const Section& s : sections) {
        if (rva < s.virtualAddress || rva - s.virtualAddress >= s.span)
            continue;
        const std::uint64_t delta = rva - s.virtualAddress;
        const std::uint64_t offset = std::uint64_t{s.rawOffset} + delta;
        if (offset >= fileSize)
            return std::nullopt;
        return Mapped{offset, std::min<std::uint64_t>(s.span - delta, fileSize - offset)};
    }
    return std::nullopt;
}

struct DirectoryEntry {
    bool named = false;
    std::uint32_t id = 0;
    bool subdirectory = false;
    std::uint32_t offset = 0;   // from the start of the resource directory
};

// The entries of the resource directory at dirOffset, all inside the section.
bool readDirectory(Reader& file, const Mapped& resources, std::uint32_t dirOffset,
                   std::vector<DirectoryEntry>& entries)
{
    constexpr std::uint64_t headerSize = 16;
    if (dirOffset > resources.available || headerSize > resources.available - dirOffset)
        return false;
    std::uint8_t header[headerSize];
    if (!file.readAt(resources.offset + dirOffset, header, sizeof header))
        return false;
    const std::uint64_t count = std::uint64_t{le16(header + 12)} + le16(header + 14);
    if (count == 0 || count * 8 > resources.available - dirOffset - headerSize)
        return false;
    std::vector<std::uint8_t> raw;
    if (!file.readAt(resources.offset + dirOffset + headerSize, raw, count * 8))
        return false;
    entries.clear();
    entries.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < raw.size(); i += 8) {
        const std::uint32_t name = le32(&raw[i]);
        const std::uint32_t target = le32(&raw[i + 4]);
        entries.push_back({(name & subdirectoryFlag) != 0, name & 0xFFFFu,
                           (target & subdirectoryFlag) != 0, target & ~subdirectoryFlag});
    }
    return true;
}

// The entry of that number, if it leads to a further directory (or, with
// subdirectory false, to data).
const DirectoryEntry* numbered(const std::vector<DirectoryEntry>& entries, std::uint32_t id,
                               bool subdirectory = true)
{
    for (const DirectoryEntry& e : entries)
        if (!e.named && e.id == id)
            return e.subdirectory == subdirectory ? &e : nullptr;
    return nullptr;
}

// The language the Windows loader takes when the caller names none: the
// neutral one, then the user's languages (there is no Windows locale here),
// then US English, and failing those the first entry that holds data.
const DirectoryEntry* defaultLanguage(const std::vector<DirectoryEntry>& entries)
{
    constexpr std::uint32_t neutral = 0x0000;
    constexpr std::uint32_t usEnglish = 0x0409;
    for (const std::uint32_t language : {neutral, usEnglish})
        if (const DirectoryEntry* e = numbered(entries, language, false))
            return e;
    for (const DirectoryEntry& e : entries)
        if (!e.subdirectory)
            return &e;
    return nullptr;
}

std::optional<Extent> findPeVersion(Reader& file, std::uint64_t peOffset)
{
    std::uint8_t coff[20];
    if (!file.readAt(peOffset + 4, coff, sizeof coff))
        return std::nullopt;
    const std::uint16_t sectionCount = le16(coff + 2);
    const std::uint16_t optionalSize = le16(coff + 16);
    const std::uint64_t optionalOffset = peOffset + 24;

    std::uint8_t magic[2];
    if (!file.readAt(optionalOffset, magic, sizeof magic))
        return std::nullopt;
    std::size_t directories = 0;   // offset of the data directories in the optional header
    if (le16(magic) == 0x10B)
        directories = 96;
    else if (le16(magic) == 0x20B)
        directories = 112;
    else
        return std::nullopt;
    const std::size_t needed = directories + 3 * 8;   // up to the resource directory
    if (optionalSize < needed)
        return std::nullopt;
    std::vector<std::uint8_t> optional;
    if (!file.readAt(optionalOffset, optional, needed))
        return std::nullopt;
    if (le32(&optional[directories - 4]) < 3)
        return std::nullopt;
    const std::uint32_t resourceRva = le32(&optional[directories + 16]);
    if (resourceRva == 0 || sectionCount == 0)
        return std::nullopt;

    std::vector<std::uint8_t> table;
    if (!file.readAt(optionalOffset + optionalSize, table, std::uint64_t{sectionCount} * 40))
        return std::nullopt;
    std::vector<Section> sections;
    sections.reserve(sectionCount);
    for (std::size_t i = 0; i < table.size(); i += 40) {
        const std::uint32_t virtualSize = le32(&table[i + 8]);
        const std::uint32_t rawSize = le32(&table[i + 16]);
        sections.push_back({le32(&table[i + 12]),
                            virtualSize != 0 ? std::min(virtualSize, rawSize) : rawSize,
                            le32(&table[i + 20])});
    }

    const auto resources = mapRva(sections, resourceRva, file.size());
    if (!resources)
        return std::nullopt;

    // Type, then name, then language: three levels and no more, so a
    // directory that points back at itself cannot make the walk go round.
    std::vector<DirectoryEntry> entries;
    if (!readDirectory(file, *resources, 0, entries))
        return std::nullopt;
    const DirectoryEntry* type = numbered(entries, rtVersion);
    if (!type)
        return std::nullopt;
    // The version resource is the one numbered 1.
    const std::uint32_t namesOffset = type->offset;
    if (!readDirectory(file, *resources, namesOffset, entries))
        return std::nullopt;
    const DirectoryEntry* name = numbered(entries, versionInfoId);
    if (!name)
        return std::nullopt;
    const std::uint32_t languagesOffset = name->offset;
    if (!readDirectory(file, *resources, languagesOffset, entries))
        return std::nullopt;
    const DirectoryEntry* language = defaultLanguage(entries);
    if (!language)
        return std::nullopt;

    const std::uint32_t dataEntry = language->offset;
    std::uint8_t data[16];
    if (dataEntry > resources->available || sizeof data > resources->available - dataEntry
        || !file.readAt(resources->offset + dataEntry, data, sizeof data))
        return std::nullopt;
    const std::uint32_t size = le32(data + 4);
    const auto block = mapRva(sections, le32(data), file.size());
    if (!block || size == 0 || size > block->available)
        return std::nullopt;
    return Extent{block->offset, size};
}

// ---- NE -------------------------------------------------------------------

constexpr std::uint16_t neRtVersion = 0x8010;

std::optional<Extent> findNeVersion(Reader& file, std::uint64_t neOffset)
{
    std::uint8_t header[64];
    if (!file.readAt(neOffset, header, sizeof header))
        return std::nullopt;
    // The resource table ends where the resident names begin.
    const std::uint16_t tableOffset = le16(header + 0x24);
    const std::uint16_t namesOffset = le16(header + 0x26);
    if (namesOffset <= tableOffset)
        return std::nullopt;   // an empty resource table, or none
    const std::uint64_t tableEnd = neOffset + namesOffset;
    std::uint64_t position = neOffset + tableOffset;
    std::uint8_t shiftBytes[2];
    if (!file.readAt(position, shiftBytes, sizeof shiftBytes))
        return std::nullopt;
    const unsigned shift = le16(shiftBytes);
    if (shift > 24)
        return std::nullopt;
    position += 2;

    // Every type record moves on by at least 8 bytes and has to be in the
    // table, so the walk ends within 64 KiB.
    for (;;) {
        std::uint8_t typeInfo[8] = {};
        if (position + 2 > tableEnd || !file.readAt(position, typeInfo, 2))
            return std::nullopt;   // no terminating type within the table
        const std::uint16_t typeId = le16(typeInfo);
        if (typeId == 0)
            return std::nullopt;
        if (position + 8 > tableEnd || !file.readAt(position, typeInfo, sizeof typeInfo))
            return std::nullopt;
        const std::uint16_t count = le16(typeInfo + 2);
        position += 8;
        if (typeId == neRtVersion) {
            // The resource numbered 1 among the type's resources.
            std::uint8_t nameInfo[12];
            std::uint16_t i = 0;
            for (; i < count; ++i, position += sizeof nameInfo) {
                if (position + sizeof nameInfo > tableEnd || !file.readAt(position, nameInfo, sizeof nameInfo))
                    return std::nullopt;
                if (le16(nameInfo + 6) == (0x8000 | versionInfoId))
                    break;
            }
            if (i == count)
                return std::nullopt;
            const std::uint64_t offset = std::uint64_t{le16(nameInfo)} << shift;
            const std::uint64_t length = std::uint64_t{le16(nameInfo + 2)} << shift;
            // The block's own length decides: the resource's length is
            // rounded up to the alignment, and the last resource's padding
            // may be missing from the file.
            std::uint8_t blockLength[2];
            if (!file.readAt(offset, blockLength, sizeof blockLength))
                return std::nullopt;
            const std::uint64_t size = le16(blockLength);
            if (size < 4 || size > length || size > file.size() - offset)
                return std::nullopt;
            return Extent{offset, size};
        }
        position += std::uint64_t{count} * 12;
    }
}

// ---------------------------------------------------------------------------

std::optional<Extent> findVersion(Reader& file)
{
    std::uint8_t dos[64];
    if (!file.readAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    const std::uint32_t newHeader = le32(dos + 0x3C);
    std::uint8_t signature[4];
    if (!file.readAt(newHeader, signature, 2))
        return std::nullopt;
    if (signature[0] == 'N' && signature[1] == 'E')
        return findNeVersion(file, newHeader);
    if (!file.readAt(newHeader, signature, 4) || std::memcmp(signature, "PE\0\0", 4) != 0)
        return std::nullopt;
    return findPeVersion(file, newHeader);
}

bool matchesKey(const std::vector<std::uint8_t>& block, std::size_t length, std::size_t at,
                bool wide)
{
    static constexpr char key[] = "VS_VERSION_INFO";   // with its terminating zero
    const std::size_t unit = wide ? 2 : 1;
    if (at + sizeof key * unit > length)
        return false;
    for (std::size_t i = 0; i < sizeof key; ++i) {
        const std::size_t p = at + i * unit;
        const unsigned c = wide ? le16(&block[p]) : block[p];
        if (c != static_cast<unsigned char>(key[i]))
            return false;
    }
    return true;
}

} // namespace

std::uint32_t versionInfoSize(const std::string& path)
{
    // Any failure to open or read the file means no version information.
    try {
        Reader file(path);
        const auto extent = findVersion(file);
        return extent ? static_cast<std::uint32_t>(extent->size) : 0;
    } catch (const Error&) {
        return 0;
    }
}

bool readVersionInfo(const std::string& path, std::vector<std::uint8_t>& block)
{
    block.clear();
    try {
        Reader file(path);
        const auto extent = findVersion(file);
        if (extent && file.readAt(extent->offset, block, extent->size))
            return true;
    } catch (const Error&) {
    }
    block.clear();
    return false;
}

bool queryFixedFileInfo(const std::vector<std::uint8_t>& block, FixedFileInfo& info)
{
    // wLength, wValueLength, then either wType and the key in UTF-16 (the
    // 32-bit layout) or the key in ANSI (the 16-bit layout); the value
    // follows the key on a 32-bit boundary.
    constexpr std::size_t fixedInfoSize = 13 * 4;
    constexpr std::uint32_t signature = 0xFEEF04BDu;
    if (block.size() < 4)
        return false;
    const std::size_t length = le16(&block[0]);
    const std::size_t valueLength = le16(&block[2]);
    if (length > block.size())
        return false;
    std::size_t value = 0;
    if (matchesKey(block, length, 6, true))
        value = 40;
    else if (matchesKey(block, length, 4, false))
        value = 20;
    else
        return false;
    if (valueLength < fixedInfoSize || value + fixedInfoSize > length)
        return false;
    const std::uint8_t* fixed = &block[value];
    if (le32(fixed) != signature)
        return false;
    info.fileVersionMS = le32(fixed + 8);
    info.fileVersionLS = le32(fixed + 12);
    info.productVersionMS = le32(fixed + 16);
    info.productVersionLS = le32(fixed + 20);
    return true;
}

} // namespace platform
