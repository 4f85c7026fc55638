// The ISO base media and QuickTime reader. Boxes are walked by their
// headers: only the small boxes are read whole (capped), sample tables are
// counted from their headers, and the media data is passed over. Every
// loop is bounded by a count and advances by at least a box header.
#include "inspect/mp4_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "inspect/audio_names.h"
#include "inspect/codec_ids.h"

namespace {

using Type = std::uint32_t;

constexpr Type boxType(const char (&s)[5])
{
    return Type(std::uint8_t(s[0])) << 24 | Type(std::uint8_t(s[1])) << 16 | Type(std::uint8_t(s[2])) << 8 |
           Type(std::uint8_t(s[3]));
}

constexpr int kMaxTopBoxes = 1 << 16;      // boxes at the file's top level
constexpr int kMaxChildren = 512;          // children of one box
constexpr int kMaxTracks = 64;
constexpr std::size_t kMaxSmallBox = 64 * 1024; // a box read whole
constexpr std::uint32_t kMaxEdits = 256;
// What the fragments' walk leaves of the allowance for the last fragment's
// sample durations.
constexpr std::int64_t kFragmentReserve = 192 * 1024;
// The file's end searched for the last fragment when the walk stops short.
constexpr std::size_t kFragmentTail = 64 * 1024;
// Fragments walked from the first; a film of more is read at its end.
constexpr int kMaxWalkedFragments = 64;

struct Box {
    Type type = 0;
    std::int64_t start = 0;
    std::int64_t body = 0;
    std::int64_t end = 0;
};

// The box at `pos` inside a parent that ends at `parentEnd`: size 1 means a
// 64-bit size follows, 0 that the box runs to the parent's end; a box that
// claims more than its parent holds is cut at the parent's end.
bool readBox(BoundedReader& file, std::int64_t pos, std::int64_t parentEnd, Box& box)
{
    if (parentEnd - pos < 8)
        return false;
    std::array<std::uint8_t, 16> b{};
    const std::size_t got = file.read(pos, b.data(), static_cast<std::size_t>(std::min<std::int64_t>(16, parentEnd - pos)));
    if (got < 8)
        return false;
    std::uint64_t size = bigEndian32(b.data());
    std::int64_t header = 8;
    if (size == 1) {
        if (got < 16)
            return false;
        size = bigEndian64(b.data() + 8);
        header = 16;
    } else if (size == 0) {
        size = static_cast<std::uint64_t>(parentEnd - pos);
    }
    if (size < static_cast<std::uint64_t>(header))
        return false;
    box.type = bigEndian32(b.data() + 4);
    box.start = pos;
    box.body = pos + header;
    box.end = size > static_cast<std::uint64_t>(parentEnd - pos) ? parentEnd : pos + static_cast<std::int64_t>(size);
    return box.body <= box.end;
}

template <class Visit>
void forEachChild(BoundedReader& file, std::int64_t from, std::int64_t end, Visit&& visit)
{
    Box child;
    for (int n = 0; n < kMaxChildren && readBox(file, from, end, child); ++n, from = child.end)
        if (!visit(child))
            return;
}

// The box's body, at most `cap` bytes of it.
std::vector<std::uint8_t> readBody(BoundedReader& file, const Box& box, std::size_t cap = kMaxSmallBox)
{
    std::vector<std::uint8_t> body;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(box.end - box.body, static_cast<std::int64_t>(cap)));
    if (!file.readExactly(box.body, n, body))
        body.clear();
    return body;
}

// Boxes inside a buffer (a sample entry's children).
struct MemoryBox {
    Type type = 0;
    std::size_t body = 0;
    std::size_t end = 0;
};

bool memoryBox(const std::vector<std::uint8_t>& buf, std::size_t pos, std::size_t end, MemoryBox& box)
{
    if (end > buf.size() || pos > end || end - pos < 8)
        return false;
    std::uint64_t size = bigEndian32(&buf[pos]);
    std::size_t header = 8;
    if (size == 1) {
        if (end - pos < 16)
            return false;
        size = bigEndian64(&buf[pos + 8]);
        header = 16;
    } else if (size == 0) {
        size = end - pos;
    }
    if (size < header)
        return false;
    box.type = bigEndian32(&buf[pos + 4]);
    box.body = pos + header;
    box.end = size > end - pos ? end : pos + static_cast<std::size_t>(size);
    return true;
}

