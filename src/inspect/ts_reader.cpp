// Transport streams read from their head and tail: PSI sections assembled
// over packets, the PMT's streams, the video's parameter sets and the PES
// presentation times.
#include "inspect/ts_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "inspect/container_codes.h"
#include "inspect/crc32_msb.h"
#include "inspect/h26x_sps.h"
#include "inspect/mpeg_scanner.h"
#include "inspect/program_stream_audio.h"

namespace {

// The packet itself is 188 bytes in every layout. Periods of 192 and 204 only add bytes between
// packets, so steps use the period while payload bounds use this size.
constexpr int kPacket = 188;
constexpr int kSyncsWanted = 8;
constexpr std::size_t kMaxSection = 1024;
constexpr std::size_t kMaxPrograms = 64;
constexpr std::size_t kMaxStreams = 32;
constexpr std::size_t kPesStartBytes = 16384;
constexpr std::size_t kMaxRateSamples = 128;
constexpr std::size_t kAudioBytes = 4096;
constexpr std::size_t kMaxSniffed = 8;
// Presentation times are 33-bit counts of a 90 kHz clock, so they start again from 0 after about
// 26.5 hours.
constexpr std::int64_t kWrap = std::int64_t(1) << 33;
// Pictures shown before the first one in the file (B-frames of an open
// GOP) come among its first few and lie at most this far before it.
constexpr std::int64_t kMaxReorder = 5 * 90000;
// Counted by the size of rateSamples, which grows by one with each time: the second to the
// sixteenth time may still move the start back.
constexpr std::size_t kReorderedTimes = 16;

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Fails at the first byte that is not a sync. When the buffer ends early, fewer than `wanted` will
// do, but never fewer than the smaller of `wanted` and 3.
bool syncsAt(std::span<const std::uint8_t> b, std::size_t from, int period, int wanted)
{
    int seen = 0;
    for (std::size_t p = from; p < b.size() && seen < wanted; p += static_cast<std::size_t>(period), ++seen)
        if (b[p] != 0x47)
            return false;
    return seen >= std::min(wanted, 3);
}

// A 0x47 can also occur inside a payload, so a candidate counts only when two more follow at the
// packet distance. The last two packets of a buffer can therefore not be found this way.
std::optional<std::size_t> findSync(std::span<const std::uint8_t> b, std::size_t from, int period)
{
    for (std::size_t o = from; o + kPacket <= b.size(); ++o)
        if (b[o] == 0x47 && syncsAt(b, o, period, 3))
            return o;
    return std::nullopt;
}

// Calls fn(pid, unitStart, payload, size) for each packet with a payload.
template <typename Fn>
void forEachPacket(std::span<const std::uint8_t> b, int period, std::size_t first, Fn&& fn)
{
    std::size_t p = first;
    while (p + kPacket <= b.size()) {
        // When the sync is lost, the search resumes one byte further on, not one period, because
        // the damage may have shifted the packets by any number of bytes.
        if (b[p] != 0x47) {
            const auto again = findSync(b, p + 1, period);
            if (!again)
                return;
            p = *again;
            continue;
        }
        const std::uint8_t* t = b.data() + p;
        // The step is taken before the filters below, so that each `continue` goes on to the next
        // packet instead of looping on this one.
        p += static_cast<std::size_t>(period);
        if (t[1] & 0x80) // transport_error_indicator
            continue;
        const int pid = (t[1] & 0x1f) << 8 | t[2];
        // Bit 0 says that a payload is present, bit 1 that an adaptation field comes before it: 1
        // is payload only, 2 adaptation field only, 3 both.
        const int control = t[3] >> 4 & 3;
        if (!(control & 1) || (t[3] & 0xc0)) // no payload, or scrambled
            continue;
        int start = 4;
        // The field's length byte does not count itself. A length of 7 puts the payload at 4 + 1 +
        // 7 = 12, and 183 puts it at 188, which leaves none. What passes the next test has at
        // least one byte, so callers may read d[0].
        if (control & 2)
            start += 1 + t[4];
        if (start >= kPacket) // the adaptation field claims the whole packet
            continue;
        if (!fn(pid, (t[1] & 0x40) != 0, t + start, static_cast<std::size_t>(kPacket - start)))
            return;
    }
}

// Gathers the PSI sections of one PID over its packets.
class SectionAssembler {
public:
    template <typename Fn>
    void feed(bool unitStart, const std::uint8_t* d, std::size_t n, Fn&& onSection)
    {
        // In a packet that starts a unit, the first payload byte tells how many bytes still belong
        // to the section before. Those complete the old section first; only then is the buffer
        // cleared for the new one.
        if (unitStart) {
            const std::size_t pointer = d[0];
            if (1 + pointer > n)
                return;
            if (active_)
                append(d + 1, pointer, onSection);
            buf_.clear();
            active_ = true;
            append(d + 1 + pointer, n - 1 - pointer, onSection);
        } else if (active_) {
            append(d, n, onSection);
        }
    }

private:
    template <typename Fn>
    void append(const std::uint8_t* d, std::size_t n, Fn&& onSection)
    {
        if (!active_)
            return;
        // The subtraction cannot go below zero: while active_ holds, the loop below leaves less
        // than one section, at most 1023 bytes, in the buffer. When active_ is dropped, leftovers
        // stay until the next unit start clears them.
        buf_.insert(buf_.end(), d, d + std::min(n, kMaxSection + kPacket - buf_.size()));
        while (active_ && buf_.size() >= 3) {
            if (buf_[0] == 0xff) { // stuffing ends the sections of this packet
                active_ = false;
                break;
            }
            // The 12-bit length counts the bytes after itself, hence the 3 added: B0 0D gives 3 +
            // 13 = 16, a PAT with one program. The minimum of 12 is 8 header bytes and 4 of CRC,
            // which lets the handlers read the header and subtract 4 without checking.
            const std::size_t length = 3 + ((buf_[1] & 0x0f) << 8 | buf_[2]);
            if (length > kMaxSection || length < 12) {
                active_ = false;
                break;
            }
            if (buf_.size() < length)
                break;
            // A CRC run over the section together with its stored CRC leaves 0 when intact. The
            // two bits ask for the long section syntax and for a table in force now, not one
            // announced for later.
            if (crc32Msb(buf_.data(), length, 0xffffffffu) == 0 && (buf_[1] & 0x80) && (buf_[5] & 1))
                onSection(buf_.data(), length);
            // Several sections may follow one another in a packet, so the loop goes on with what
            // is left behind this one.
            buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(length));
        }
    }

