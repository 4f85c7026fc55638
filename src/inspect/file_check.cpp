// The file check of one file: its size column, the choice of reader by
// extension and first bytes, and the row written from the film record.
#include "inspect/file_check.h"

#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "inspect/avi_reader.h"
#include "inspect/bytes.h"
#include "inspect/mpeg_scanner.h"
#include "inspect/number_format.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"

namespace {

constexpr std::size_t kHeadSize = 1024;
constexpr const char* kChecking = "Kollar...";

// The size, the first bytes and the extension of the file.
struct Head {
    std::array<std::uint8_t, kHeadSize> bytes{};
    std::size_t got = 0;
};

Head readHead(const std::string& path, TFilmInfo& info)
{
    Head head;
    platform::FileStream file(path);
    info.StorlekHel = file.size();
    info.Storlek = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.StorlekHel));
    head.got = file.read(head.bytes.data(), head.bytes.size());
    return head;
}

void setText(FilmRow& row, int index, std::string text, CheckHost& host)
{
    row.subItems[static_cast<std::size_t>(index)] = std::move(text);
    host.rowTextChanged(row, index);
}

// Chooses the reader by extension and signature and runs it.
void decideType(const std::string& path, const Head& head, FilmRow& row, TFilmInfo& info,
                const CodecLookup& codecs, CheckHost& host)
{
    const std::string ext = Filandelse(path);
    const std::uint8_t* h = head.bytes.data();
    const bool avi = BytesTillText(h, 8, 15) == "AVI LIST";
    const std::string firstTwo = BytesTillText(h, 0, 1);
    const std::string atomType = BytesTillText(h, 4, 7);

    if (ext == "avi") {
        if (avi) {
            readAviHeader(path, info, codecs);
        } else if (atomType == "moov") {
            info.Codec = "QuickTime-fil*";
        } else {
            scanMpeg(path, row, info, host);
            if (info.Codec == "MPEG Video")
                host.showMessage("Detta verkar som om \"" + info.FilNamn + "\" egentligen är en MPEG-fil!", "Info");
        }
    } else if (ext == "mpg" || ext == "mpeg") {
        if (avi) {
            readAviHeader(path, info, codecs);
            if (!info.Codec.starts_with("Okänd"))
                host.showMessage("Det verkar som om \"" + info.FilNamn +
                                     "\" egentligen är en AVI-fil!\r\nBara så att du vet!",
                                 "Formatfel");
        } else {
            scanMpeg(path, row, info, host);
        }
    } else if (ext == "mp3") {
        info.Codec = "MP3-ljud";
    } else if (avi) {
        readAviHeader(path, info, codecs);
    } else if (firstTwo == "PK") {
        info.Codec = "ZIP-fil*";
    } else if (firstTwo == "MZ") {
        info.Codec = "EXE-fil*";
    } else if (atomType == "moov" || atomType == "mdat") {
        info.Codec = "QuickTime-fil*";
    } else if (BytesTillText(h, 0, 3) == "Rar!") {
        info.Codec = "RAR-packad fil*";
    } else {
        scanMpeg(path, row, info, host);
    }
}

void writeRow(FilmRow& row, const TFilmInfo& info, CheckHost& host)
{
    setText(row, 1, info.Codec, host);
    if (info.Bredd > 0 && info.Hojd > 0)
        setText(row, 2, std::to_string(info.Bredd) + " X " + std::to_string(info.Hojd), host);
    const std::string time = SekTillTid(info.Langd);
    if (time != "00:00:00") {
        setText(row, 3, info.Codec == "MPEG Video" ? "*" + time : time, host);
        setText(row, 4, FormatFps(info.Fps), host);
    } else {
        setText(row, 4, info.Fps > 0 ? FormatFps(info.Fps) : std::string(), host);
    }
    setText(row, 5, info.AntalLjud > 0 ? "Ja" : info.AntalLjud == 0 ? "Nej" : "", host);
}

// After an error the row still has its six sub-items, none of them keeps
// saying the file is being checked, and a file that could not be read says
// so in its codec column.
void settleRowAfterError(FilmRow& row, TFilmInfo& info, bool prepared, bool unreadable, CheckHost& host)
{
    if (!prepared) {
        row.caption = info.FilNamn;
        row.subItems = {};
        if (unreadable) {
            info.Codec = kUnreadableText;
            row.subItems[1] = kUnreadableText;
        }
        host.rowPrepared(row);
        return;
    }
    for (int k = 0; k < kFilmRowSubItems; ++k)
        if (row.subItems[static_cast<std::size_t>(k)] == kChecking)
            setText(row, k, {}, host);
    if (unreadable && row.subItems[1].empty()) {
        info.Codec = kUnreadableText;
        setText(row, 1, kUnreadableText, host);
    }
}

} // namespace

std::string sizeText(std::int64_t size)
{
    // Decimal thresholds, binary divisors.
    const auto bytes = static_cast<double>(size);
    if (size > 1000000)
        return FormatHeltal(bytes / 1024 / 1024) + " MB";
    if (size > 1000)
        return FormatHeltal(bytes / 1024) + " KB";
    return FormatHeltal(bytes) + " bytes";
}

void checkFile(const std::string& path, FilmRow& row, TFilmInfo& info, const CodecLookup& codecs, CheckHost& host)
{
    info = TFilmInfo{};
    info.FilNamn = path;
    bool prepared = false;
    try {
        const Head head = readHead(path, info);

        row.caption = path;
        row.subItems = {sizeText(info.StorlekHel), kChecking, "", "", "", ""};
        host.rowPrepared(row);
        prepared = true;

        if (head.got > 3)
            decideType(path, head, row, info, codecs, host);
        writeRow(row, info, host);
    } catch (const platform::Error&) {
        settleRowAfterError(row, info, prepared, true, host);
        throw;
    } catch (...) {
        settleRowAfterError(row, info, prepared, false, host);
        throw;
    }
}