// The first child of the given type among the boxes of [from, end).
bool findMemoryBox(const std::vector<std::uint8_t>& buf, std::size_t from, std::size_t end, Type type, MemoryBox& found)
{
    MemoryBox box;
    for (int n = 0; n < kMaxChildren && memoryBox(buf, from, end, box); ++n, from = box.end)
        if (box.type == type) {
            found = box;
            return true;
        }
    return false;
}

std::string typeText(Type t)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>((t >> (24 - 8 * i)) & 0xFF);
    return s;
}

// The object type of an elementary stream descriptor ("esds" body), or -1.
int objectType(const std::vector<std::uint8_t>& buf, std::size_t pos, std::size_t end)
{
    auto length = [&](std::size_t& p) -> std::int64_t {
        std::int64_t n = 0;
        for (int i = 0; i < 4 && p < end; ++i) {
            const std::uint8_t b = buf[p++];
            n = n << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return n;
        }
        return -1;
    };
    pos += 4; // version and flags
    if (pos >= end || buf[pos++] != 0x03 || length(pos) < 0)
        return -1;
    if (end - pos < 3)
        return -1;
    const std::uint8_t flags = buf[pos + 2];
    pos += 3;
    if (flags & 0x80)
        pos += 2;
    if (flags & 0x40) {
        if (pos >= end)
            return -1;
        pos += 1 + buf[pos];
    }
    if (flags & 0x20)
        pos += 2;
    if (pos >= end || buf[pos++] != 0x04 || length(pos) < 0 || pos >= end)
        return -1;
    return buf[pos];
}

struct Track {
    std::uint32_t id = 0;
    Type handler = 0;
    std::uint32_t timescale = 0;
    std::uint64_t mediaDuration = 0;
    std::uint64_t tkhdDuration = 0;
    bool hasEdits = false;
    std::uint64_t editDuration = 0; // in the movie's timescale
    std::string codecId;
    std::string fourcc; // a video codec named by its own FourCC inside the entry
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasEntry = false;
    std::uint32_t sttsEntries = 0;
    std::uint32_t firstDelta = 0;
    std::uint64_t sampleCount = 0;
    // Fragments.
    std::uint32_t defaultDuration = 0; // from "trex"
    std::uint64_t fragmentSamples = 0;
    std::uint64_t fragmentEnd = 0;     // end of the last fragment seen, in the media's timescale
    // The one default duration the runs without their own durations used (0
    // when several): the nominal rate, as a muxer gives a film's first run
    // its own durations and the others the default.
    std::uint32_t fragmentDelta = 0;
    bool fragmentDeltaSet = false;
    std::int64_t lastTrun = -1;        // the last fragment run with per-sample durations, to read at the end
    std::uint64_t lastTrunStart = 0;
    std::uint32_t lastTrunFlags = 0;
};

struct Movie {
    bool found = false;
    std::uint32_t timescale = 0;
    std::uint64_t duration = 0;
    bool fragmented = false;
    std::uint64_t fragmentDuration = 0; // "mehd"
    std::vector<Track> tracks;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> trackDefaults; // "trex": track and sample duration
    bool fragmentsCounted = true; // every fragment walked, so the samples are the film's
    bool fragmentEndKnown = true; // the last fragment was read
};

// Version-dependent fields of a full box's body: (v0 width, v1 width).
std::uint64_t field(const std::vector<std::uint8_t>& b, std::size_t v0, std::size_t v1, int width0, int width1, bool& ok)
{
    const bool v1box = !b.empty() && b[0] == 1;
    const std::size_t at = v1box ? v1 : v0;
    const int width = v1box ? width1 : width0;
    if (b.size() < at + static_cast<std::size_t>(width)) {
        ok = false;
        return 0;
    }
    return width == 8 ? bigEndian64(&b[at]) : width == 4 ? bigEndian32(&b[at]) : bigEndian16(&b[at]);
}

