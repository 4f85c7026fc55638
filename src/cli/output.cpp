#include "cli/output.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "build_config.h"
#include "platform/base/utf8.h"

namespace cli {

std::string oneLine(const std::string& text)
{
    return platform::oneLine(text);
}

void writeMessage(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        plain.push_back(text[i]);
    }
    const std::string line = "klippvy-check: " + oneLine(plain) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void writeNotice(const std::string& text, const std::string& caption, bool quiet)
{
    if (!(quiet && (caption == "Info" || caption == "Formatfel")))
        writeMessage(caption + ": " + text);
}

namespace {

bool isUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : platform::decodeUtf8(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string hex(const std::string& bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char b : bytes) {
        // Without the cast a byte such as 0xE5 could be negative where char is signed and index
        // outside the table; with it the result is "e5".
        out += kHex[static_cast<unsigned char>(b) >> 4];
        out += kHex[static_cast<unsigned char>(b) & 0xF];
    }
    return out;
}

// A number the check did not find, or one out of its range (a count below
// 0, a size or time of 0 or less, as a damaged header gives), is null.
nlohmann::json atLeast(long long value, long long least)
{
    return value < least ? nlohmann::json(nullptr) : nlohmann::json(value);
}

} // namespace

std::string jsonStart()
{
    return "{\"format_version\":" + std::to_string(kJsonFormat) +
           ",\"program\":\"klippvy-check\",\"program_version\":\"" KLIPPVY_VERSION "\",\"files\":[";
}

std::string jsonEnd()
{
    return "]}\n";
}

std::string jsonFile(const std::vector<std::string>& row, const TFilmInfo& info, const std::string& error)
{
    const bool opened = row.size() > 1 && !row[1].empty();
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["FilNamn"] = info.FilNamn;
    j["FilNamn_hex"] = isUtf8(info.FilNamn) ? nlohmann::json(nullptr) : nlohmann::json(hex(info.FilNamn));
    j["error"] = error.empty() ? nlohmann::json(nullptr) : nlohmann::json(error);
    j["Rad"] = row;
    j["Storlek"] = opened ? nlohmann::json(info.fullSize) : nlohmann::json(nullptr);
    j["Codec"] = info.Codec;
    j["AntalLjud"] = atLeast(info.AntalLjud, 0);
    j["Bredd"] = atLeast(info.Bredd, 1);
    j["Hojd"] = atLeast(info.Hojd, 1);
    j["Fps"] = info.Fps > 0 ? nlohmann::json(info.Fps) : nlohmann::json(nullptr);
    j["Langd"] = atLeast(info.Langd, 1);
    j["Frames"] = atLeast(info.Frames, 1);
    // An AVI without sound has no audio format: what lies where its header
    // would be is no tag.
    const bool noSound = info.AntalLjud == 0;
    j["LjudTagg"] = noSound ? nlohmann::json(nullptr) : atLeast(info.LjudTagg, 0);
    j["LjudNamn"] = noSound ? nlohmann::json(nullptr) : nlohmann::json(info.LjudNamn);
    // What a container reader found; null for the other films.
    const ContainerFacts& c = info.container;
    const bool read = !c.container.empty();
    auto textOrNull = [&](const std::string& text) {
        return read && !text.empty() ? nlohmann::json(text) : nlohmann::json(nullptr);
    };
    j["container"] = textOrNull(c.container);
    j["video_codec_id"] = textOrNull(c.videoCodecId);
    j["video_fourcc"] = textOrNull(c.videoFourcc);
    j["audio_codec_id"] = textOrNull(c.audioCodecId);
    // To the microsecond: the last bit of a computed time may differ between
    // systems (the 32-bit Windows build's floating point), the row may not.
    j["duration"] = read && c.seconds > 0 ? nlohmann::json(std::round(c.seconds * 1e6) / 1e6) : nlohmann::json(nullptr);
    // Bytes that are not UTF-8 (only a file name can hold them) become
    // U+FFFD; FilNamn_hex keeps the name's bytes.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace cli