    std::vector<std::uint8_t> buf_;
    bool active_ = false;
};

struct Stream {
    int type = 0;
    int pid = 0;
    TsStreamKind kind;
};

// `parsed` means that a PMT was accepted, even one without streams; it keeps later repeats from
// replacing the streams.
struct Program {
    int number = 0;
    int pmtPid = 0;
    bool parsed = false;
    std::vector<Stream> streams;
};

// The descriptors of a PMT loop: the registration and the tags that name
// an audio codec.
TsDescriptors readDescriptors(const std::uint8_t* d, std::size_t n)
{
    TsDescriptors out;
    std::size_t i = 0;
    while (i + 2 <= n) {
        const int tag = d[i];
        const std::size_t len = d[i + 1];
        if (i + 2 + len > n)
            break;
        // Only the first registration of four bytes or more is kept, as a big-endian number: 41 43
        // 2D 33, the letters AC-3, becomes 0x41432D33. A later or shorter one just sets its tag
        // bit like other descriptors.
        if (tag == 0x05 && len >= 4 && out.registration == 0)
            out.registration = std::uint32_t(d[i + 2]) << 24 | std::uint32_t(d[i + 3]) << 16 |
                               std::uint32_t(d[i + 4]) << 8 | d[i + 5];
        else
            out.tags.set(static_cast<std::size_t>(tag));
        i += 2 + len;
    }
    return out;
}