// The timescale and duration of a movie or media header ("mvhd", "mdhd"),
// which lay them out alike; left as they are when the box is too short.
void readTimescaleAndDuration(BoundedReader& file, const Box& box, std::uint32_t& timescale, std::uint64_t& duration)
{
    const auto body = readBody(file, box, 32);
    bool ok = true;
    const auto scale = static_cast<std::uint32_t>(field(body, 12, 20, 4, 4, ok));
    const std::uint64_t d = field(body, 16, 24, 4, 8, ok);
    if (ok) {
        timescale = scale;
        duration = d;
    }
}

void readSampleEntry(const std::vector<std::uint8_t>& body, Track& t)
{
    // version and flags, entry count, then the first entry.
    if (body.size() < 16 || bigEndian32(&body[4]) == 0)
        return;
    MemoryBox entry;
    if (!memoryBox(body, 8, body.size(), entry))
        return;
    Type type = entry.type;
    const std::size_t e = entry.body - 8;
    std::size_t children = 0;
    if (t.handler == boxType("vide")) {
        if (entry.end < e + 86)
            return;
        t.width = static_cast<std::int32_t>(bigEndian16(&body[e + 32]));
        t.height = static_cast<std::int32_t>(bigEndian16(&body[e + 34]));
        children = e + 86;
    } else {
        if (entry.end < e + 36)
            return;
        const std::uint32_t version = bigEndian16(&body[e + 16]);
        children = e + 36 + (version == 1 ? 16 : version == 2 ? 36 : 0);
    }
    MemoryBox child;
    if ((type == boxType("encv") || type == boxType("enca")) &&
        findMemoryBox(body, children, entry.end, boxType("sinf"), child)) {
        MemoryBox format;
        if (findMemoryBox(body, child.body, child.end, boxType("frma"), format) && format.end - format.body >= 4)
            type = bigEndian32(&body[format.body]);
    }
    t.codecId = typeText(type);
    t.hasEntry = true;
    if (type == boxType("mp4a") || type == boxType("mp4v")) {
        MemoryBox esds;
        bool has = findMemoryBox(body, children, entry.end, boxType("esds"), esds);
        MemoryBox wave;
        if (!has && findMemoryBox(body, children, entry.end, boxType("wave"), wave))
            has = findMemoryBox(body, wave.body, wave.end, boxType("esds"), esds);
        const int oti = has ? objectType(body, esds.body, esds.end) : -1;
        if (oti >= 0) {
            static constexpr char kHex[] = "0123456789abcdef";
            t.codecId += '.';
            t.codecId += kHex[oti >> 4];
            t.codecId += kHex[oti & 0xF];
        }
    }
}

void readStbl(BoundedReader& file, const Box& stbl, Track& t)
{
    forEachChild(file, stbl.body, stbl.end, [&](const Box& b) {
        if (b.type == boxType("stsd")) {
            readSampleEntry(readBody(file, b), t);
        } else if (b.type == boxType("stts")) {
            const auto body = readBody(file, b, 16);
            if (body.size() >= 8)
                t.sttsEntries = bigEndian32(&body[4]);
            if (body.size() >= 16 && t.sttsEntries >= 1)
                t.firstDelta = bigEndian32(&body[12]);
        } else if (b.type == boxType("stsz") || b.type == boxType("stz2")) {
            const auto body = readBody(file, b, 12);
            if (body.size() >= 12)
                t.sampleCount = bigEndian32(&body[8]);
        }
        return true;
    });
}

void readTrak(BoundedReader& file, const Box& trak, Track& t)
{
    forEachChild(file, trak.body, trak.end, [&](const Box& b) {
        if (b.type == boxType("tkhd")) {
            const auto body = readBody(file, b, 40);
            bool ok = true;
            t.id = static_cast<std::uint32_t>(field(body, 12, 20, 4, 4, ok));
            const std::uint64_t d = field(body, 20, 28, 4, 8, ok);
            if (ok)
                t.tkhdDuration = d;
        } else if (b.type == boxType("edts")) {
            forEachChild(file, b.body, b.end, [&](const Box& e) {
                if (e.type != boxType("elst"))
                    return true;
                const auto body = readBody(file, e, 8 + kMaxEdits * 20);
                if (body.size() < 8)
                    return false;
                const bool v1 = body[0] == 1;
                const std::size_t width = v1 ? 20 : 12;
                const std::uint32_t count = std::min(bigEndian32(&body[4]), kMaxEdits);
                std::uint64_t sum = 0;
                for (std::uint32_t i = 0; i < count && 8 + (i + 1) * width <= body.size(); ++i)
                    sum += v1 ? bigEndian64(&body[8 + i * width]) : bigEndian32(&body[8 + i * width]);
                t.hasEdits = count > 0;
                t.editDuration = sum;
                return false;
            });
        } else if (b.type == boxType("mdia")) {
            forEachChild(file, b.body, b.end, [&](const Box& m) {
                if (m.type == boxType("mdhd")) {
                    readTimescaleAndDuration(file, m, t.timescale, t.mediaDuration);
                } else if (m.type == boxType("hdlr")) {
                    const auto body = readBody(file, m, 12);
                    if (body.size() >= 12)
                        t.handler = bigEndian32(&body[8]);
                } else if (m.type == boxType("minf")) {
                    forEachChild(file, m.body, m.end, [&](const Box& s) {
                        if (s.type == boxType("stbl"))
                            readStbl(file, s, t);
                        return true;
                    });
                }
                return true;
            });
        }
        return true;
    });
}

