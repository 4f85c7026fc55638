/*
 * Picks a container reader by the film's first bytes and lets it fill the facts. A signature match
 * only makes a row a candidate: when its read returns false, the walk goes on down the table, so
 * row order settles which of several matching readers wins. Callers get pointers into the constant
 * table, valid for the program's life, or null when no row fits.
 */
#include "inspect/container_readers.h"

#include <array>

#include "inspect/matroska_reader.h"
#include "inspect/mp4_reader.h"
#include "inspect/stream_containers.h"
#include "platform/base/file_stream.h"
#include "platform/system/system.h"

namespace {

// A new container reader is one more row here (see docs/architecture.md).
constexpr std::array kReaders{
    ContainerReader{"MP4/QuickTime", "mp4 m4v m4a m4b m4p mov qt 3gp 3g2 f4v mj2 ismv", hasMp4Signature, readMp4},
    ContainerReader{"Matroska", "mkv mka mks mk3d webm weba", hasMatroskaSignature, readMatroska},
    // A transport stream is MPEG too: under .mpg it is read without a word.
    ContainerReader{"MPEG-TS", "ts m2ts mts m2t tp trp mpg mpeg", hasTransportStreamSignature,
                    readTransportStreamFilm, kTransportStreamAllowance},
    ContainerReader{"ASF", "asf wmv wma dvr-ms", hasAsfSignature, readAsfFilm},
    ContainerReader{"FLV", "flv", hasFlvSignature, readFlvFilm},
    ContainerReader{"Ogg", "ogg ogv oga ogx opus spx", hasOggSignature, readOggFilm},
};

} // namespace

std::span<const ContainerReader> containerReaders()
{
    return kReaders;
}

const ContainerReader* recogniseContainer(std::span<const std::uint8_t> head)
{
    for (const ContainerReader& r : kReaders)
        if (r.recognises(head))
            return &r;
    return nullptr;
}

bool isOwnExtension(const ContainerReader& reader, std::string_view extension)
{
    std::string_view list = reader.ownExtensions;
    while (!list.empty()) {
        const auto space = list.find(' ');
        // Whole words are compared, so "mp" does not match "mp4"; for the last word `space` is
        // npos and substr takes the rest.
        if (list.substr(0, space) == extension)
            return true;
        if (space == std::string_view::npos)
            break;
        list.remove_prefix(space + 1);
    }
    return false;
}

const ContainerReader* readContainer(platform::FileStream& file, std::int64_t size,
                                     std::span<const std::uint8_t> head, ContainerFacts& facts)
{
    for (const ContainerReader& r : kReaders) {
        if (!r.recognises(head))
            continue;
        // Every candidate starts with empty facts and a full allowance, so a failed attempt leaves
        // nothing behind and costs the next reader nothing.
        facts = ContainerFacts{};
        BoundedReader reader(file, size, r.allowance);
        if (r.read(reader, facts))
            return &r;
    }
    // The last failed reader may have filled some fields; null goes with empty facts.
    facts = ContainerFacts{};
    return nullptr;
}

const ContainerReader* readContainerFile(const std::string& path, ContainerFacts& facts)
{
    facts = ContainerFacts{};
    if (!platform::fileExists(path))
        return nullptr;
    platform::FileStream file(path);
    std::array<std::uint8_t, 1024> head{};
    const std::size_t got = file.read(head.data(), head.size());
    // Only the `got` bytes read are passed on, so a short file's zero padding cannot be taken for
    // content.
    return readContainer(file, file.size(), std::span<const std::uint8_t>(head.data(), got), facts);
}