// Needs a section of at least 12 bytes, as SectionAssembler delivers. If the program descriptors
// overrun the section, the program stays unparsed and a later PMT can still fill it. A stream
// entry that overruns only ends the list, and the streams before it are kept.
void readPmt(const std::uint8_t* s, std::size_t length, Program& program)
{
    const std::size_t end = length - 4;
    const std::size_t infoLength = be16(s + 10) & 0x0fff;
    if (12 + infoLength > end)
        return;
    const TsDescriptors programDescriptors = readDescriptors(s + 12, infoLength);
    program.parsed = true;
    program.streams.clear();
    std::size_t i = 12 + infoLength;
    while (i + 5 <= end && program.streams.size() < kMaxStreams) {
        Stream st;
        st.type = s[i];
        st.pid = be16(s + i + 1) & 0x1fff;
        const std::size_t esInfo = be16(s + i + 3) & 0x0fff;
        if (i + 5 + esInfo > end)
            break;
        // The program's registration is passed along with the stream's own descriptors, because
        // the meaning of a private stream type can depend on it.
        const TsDescriptors descriptors = readDescriptors(s + i + 5, esInfo);
        st.kind = classifyTsStream(st.type, descriptors, programDescriptors.registration);
        // A stream on a PSI PID (the PMT pointing to itself) carries no PES.
        if (st.pid != 0 && st.pid != program.pmtPid && st.pid != 0x1fff)
            program.streams.push_back(st);
        i += 5 + esInfo;
    }
}

std::optional<std::int64_t> pesTime(const std::uint8_t* d, std::size_t n)
{
    if (n < 14 || d[0] != 0 || d[1] != 0 || d[2] != 1 || (d[6] & 0xc0) != 0x80 || !(d[7] & 0x80))
        return std::nullopt;
    const std::uint8_t* t = d + 9;
    // The 33 bits are spread as 3, 15 and 15 with a marker bit after each group, which the shifts
    // drop. Bytes 21 00 05 BF 21 give 2 << 15 plus 191 << 7 plus 16, which is 90000, or one
    // second.
    return std::int64_t(t[0] >> 1 & 7) << 30 | std::int64_t(t[1]) << 22 | std::int64_t(t[2] >> 1) << 15 |
           std::int64_t(t[3]) << 7 | t[4] >> 1;
}

// The difference a - b of two 33-bit times, taken the short way round.
std::int64_t timeDiff(std::int64_t a, std::int64_t b)
{
    // The result lies from -2^32 up to just under 2^32 ticks, about 13 hours either way. With a =
    // 10 and b = 2^33 - 20 the sum gives 30; with the two exchanged it gives -30.
    std::int64_t d = (a - b) % kWrap;
    if (d < 0)
        d += kWrap;
    return d >= kWrap / 2 ? d - kWrap : d;
}

// The payload that follows a PES header, or the whole payload of a packet
// that continues one.
void appendEs(bool unitStart, const std::uint8_t* d, std::size_t n, std::vector<std::uint8_t>& es, bool& started,
              std::size_t most)
{
    if (unitStart) {
        if (n < 9 || d[0] != 0 || d[1] != 0 || d[2] != 1)
            return;
        // Byte 8 holds the length of the optional header fields, so the stream's data begins that
        // far after the nine fixed bytes. A header that fills the whole packet adds nothing here.
        const std::size_t from = 9 + std::size_t(d[8]);
        if (from >= n)
            return;
        started = true;
        d += from;
        n -= from;
    } else if (!started) {
        return;
    }
    // The inner min keeps the room left from wrapping below zero, should the buffer already hold
    // more than `most`.
    es.insert(es.end(), d, d + std::min(n, most - std::min(most, es.size())));
}