void readMoov(BoundedReader& file, const Box& moov, Movie& movie)
{
    movie.found = true;
    forEachChild(file, moov.body, moov.end, [&](const Box& b) {
        if (b.type == boxType("mvhd")) {
            readTimescaleAndDuration(file, b, movie.timescale, movie.duration);
        } else if (b.type == boxType("trak") && movie.tracks.size() < kMaxTracks) {
            Track t;
            readTrak(file, b, t);
            movie.tracks.push_back(t);
        } else if (b.type == boxType("mvex")) {
            movie.fragmented = true;
            forEachChild(file, b.body, b.end, [&](const Box& x) {
                if (x.type == boxType("mehd")) {
                    const auto body = readBody(file, x, 12);
                    bool ok = true;
                    const std::uint64_t d = field(body, 4, 4, 4, 8, ok);
                    if (ok)
                        movie.fragmentDuration = d;
                } else if (x.type == boxType("trex")) {
                    const auto body = readBody(file, x, 24);
                    if (body.size() >= 16 && movie.trackDefaults.size() < kMaxTracks)
                        movie.trackDefaults.emplace_back(bigEndian32(&body[4]), bigEndian32(&body[12]));
                }
                return true;
            });
        }
        return true;
    });
    for (const auto& [id, duration] : movie.trackDefaults)
        for (Track& t : movie.tracks)
            if (t.id == id)
                t.defaultDuration = duration;
}

Track* trackById(Movie& movie, std::uint32_t id)
{
    for (Track& t : movie.tracks)
        if (t.id == id)
            return &t;
    return nullptr;
}

// One track fragment: its defaults, its decode time and its runs, read by
// their headers.
void readTraf(BoundedReader& file, const Box& traf, Movie& movie)
{
    Track* t = nullptr;
    std::uint32_t defaultDuration = 0;
    bool hasTime = false;
    std::uint64_t time = 0;
    std::uint64_t fragmentLength = 0;
    bool lengthKnown = true;
    forEachChild(file, traf.body, traf.end, [&](const Box& b) {
        if (b.type == boxType("tfhd")) {
            const auto body = readBody(file, b, 32);
            if (body.size() < 8)
                return false;
            t = trackById(movie, bigEndian32(&body[4]));
            if (!t)
                return false;
            const std::uint32_t flags = bigEndian32(&body[0]) & 0xFFFFFF;
            std::size_t at = 8 + (flags & 0x1 ? 8 : 0) + (flags & 0x2 ? 4 : 0);
            defaultDuration = t->defaultDuration;
            if ((flags & 0x8) && body.size() >= at + 4)
                defaultDuration = bigEndian32(&body[at]);
        } else if (b.type == boxType("tfdt") && t) {
            const auto body = readBody(file, b, 12);
            bool ok = true;
            const std::uint64_t v = field(body, 4, 4, 4, 8, ok);
            if (ok) {
                hasTime = true;
                time = v;
            }
        } else if (b.type == boxType("trun") && t) {
            const auto body = readBody(file, b, 8);
            if (body.size() < 8)
                return false;
            const std::uint32_t flags = bigEndian32(&body[0]) & 0xFFFFFF;
            const std::uint32_t count = bigEndian32(&body[4]);
            t->fragmentSamples += count;
            if (flags & 0x100) {
                t->lastTrun = b.start;
                t->lastTrunStart = (hasTime ? time : t->fragmentEnd) + fragmentLength;
                t->lastTrunFlags = flags;
                lengthKnown = false;
            } else {
                fragmentLength += std::uint64_t(count) * defaultDuration;
                if (!t->fragmentDeltaSet) {
                    t->fragmentDelta = defaultDuration;
                    t->fragmentDeltaSet = true;
                } else if (t->fragmentDelta != defaultDuration) {
                    t->fragmentDelta = 0;
                }
            }
        }
        return true;
    });
    if (!t)
        return;
    const std::uint64_t start = hasTime ? time : t->fragmentEnd;
    if (lengthKnown) {
        t->fragmentEnd = std::max(t->fragmentEnd, start + fragmentLength);
        t->lastTrun = -1;
    }
}

