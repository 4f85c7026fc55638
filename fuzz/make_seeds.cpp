// Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/:
// files the unit tests build byte by byte, the heads of the test fixtures,
// pieces of the real Wine registry files and the shipped Codecs.dat.
// Usage: make_seeds <source dir> <shared dir>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "avi_builder.h"
#include "pe_builder.h"

namespace fs = std::filesystem;

namespace {

// Builds one directory of starting inputs per fuzz target, from generated files, cut fixtures and
// pieces of real registry files. main sets this root before the first call of seed, which creates
// the target's directory and writes one file there. Several targets take option bytes ahead of the
// content, so those seeds are put together as a prefix plus the file. A fixture that yields no
// bytes stops the run with status 1.
fs::path g_corpus;

// Reads the whole file and then cuts it to limit. The iterators work on the stream's buffer and do
// not set its eof flag, so a file that cannot be opened and one that is empty both end the program
// here.
std::string readFile(const fs::path& path, std::size_t limit = std::string::npos)
{
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && s.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return s.substr(0, limit);
}

// An existing seed of the same name is overwritten, so the tool can be run again over an old
// corpus.
void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path dir = g_corpus / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The range constructor copies by length, so zero bytes inside the image are kept.
std::string bytes(const pebuilder::Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// The lines of a registry file from its header up to lineCount, then the
// blocks of the keys whose header contains `part`.
std::string registryPiece(const std::string& file, std::size_t lineCount, const std::string& part)
{
    std::string out;
    std::size_t pos = 0;
    bool keep = false;
    for (std::size_t line = 0; pos < file.size(); ++line) {
        std::size_t end = file.find('\n', pos);
        // end lies after the newline, so a line keeps its own ending. A last line without a
        // newline runs to the end of the file.
        end = end == std::string::npos ? file.size() : end + 1;
        const std::string text = file.substr(pos, end - pos);
        // A key header switches keep on or off, and the lines below it follow until the next
        // header.
        if (!text.empty() && text[0] == '[')
            keep = text.find(part) != std::string::npos;
        if (line < lineCount || keep)
            out += text;
        pos = end;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds <source dir> <shared dir>\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path shared = argv[2];
    const fs::path fixtures = source / "tests/fixtures";
    g_corpus = source / "fuzz/corpus";

    // AVI headers: the reader looks at the first 1024 bytes and the chain of
    // three sizes, which stays in the header lists.
    using avibuilder::Avi;
    Avi mp3;
    Avi pcm;
    pcm.audioTag = 1;
    Avi silent;
    silent.audioTag.reset();
    silent.streams = 1;
    Avi lower;
    lower.videoType = "VIDS";
    lower.videoCode = "divx";
    Avi brokenChain;
    brokenChain.strlSize = 0x7FFFFFF0u;
    Avi openDml;
    openDml.odmlFrames = 30000;
    openDml.junkBeforeOdml = 1001;
    const struct {
        const char* name;
        const Avi* avi;
    } avis[] = {{"xvid_mp3", &mp3}, {"pcm", &pcm}, {"one_stream", &silent}, {"lower_case", &lower},
                {"broken_chain", &brokenChain}, {"open_dml", &openDml}};
    for (const auto& a : avis) {
        const std::string file = avibuilder::build(*a.avi);
        seed("avi_reader_fuzz", a.name, file);
        seed("file_check_fuzz", std::string("avi_") + a.name, std::string(1, '\0') + file);
    }
    for (const char* name : {"huffyuv.avi", "mjpeg_pcm.avi", "rawvideo.avi", "xvid_mp3.avi"}) {
        const std::string head = readFile(fixtures / name, 2048);
        seed("avi_reader_fuzz", name, head);
        seed("file_check_fuzz", name, std::string(1, '\0') + head);
        // An AVI named .mpg: the format message.
        seed("file_check_fuzz", std::string("mpg_") + name, std::string(1, '\1') + head);
    }

    // MPEG: three bytes of scan options (none: whole file, no Escape, normal
    // reads), then the stream; a few with Escape, small reads or a change of
    // the file while it is scanned.
    const char* const mpegs[] = {"mpeg1_320x240_2997.mpg", "mpeg1_352x288_25.m1v", "mpeg2_720x576_25.mpg",
                                 "vcd_352x240_23976.dat"};
    for (const char* name : mpegs) {
        const std::string head = readFile(fixtures / name, 6144);
        seed("mpeg_scanner_fuzz", name, std::string("\0\0\0", 3) + head);
        seed("file_check_fuzz", std::string("mpg_") + name, std::string(1, '\1') + head);
    }
    const std::string m1v = readFile(fixtures / "mpeg1_352x288_25.m1v", 6144);
    seed("mpeg_scanner_fuzz", "escape_round_3", std::string("\x02\x02\x00", 3) + m1v);
    seed("mpeg_scanner_fuzz", "first_header_only", std::string("\x01\x00\x00", 3) + m1v);
    seed("mpeg_scanner_fuzz", "reads_of_513", std::string("\x20\x00\x00", 3) + m1v);
    seed("mpeg_scanner_fuzz", "truncated_at_round_2", std::string("\x14\x01\x0b", 3) + m1v);
    seed("mpeg_scanner_fuzz", "grows_at_round_2", std::string("\x18\x01\x20", 3) + m1v);
    seed("mpeg_scanner_fuzz", "built", std::string("\0\0\0", 3) + avibuilder::mpeg(300));
    seed("mpeg_scanner_fuzz", "empty_file", std::string("\0\0\x18", 3));
    seed("file_check_fuzz", "avi_holding_mpeg", std::string(1, '\0') + avibuilder::mpeg(100));
    seed("file_check_fuzz", "dat_holding_mpeg", std::string(1, '\4') + avibuilder::mpeg(100));

    // The container fixtures, each reader's own, their first 16 KB (whole
    // but for the larger films whose movie box is at the end).
    for (const char* name : {"h264_aac_2997_faststart.m4v", "h264_fragmented_5994.mp4", "hevc10_50_nosound.mp4",
                             "h264_vfr.mp4", "mjpeg_no_ftyp_25.mov", "mpeg4_aac_15.3gp", "aac_only.m4a"})
        seed("mp4_reader_fuzz", name, readFile(fixtures / name, 16384));
    for (const char* name : {"h264_ac3_piped.mkv", "flac_only.mka", "vp9_10bit_opus_2997.webm", "av1_25_nosound.webm",
                             "h264_mp3_mkvmerge.mkv", "h264_vfr_mkvmerge.mkv", "vp8_gstreamer_live.mkv",
                             "h264_vfr_no_default_duration.mkv", "vfw_fourcc_mkvmerge.mkv"})
        seed("matroska_reader_fuzz", name, readFile(fixtures / name, 16384));
    seed("file_check_fuzz", "mp4_named_avi", std::string(1, '\0') + readFile(fixtures / "hevc10_50_nosound.mp4", 8192));
    seed("file_check_fuzz", "webm_named_mpg", std::string(1, '\1') + readFile(fixtures / "av1_25_nosound.webm", 8192));

    // The header readers: the fixtures' heads (whole when small), which
    // hold the tables, headers and first pages they read.
    const struct {
        const char* target;
        std::size_t limit;
        std::vector<const char*> names;
    } headerSeeds[] = {
        {"ts_reader_fuzz", 24576,
         {"ts_h264_1080p25_aac.ts", "m2ts_h264_720p50_ac3.m2ts", "ts_hevc_1080p2997.ts", "ts_mpeg2_576i25_mp2.ts",
          "ts_mpeg2_wrap.ts", "gst_h264_576i25_mp2.ts", "gst_h264_360p23976.m2ts"}},
        {"asf_reader_fuzz", 8192, {"wmv2_wma_240p25.wmv", "wmv1_240p30.wmv", "wmav2.wma", "gst_wmv2_144p15_wma.asf"}},
        {"flv_reader_fuzz", 8192,
         {"flv_sorenson_240p25_mp3.flv", "flv_h264_360p30_aac.flv", "flv_h264_360p25_nometa.flv",
          "gst_h264_180p20_mp3.flv"}},
        {"ogg_reader_fuzz", 16384,
         {"ogv_theora_240p25_vorbis.ogv", "gst_theora_144p15_vorbis.ogv", "ogv_vp8_180p30.ogv", "vorbis.ogg",
          "opus.opus"}},
        {"program_stream_audio_fuzz", 16384,
         {"mpeg1_320x240_2997.mpg", "mpeg2_720x576_25.mpg", "vcd_352x240_23976.dat"}},
    };
    for (const auto& group : headerSeeds)
        for (const char* name : group.names)
            seed(group.target, name, readFile(fixtures / name, group.limit));
    // The same films through the file check: under .bin, under .mpg (a
    // transport stream is at home there, the others are told of) and under .avi.
    seed("file_check_fuzz", "ts_named_bin", std::string(1, '\5') + readFile(fixtures / "ts_mpeg2_wrap.ts", 24576));
    seed("file_check_fuzz", "ts_named_mpg", std::string(1, '\1') + readFile(fixtures / "ts_hevc_1080p2997.ts", 24576));
    seed("file_check_fuzz", "wmv_named_avi", std::string(1, '\0') + readFile(fixtures / "wmv2_wma_240p25.wmv", 8192));
    seed("file_check_fuzz", "flv_named_bin", std::string(1, '\5') + readFile(fixtures / "flv_h264_360p25_nometa.flv"));
    seed("file_check_fuzz", "ogg_named_bin", std::string(1, '\5') + readFile(fixtures / "opus.opus"));

    // Signatures of the other formats, under the extension without meaning.
    seed("file_check_fuzz", "zip", std::string("\5PK\3\4", 5) + std::string(60, '\0'));
    seed("file_check_fuzz", "exe", std::string("\5", 1) + bytes(pebuilder::buildPe()));
    seed("file_check_fuzz", "quicktime_moov", std::string("\5\0\0\0\x20moov", 9) + std::string(60, '\0'));
    seed("file_check_fuzz", "quicktime_mdat", std::string("\6\0\0\0\x20mdat", 9) + std::string(60, '\0'));
    seed("file_check_fuzz", "rar", std::string("\5Rar!\x1a\x07\0", 8) + std::string(60, '\0'));
    seed("file_check_fuzz", "mp3", std::string("\3ID3\4\0\0\0\0\0\0", 11));
    seed("file_check_fuzz", "short", std::string("\0RIF", 4));

    // Codecs.dat: the shipped list, one in UTF-16, and the odd lines.
    const std::string codecs = readFile(source / "data/Codecs.dat");
    seed("codecs_dat_fuzz", "Codecs.dat", codecs.substr(0, 4096));
    std::string utf16 = "\xFF\xFE";
    for (const char c : codecs.substr(0, 600)) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    seed("codecs_dat_fuzz", "utf16", utf16);
    seed("codecs_dat_fuzz", "odd_lines",
         "\xEF\xBB\xBF; comment\nkey=before any section\n[]\nnamnlös=1\n[XVID]\nDesc = \"XviD\" \nDLL=\n"
         "[xvid]\nDesc=second\n[vidc.IV50\nDesc=no bracket\n[ iv50 ]\nHomepage='x'\n[MRLE]\x1a\nProvider==\n");

    // Wine registry: the real files' headers and the codec keys, each under
    // every file it may stand for (byte 0).
    const std::string system = readFile(shared / "wine/win32-prefix/system.reg");
    const std::string user = readFile(shared / "wine/win32-prefix/user.reg");
    const std::string icm = registryPiece(system, 12, "MediaResources\\\\icm");
    const std::string devenum = registryPiece(user, 12, "33D9A760");
    seed("wine_registry_fuzz", "system_icm", std::string(1, '\0') + icm);
    seed("wine_registry_fuzz", "user_devenum", std::string(1, '\1') + devenum);
    seed("wine_registry_fuzz", "own_settings",
         std::string(1, '\2') + "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win32\n\n"
                                "[Software\\\\Kanalgrus\\\\Klippvu] 1797908443\n#time=1dd91bfea897932\n"
                                "\"CheckMPEG\"=dword:00000001\n\"Previewer\"=\"/usr/bin/mpv\"\n");
    seed("wine_registry_fuzz", "values",
         std::string(1, '\3') + "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21\n\n"
                                "[Software\\\\A] 1\n@=\"default\"\n\"s\"=str(2):\"%PATH%\\\\x\"\n"
                                "\"m\"=str(7):\"a\\0b\\0\"\n\"h\"=hex:01,02,\\\n  03\n\"e\"=hex(2):41,00,00,00\n"
                                "\"u\"=\"\\x00e5\\x00e4\\x00f6 \\\"q\\\" \\\\\"\n"
                                "[Software\\\\Link] 2\n#link\n\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n");
    std::string linked = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
                         "[Software\\\\Kanalgrus] 1\n#link\n\"SymbolicLinkValue\"=hex(6):";
    const std::string target = "\\REGISTRY\\Machine\\Software\\Other";
    for (std::size_t i = 0; i < target.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02x,00%s", static_cast<unsigned char>(target[i]),
                      i + 1 < target.size() ? "," : "");
        linked += hex;
    }
    seed("wine_registry_fuzz", "prefix_link", std::string(1, '\0') + linked + "\n");

    // PE and NE version resources.
    pebuilder::PeOptions plus;
    plus.pe32plus = true;
    pebuilder::PeOptions none;
    none.withVersion = false;
    seed("version_info_fuzz", "pe32", bytes(pebuilder::buildPe()));
    seed("version_info_fuzz", "pe32plus", bytes(pebuilder::buildPe(plus)));
    seed("version_info_fuzz", "no_version", bytes(pebuilder::buildPe(none)));
    {
        using pebuilder::put16;
        using pebuilder::put32;
        pebuilder::Bytes b(0x100, 0);
        b[0] = 'M';
        b[1] = 'Z';
        put32(b, 0x3C, 0x40);
        b[0x40] = 'N';
        b[0x41] = 'E';
        put16(b, 0x40 + 0x24, 0x40);
        put16(b, 0x40 + 0x26, 0x40 + 24);
        put16(b, 0x80, 4);
        put16(b, 0x82, 0x8010);
        put16(b, 0x84, 1);
        put16(b, 0x8A, 0x100 >> 4);
        put16(b, 0x8C, 80 >> 4);
        b.resize(0x100 + 72, 0);
        put16(b, 0x100, 72);
        put16(b, 0x102, 52);
        std::memcpy(&b[0x104], "VS_VERSION_INFO", 16);
        pebuilder::putFixedInfo(b, 0x100 + 20, pebuilder::Version{}, 0xFEEF04BD);
        seed("version_info_fuzz", "ne", bytes(b));
    }
    return 0;
}