// The end of the NAL unit that starts at `from`: the next 00 00 00 or 00 00 01.
std::size_t nalEnd(const std::vector<std::uint8_t>& es, std::size_t from)
{
    for (std::size_t i = from; i + 2 < es.size(); ++i)
        if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] <= 1)
            return i;
    return es.size();
}

// Tries each 00 00 01 in turn and stops at the first header that gives usable values; a failed one
// does not end the search. When nothing fits, f is left as it was, which the caller sees from a
// width of 0.
void readVideoHeaders(const std::vector<std::uint8_t>& es, TsStreamKind::Video video, HeaderFacts& f)
{
    for (std::size_t i = 0; i + 4 < es.size(); ++i) {
        if (es[i] != 0 || es[i + 1] != 0 || es[i + 2] != 1)
            continue;
        const std::uint8_t* p = es.data() + i;
        if (video == TsStreamKind::Video::Mpeg12) {
            // The 0x20 bit is the marker that the standard sets to 1 after the bit rate, which
            // helps to tell a real sequence header from chance bytes.
            if (p[3] != 0xb3 || i + 12 > es.size() || !(p[10] & 0x20))
                continue;
            // Width and height are 12 bits each and share the middle byte: 2D 02 40 gives 0x2D0 =
            // 720 and 0x240 = 576.
            const std::int32_t w = p[4] << 4 | p[5] >> 4;
            const std::int32_t h = (p[5] & 0x0f) << 8 | p[6];
            const double fps = mpegFrameRate(p[7] & 0x0f);
            if (w == 0 || h == 0 || fps == 0)
                continue;
            f.width = w;
            f.height = h;
            f.fps = fps;
            return;
        }
        const std::size_t start = i + 3;
        std::optional<SpsFacts> sps;
        // The NAL type is the low five bits of the header byte for H.264 (67 gives 7) and the six
        // bits above the lowest for HEVC (42 gives 33). The parsers get the unit with its header
        // byte.
        if (video == TsStreamKind::Video::H264 && (p[3] & 0x1f) == 7)
            sps = parseH264Sps(es.data() + start, nalEnd(es, start) - start);
        else if (video == TsStreamKind::Video::Hevc && (p[3] >> 1 & 0x3f) == 33)
            sps = parseHevcSps(es.data() + start, nalEnd(es, start) - start);
        if (sps) {
            f.width = sps->width;
            f.height = sps->height;
            f.fps = sps->fps;
            return;
        }
    }
}

// The audio codec of a PES packet's first frame, by its sync word: ADTS
// (AAC), MPEG audio, AC-3 or E-AC-3, DTS; empty when it is none of these.
std::string sniffAudio(const std::uint8_t* d, std::size_t n)
{
    if (n < 9 || d[0] != 0 || d[1] != 0 || d[2] != 1 || (d[6] & 0xc0) != 0x80)
        return {};
    const int id = d[3];
    if (id != 0xbd && (id < 0xc0 || id > 0xdf))
        return {};
    // The frame has to begin within this one packet's payload, with six bytes present, since the
    // AC-3 test reads p[5].
    const std::size_t at = 9 + std::size_t(d[8]);
    if (at + 6 > n)
        return {};
    const std::uint8_t* p = d + at;
    // ADTS is tested before MPEG audio because its sync also matches the looser mask below: FF F1
    // passes both, while FF FB, an MPEG layer III header, passes only the second.
    if (p[0] == 0xff && (p[1] & 0xf6) == 0xf0)
        return "aac";
    if (p[0] == 0xff && (p[1] & 0xe0) == 0xe0)
        return mpegAudioKey(std::span<const std::uint8_t>(p, n - at));
    if (p[0] == 0x0b && p[1] == 0x77)
        return (p[5] >> 3) > 10 ? "eac3" : "ac3";
    // The top five bits of p[5] are the bitstream id: 40 gives 8, AC-3, and 80 gives 16, E-AC-3.
    if (p[0] == 0x7f && p[1] == 0xfe && p[2] == 0x80 && p[3] == 0x01)
        return "dts";
    return {};
}