// The end of the track's last run with per-sample durations: its start and
// the sum of its samples' durations.
void readLastRun(BoundedReader& file, Track& t, std::int64_t fileSize)
{
    if (t.lastTrun < 0)
        return;
    Box b;
    if (!readBox(file, t.lastTrun, fileSize, b))
        return;
    const std::size_t fields = (t.lastTrunFlags & 0x100 ? 4 : 0) + (t.lastTrunFlags & 0x200 ? 4 : 0) +
                               (t.lastTrunFlags & 0x400 ? 4 : 0) + (t.lastTrunFlags & 0x800 ? 4 : 0);
    const std::size_t head = 8 + (t.lastTrunFlags & 0x1 ? 4 : 0) + (t.lastTrunFlags & 0x4 ? 4 : 0);
    const auto cap = static_cast<std::size_t>(std::max<std::int64_t>(0, file.allowanceLeft()));
    const auto body = readBody(file, b, cap);
    if (body.size() < 8)
        return;
    const std::uint32_t count = bigEndian32(&body[4]);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count && head + (i + 1) * fields <= body.size(); ++i)
        sum += bigEndian32(&body[head + i * fields]);
    t.fragmentEnd = std::max(t.fragmentEnd, t.lastTrunStart + sum);
}

void readMoof(BoundedReader& file, const Box& moof, Movie& movie)
{
    forEachChild(file, moof.body, moof.end, [&](const Box& b) {
        if (b.type == boxType("traf"))
            readTraf(file, b, movie);
        return true;
    });
}

// Walks the top-level boxes from `pos`, reading the fragments, until the
// file ends (true) or the walk's fragments or allowance run out (false).
bool walkFragments(BoundedReader& file, std::int64_t pos, Movie& movie)
{
    Box box;
    for (int n = 0; n < kMaxWalkedFragments * 2 + 16; ++n, pos = box.end) {
        if (pos >= file.size())
            return true;
        if (!readBox(file, pos, file.size(), box))
            return false;
        if (box.type == boxType("moof")) {
            if (file.allowanceLeft() < kFragmentReserve)
                return false;
            readMoof(file, box, movie);
        }
    }
    return false;
}