// The frame rate from the shortest step between the presentation times.
double rateFromTimes(std::vector<std::int64_t> times)
{
    if (times.size() < 2)
        return 0.0;
    // Times arrive in decoding order, so they are sorted in this copy first. 0, 10800, 3600, 7200
    // then step by 3600, which is 25 frames per second; equal times are passed over.
    std::sort(times.begin(), times.end());
    std::int64_t step = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const std::int64_t d = times[i] - times[i - 1];
        if (d > 0 && (step == 0 || d < step))
            step = d;
    }
    // Between 1 and 300 frames per second.
    return step >= 300 && step <= 90000 ? 90000.0 / double(step) : 0.0;
}

} // namespace

// Tries every offset within one packet for each size in turn, and the first fit wins. Up to eight
// syncs are asked for, fewer in a short head; under 376 bytes not even two 188-byte packets fit,
// and there is no layout. In M2TS the offset found is that of the sync byte, behind the four extra
// bytes.
std::optional<TsLayout> findTsLayout(std::span<const std::uint8_t> head)
{
    for (const int size : {188, 192, 204}) {
        const int packets = static_cast<int>(head.size() / static_cast<std::size_t>(size));
        const int wanted = std::min(kSyncsWanted, packets);
        if (wanted < 2)
            continue;
        for (int o = 0; o < size; ++o) {
            bool all = true;
            for (int k = 0; k < wanted && all; ++k) {
                const std::size_t at = static_cast<std::size_t>(o + k * size);
                all = at < head.size() && head[at] == 0x47;
            }
            if (all)
                return TsLayout{size, o};
        }
    }
    return std::nullopt;
}