// Where the last fragments begin: the last entry of the fragment random
// access box at the file's end ("mfra", found through its "mfro"), else the
// last "moof" followed by its "mfhd" among the file's last bytes; -1 when
// neither is there.
std::int64_t lastFragments(BoundedReader& file)
{
    const std::int64_t size = file.size();
    std::array<std::uint8_t, 16> mfro{};
    if (size >= 16 && file.read(size - 16, mfro.data(), 16) == 16 && std::memcmp(&mfro[4], "mfro", 4) == 0) {
        const std::uint32_t mfraSize = bigEndian32(&mfro[12]);
        Box mfra;
        std::int64_t last = -1;
        if (mfraSize >= 16 && mfraSize <= size && readBox(file, size - mfraSize, size, mfra) && mfra.type == boxType("mfra"))
            forEachChild(file, mfra.body, mfra.end, [&](const Box& b) {
                if (b.type != boxType("tfra"))
                    return true;
                std::array<std::uint8_t, 16> h{};
                if (b.end - b.body < 16 || file.read(b.body, h.data(), 16) != 16)
                    return true;
                const bool v1 = h[0] == 1;
                const std::uint32_t sizes = bigEndian32(&h[8]);
                const std::uint32_t count = bigEndian32(&h[12]);
                const std::int64_t entry = (v1 ? 16 : 8) + ((sizes >> 4) & 3) + ((sizes >> 2) & 3) + (sizes & 3) + 3;
                const std::int64_t at = b.body + 16 + (std::int64_t(count) - 1) * entry;
                std::array<std::uint8_t, 16> e{};
                if (count == 0 || at + entry > b.end || file.read(at, e.data(), 16) < (v1 ? 16u : 8u))
                    return true;
                const std::uint64_t offset = v1 ? bigEndian64(&e[8]) : bigEndian32(&e[4]);
                if (offset < static_cast<std::uint64_t>(size))
                    last = std::max(last, static_cast<std::int64_t>(offset));
                return true;
            });
        if (last >= 0)
            return last;
    }
    const std::int64_t tailStart = std::max<std::int64_t>(0, size - static_cast<std::int64_t>(kFragmentTail));
    std::vector<std::uint8_t> tail;
    if (!file.readExactly(tailStart, static_cast<std::size_t>(size - tailStart), tail))
        return -1;
    for (std::size_t i = tail.size() >= 16 ? tail.size() - 16 : 0; i >= 4; --i)
        if (std::memcmp(&tail[i], "moof", 4) == 0 && std::memcmp(&tail[i + 8], "mfhd", 4) == 0)
            return tailStart + static_cast<std::int64_t>(i) - 4;
    return -1;
}

const std::array kFilmBrands{
    "isom", "iso2", "iso3", "iso4", "iso5", "iso6", "iso7", "iso8", "iso9", "mp41", "mp42", "mp71", "avc1",
    "M4V ", "M4VH", "M4VP", "M4A ", "M4B ", "M4P ", "qt  ", "3gp4", "3gp5", "3gp6", "3gp7", "3gp8", "3gp9",
    "3g2a", "3g2b", "3g2c", "3ge6", "3ge7", "3gg6", "3gs7", "mmp4", "dash", "msdh", "msix", "MSNV", "NDAS",
    "NDSC", "NDSH", "NDSM", "NDSP", "NDSS", "NDXC", "NDXH", "NDXM", "NDXP", "NDXS", "XAVC", "f4v ", "f4p ",
    "f4a ", "f4b ", "hvc1", "av01", "cmfc", "cmf2", "iso6", "mp21", "caqv", "MQT ", "CAEP", "ROSS",
};

bool isFilmBrand(Type brand)
{
    const std::string text = typeText(brand);
    return std::any_of(kFilmBrands.begin(), kFilmBrands.end(), [&](const char* b) { return text == b; });
}

// The format's name from the file type box: "QuickTime", "3GP" or "MP4";
// empty when no brand is one of a film.
std::string containerName(BoundedReader& file, const Box& ftyp)
{
    const auto body = readBody(file, ftyp, 256);
    if (body.size() < 4)
        return {};
    const Type major = bigEndian32(&body[0]);
    bool film = isFilmBrand(major);
    for (std::size_t at = 8; !film && at + 4 <= body.size(); at += 4)
        film = isFilmBrand(bigEndian32(&body[at]));
    if (!film)
        return {};
    const std::string m = typeText(major);
    if (m == "qt  ")
        return "QuickTime";
    if (m.starts_with("3g"))
        return "3GP";
    return "MP4";
}

double seconds(std::uint64_t units, std::uint32_t scale)
{
    return scale == 0 ? 0.0 : static_cast<double>(units) / scale;
}

// The track's running time in seconds: its edits, else its media.
double trackSeconds(const Movie& movie, const Track& t)
{
    if (t.hasEdits && movie.timescale > 0 && t.editDuration > 0)
        return seconds(t.editDuration, movie.timescale);
    const double media = seconds(t.mediaDuration, t.timescale);
    return movie.fragmentEndKnown ? std::max(media, seconds(t.fragmentEnd, t.timescale)) : media;
}

} // namespace

bool hasMp4Signature(std::span<const std::uint8_t> head)
{
    if (head.size() < 8)
        return false;
    static constexpr std::array kFirstBoxes{"ftyp", "styp", "moov", "mdat", "free", "skip", "wide", "pnot", "sidx", "moof"};
    const std::string type(reinterpret_cast<const char*>(head.data() + 4), 4);
    return std::any_of(kFirstBoxes.begin(), kFirstBoxes.end(), [&](const char* b) { return type == b; });
}