std::optional<TsFacts> readTransportStream(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail)
{
    const auto layout = findTsLayout(head);
    if (!layout)
        return std::nullopt;
    const int period = layout->packetSize;
    const auto first = static_cast<std::size_t>(layout->syncOffset);

    // The PAT, then the PMTs it names.
    std::vector<Program> programs;
    SectionAssembler pat;
    // Assembler k serves program k, so sections of different PMT PIDs never mix. Programs past the
    // eighth have none of their own and are parsed only when they share a PMT PID with an earlier
    // one.
    std::array<SectionAssembler, 8> pmts;
    bool patSeen = false;
    auto allParsed = [&] {
        // Without patSeen the empty list would count as all parsed, and the scan would stop before
        // the PAT was found.
        return patSeen && std::all_of(programs.begin(), programs.end(), [](const Program& p) { return p.parsed; });
    };
    forEachPacket(head, period, first, [&](int pid, bool unitStart, const std::uint8_t* d, std::size_t n) {
        if (pid == 0 && !patSeen) {
            pat.feed(unitStart, d, n, [&](const std::uint8_t* s, std::size_t length) {
                if (s[0] != 0 || patSeen)
                    return;
                patSeen = true;
                // Entries are four bytes, up to the CRC: 00 01 E1 00 is program 1 with its PMT on
                // PID 0x100. Program number 0 gives the network PID instead of a PMT and is left
                // out.
                for (std::size_t i = 8; i + 4 <= length - 4 && programs.size() < kMaxPrograms; i += 4) {
                    const int number = be16(s + i);
                    const int pmtPid = be16(s + i + 2) & 0x1fff;
                    if (number != 0 && pmtPid != 0 && pmtPid != 0x1fff)
                        programs.push_back(Program{number, pmtPid, false, {}});
                }
            });
            return true;
        }
        for (std::size_t k = 0; k < programs.size() && k < pmts.size(); ++k) {
            if (programs[k].pmtPid != pid || programs[k].parsed)
                continue;
            pmts[k].feed(unitStart, d, n, [&](const std::uint8_t* s, std::size_t length) {
                const int number = be16(s + 3);
                // A PMT PID may be shared by several programs, so a section is matched by its
                // program number as well, and may fill a program other than k.
                for (Program& p : programs)
                    if (s[0] == 2 && p.pmtPid == pid && p.number == number && !p.parsed)
                        readPmt(s, length, p);
            });
            break;
        }
        return !allParsed();
    });

    // Private streams that no descriptor names (ffmpeg's M2TS gives AAC so)
    // are named by the first bytes of their first PES packet.
    std::vector<Stream*> unnamed;
    // The pointers taken here, and later those to the chosen program and its streams, stay good
    // because neither the programs nor their stream lists change from now on. The sniffing has to
    // come before the choice, since a program may have audio only by it.
    for (Program& p : programs)
        for (Stream& s : p.streams)
            if (s.type == 0x06 && s.kind.video == TsStreamKind::Video::None && s.kind.audio.empty() &&
                unnamed.size() < kMaxSniffed)
                unnamed.push_back(&s);
    std::vector<bool> sniffed(unnamed.size(), false);
    if (!unnamed.empty())
        forEachPacket(head, period, first, [&](int pid, bool unitStart, const std::uint8_t* d, std::size_t n) {
            bool left = false;
            for (std::size_t k = 0; k < unnamed.size(); ++k) {
                if (!sniffed[k] && unitStart && unnamed[k]->pid == pid) {
                    unnamed[k]->kind.audio = sniffAudio(d, n);
                    // Marked even when no codec was recognised: each stream gets one try, and the
                    // scan ends once all have had theirs.
                    sniffed[k] = true;
                }
                left = left || !sniffed[k];
            }
            return left;
        });

    // The first program with video, else the first with audio.
    const Program* chosen = nullptr;
    // The second pass, for audio, can only fill `chosen` when the first found no video, because of
    // the test for !chosen.
    for (const bool wantVideo : {true, false}) {
        for (const Program& p : programs) {
            const bool has = std::any_of(p.streams.begin(), p.streams.end(), [&](const Stream& s) {
                return wantVideo ? s.kind.video != TsStreamKind::Video::None : !s.kind.audio.empty();
            });
            if (p.parsed && has && !chosen)
                chosen = &p;
        }
    }
    if (!chosen)
        return std::nullopt;

    TsFacts out;
    out.packetSize = period;
    HeaderFacts& f = out.facts;
    const Stream* video = nullptr;
    const Stream* timed = nullptr;
    const Stream* firstAudio = nullptr;
    f.audioStreams = 0;
    for (const Stream& s : chosen->streams) {
        if (s.kind.video != TsStreamKind::Video::None && !video)
            video = &s;
        if (!s.kind.audio.empty()) {
            if (f.audioStreams == 0) {
                f.audioCodec = s.kind.audio;
                firstAudio = &s;
                if (!timed)
                    timed = &s;
            }
            ++f.audioStreams;
        }
    }
    if (video) {
        // Video takes over the timing from the first audio stream. As the chosen program has one
        // or the other, `timed` is set from here on.
        timed = video;
        f.videoCodecId = video->kind.codecId;
        out.videoStreamType = video->type;
        out.mpegVideo = video->kind.video == TsStreamKind::Video::Mpeg12;
    }

    // The timed stream's presentation times, and the video's headers. An
    // access unit begins a PES packet, so its sequence header or parameter
    // sets lie among the first bytes of one: those are searched, PES by PES,
    // until the headers are found.
    std::vector<std::uint8_t> pesStart;
    bool pesStarted = false;
    // Without video the headers count as found, which also keeps searchPesStart from using the
    // null `video`.
    bool headersFound = video == nullptr;
    auto searchPesStart = [&] {
        if (!headersFound && !pesStart.empty()) {
            readVideoHeaders(pesStart, video->kind.video, f);
            headersFound = f.width > 0;
        }
        pesStart.clear();
    };
    std::optional<std::int64_t> firstTime;
    std::optional<std::int64_t> start;
    std::int64_t latestFromFirst = 0;
    std::vector<std::int64_t> rateSamples;
    // MPEG audio's layer, from its first frames.
    const int layerPid = firstAudio && firstAudio->kind.audio == "mpeg" ? firstAudio->pid : -1;
    std::vector<std::uint8_t> audioEs;
    bool audioStarted = false;
    forEachPacket(head, period, first, [&](int pid, bool unitStart, const std::uint8_t* d, std::size_t n) {
        // Comes before the PID test below, because with video present the audio runs on a
        // different PID from the timed stream.
        if (pid == layerPid && audioEs.size() < kAudioBytes)
            appendEs(unitStart, d, n, audioEs, audioStarted, kAudioBytes);
        if (pid != timed->pid)
            return true;
        if (!headersFound) {
            // A new PES packet begins, so the bytes gathered from the one before are searched and
            // cleared before this packet's are added.
            if (unitStart)
                searchPesStart();
            if (pesStart.size() < kPesStartBytes)
                appendEs(unitStart, d, n, pesStart, pesStarted, kPesStartBytes);
        }
        if (!unitStart)
            return true;
        const auto t = pesTime(d, n);
        if (!t)
            return true;
        if (!start) {
            start = firstTime = *t;
        } else {
            const std::int64_t d0 = timeDiff(*t, *start);
            // With first times 7200, 0 and 3600, the start moves back to 0 at the second. A larger
            // step back is taken for a jump in the clock, not for reordering, and leaves the start
            // alone.
            if (d0 < 0 && d0 > -kMaxReorder && rateSamples.size() < kReorderedTimes)
                start = *t;
        }
        // Rebuilt from the start so that a wrap does not break the order: with a start of 2^33 -
        // 3600, a time of 0 is stored as 2^33, one step of 3600 later.
        if (rateSamples.size() < kMaxRateSamples)
            rateSamples.push_back(*start + timeDiff(*t, *start));
        latestFromFirst = std::max(latestFromFirst, timeDiff(*t, *firstTime));
        return true;
    });
    // The last PES packet in the head has no successor to trigger its search. This has to precede
    // the rate below, which is worked out from the times only when the headers gave none.
    searchPesStart();
    if (layerPid >= 0)
        f.audioCodec = mpegAudioKey(audioEs);
    if (f.fps == 0 && video)
        f.fps = rateFromTimes(rateSamples);

    if (start) {
        // The latest time was measured from the first one seen, as the start could still move;
        // this shifts it to the final start. First 7200, start 0 and latest 82800 make 90000.
        std::int64_t last = std::max<std::int64_t>(0, latestFromFirst + timeDiff(*firstTime, *start));
        auto see = [&](int pid, bool unitStart, const std::uint8_t* d, std::size_t n) {
            if (pid == timed->pid && unitStart)
                if (const auto t = pesTime(d, n)) {
                    const std::int64_t later = timeDiff(*t, *start);
                    if (later > last)
                        last = later;
                }
            return true;
        };
        // The tail begins at any byte of a packet, so its first sync is searched for, with the
        // period known from the head.
        if (const auto tailFirst = findSync(tail, 0, period))
            forEachPacket(tail, period, *tailFirst, see);
        // The last picture lasts a frame. One division of whole ticks, so
        // that every processor's floating point gives the same seconds.
        const std::int64_t frame = video && f.fps > 0 ? std::llround(90000.0 / f.fps) : 0;
        // At 25 frames per second, 25 pictures end with a time of 86400; adding a frame of 3600
        // gives 90000 ticks, exactly 1 second. Sound alone gets no such addition.
        f.seconds = double(last + frame) / 90000.0;
    }
    return out;
}