bool readMp4(BoundedReader& file, ContainerFacts& facts)
{
    Movie movie;
    std::string name = "QuickTime"; // a file without a file type box is an older QuickTime movie
    bool brandChecked = false;
    Box box;
    std::int64_t pos = 0;
    for (int n = 0; n < kMaxTopBoxes && readBox(file, pos, file.size(), box); ++n, pos = box.end) {
        if (box.type == boxType("ftyp") && !brandChecked) {
            brandChecked = true;
            name = containerName(file, box);
            if (name.empty())
                return false;
        } else if (box.type == boxType("moov") && !movie.found) {
            readMoov(file, box, movie);
            if (movie.fragmented && !walkFragments(file, box.end, movie)) {
                // Too many fragments to walk: the last ones give the running
                // time, and the samples are not all counted.
                movie.fragmentsCounted = false;
                const std::int64_t last = lastFragments(file);
                movie.fragmentEndKnown = last > box.end && walkFragments(file, last, movie);
            }
            break;
        }
    }
    if (!movie.found)
        return false;

    const Track* video = nullptr;
    const Track* audio = nullptr;
    int audioTracks = 0;
    int videoTracks = 0;
    for (Track& t : movie.tracks) {
        if (!t.hasEntry)
            continue;
        readLastRun(file, t, file.size());
        if (t.handler == boxType("vide")) {
            ++videoTracks;
            if (!video)
                video = &t;
        } else if (t.handler == boxType("soun")) {
            ++audioTracks;
            if (!audio)
                audio = &t;
        }
    }
    if (!video && !audio)
        return false;

    facts.container = name;
    facts.videoTracks = videoTracks;
    facts.audioTracks = audioTracks;
    if (video) {
        facts.videoCodecId = video->codecId;
        facts.videoFourcc = fourccOfVideoCodec(video->codecId);
        facts.width = video->width;
        facts.height = video->height;
    }
    if (audio) {
        facts.audioCodecId = audio->codecId;
        const AudioCodecName names = audioCodecName(audio->codecId);
        facts.audioShortName = names.shortName;
        facts.audioDialogName = names.dialogName;
    }

    // The running time: the movie header's, else the fragments' (declared,
    // else walked), else the longest track's.
    double length = 0.0;
    const bool movieDurationKnown = movie.timescale > 0 && movie.duration > 0 && movie.duration != 0xFFFFFFFFu &&
                                    movie.duration != ~std::uint64_t{0};
    if (movieDurationKnown)
        length = seconds(movie.duration, movie.timescale);
    if (movie.fragmented && movie.fragmentDuration > 0)
        length = std::max(length, seconds(movie.fragmentDuration, movie.timescale));
    for (const Track& t : movie.tracks)
        if (t.hasEntry && (!movieDurationKnown || movie.fragmented))
            length = std::max(length, trackSeconds(movie, t));
    facts.seconds = length;

    if (video && video->timescale > 0) {
        const std::uint64_t samples = video->sampleCount + video->fragmentSamples;
        if (movie.fragmentsCounted)
            facts.frames = static_cast<std::int64_t>(std::min<std::uint64_t>(samples, INT64_MAX));
        else if (video->fragmentDelta > 0)
            // Too many fragments to count: the running time at the nominal rate.
            facts.frames = static_cast<std::int64_t>(
                std::min(seconds(video->fragmentEnd, video->timescale) * video->timescale / video->fragmentDelta + 0.5, 9e18));
        const double mediaSeconds =
            std::max(seconds(video->mediaDuration, video->timescale), seconds(video->fragmentEnd, video->timescale));
        if (video->fragmentSamples == 0 && video->sttsEntries == 1 && video->firstDelta > 0)
            facts.fps = static_cast<double>(video->timescale) / video->firstDelta;
        else if (video->sampleCount == 0 && video->fragmentSamples > 0 && video->fragmentDelta > 0)
            facts.fps = static_cast<double>(video->timescale) / video->fragmentDelta;
        else if (movie.fragmentsCounted && samples > 0 && mediaSeconds > 0)
            facts.fps = static_cast<double>(samples) / mediaSeconds;
    }
    return true;
}
