// The file check of one file: its size column, the choice of reader by
// extension and first bytes (one table of recognisers), and the row
// written from the film record.
#include "inspect/file_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "inspect/avi_reader.h"
#include "inspect/bytes.h"
#include "inspect/container_readers.h"
#include "inspect/audio_names.h"
#include "inspect/bounded_reader.h"
#include "inspect/mpeg_scanner.h"
#include "inspect/program_stream_audio.h"
#include "inspect/number_format.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"

namespace {

constexpr std::size_t kHeadSize = 1024;
// Doubles as a marker: settleRowAfterError finds unfinished sub-items by comparing with this text.
constexpr const char* kChecking = "Kollar...";

// The first bytes of the file, read through the stream the container
// readers are handed.
struct Head {
    // Zeroed because decideType looks at bytes up to 15 even when as few as 4 were read; the rest
    // then match no signature.
    std::array<std::uint8_t, kHeadSize> bytes{};
    std::size_t got = 0;

    std::span<const std::uint8_t> span() const { return {bytes.data(), got}; }
    std::string text(int from, int to) const { return BytesTillText(bytes.data(), from, to); }
};

// Changes to a row already announced go through here, so that the host hears of each one.
void setText(FilmRow& row, int index, std::string text, CheckHost& host)
{
    row.subItems[static_cast<std::size_t>(index)] = std::move(text);
    host.rowTextChanged(row, index);
}

// The type decision as a table: the first row whose extensions and test
// match decides. The container row runs the container readers; when none
// makes sense of the file (or they are turned off) the decision goes on
// with the next row, so such a file gets the row it would get without them.
enum class Names { Avi, Mpeg, Mp3, Other };

enum class Action {
    AviReader,
    AviReaderTellingAvi,   // message B when the codec is not "Okänd..."
    MpegScanner,
    MpegScannerTellingMpeg, // message A when the scan finds MPEG video
    ContainerReaders,
    QuickTime,
    Mp3Audio,
    Zip,
    Exe,
    Rar,
};

struct Recogniser {
    Names names;
    bool (*test)(const Head& head);
    Action action;
};

bool always(const Head&) { return true; }
bool aviList(const Head& h) { return h.text(8, 15) == "AVI LIST"; }
bool moovAt4(const Head& h) { return h.text(4, 7) == "moov"; }
bool mdatAt4(const Head& h) { return h.text(4, 7) == "mdat"; }
bool zip(const Head& h) { return h.text(0, 1) == "PK"; }
bool exe(const Head& h) { return h.text(0, 1) == "MZ"; }
bool rar(const Head& h) { return h.text(0, 3) == "Rar!"; }
bool containerSignature(const Head& h) { return recogniseContainer(h.span()) != nullptr; }

constexpr std::array kTypeDecision{
    Recogniser{Names::Avi, aviList, Action::AviReader},
    Recogniser{Names::Avi, containerSignature, Action::ContainerReaders},
    Recogniser{Names::Avi, moovAt4, Action::QuickTime},
    Recogniser{Names::Avi, always, Action::MpegScannerTellingMpeg},
    Recogniser{Names::Mpeg, aviList, Action::AviReaderTellingAvi},
    Recogniser{Names::Mpeg, containerSignature, Action::ContainerReaders},
    Recogniser{Names::Mpeg, always, Action::MpegScanner},
    Recogniser{Names::Mp3, always, Action::Mp3Audio},
    Recogniser{Names::Other, aviList, Action::AviReader},
    Recogniser{Names::Other, containerSignature, Action::ContainerReaders},
    Recogniser{Names::Other, zip, Action::Zip},
    Recogniser{Names::Other, exe, Action::Exe},
    Recogniser{Names::Other, moovAt4, Action::QuickTime},
    Recogniser{Names::Other, mdatAt4, Action::QuickTime},
    Recogniser{Names::Other, rar, Action::Rar},
    Recogniser{Names::Other, always, Action::MpegScanner},
};

Names namesOf(const std::string& ext)
{
    if (ext == "avi")
        return Names::Avi;
    if (ext == "mpg" || ext == "mpeg")
        return Names::Mpeg;
    if (ext == "mp3")
        return Names::Mp3;
    return Names::Other;
}

std::int32_t clampToInt32(double value)
{
    if (!(value > 0))
        return 0;
    return value >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(value);
}

// The record's fields from a container reader's facts: the video codec
// through the catalogue, or for a film with only sound its audio codec.
void takeFacts(const ContainerFacts& facts, TFilmInfo& info, const CodecLookup& codecs)
{
    info.container = facts;
    info.Codec = !facts.codecText.empty()    ? facts.codecText
                 : !facts.videoFourcc.empty() ? codecs.codecName(facts.videoFourcc)
                                              : facts.audioShortName + "-ljud";
    info.Bredd = facts.width;
    info.Hojd = facts.height;
    info.Fps = facts.fps;
    info.Langd = clampToInt32(facts.seconds);
    info.Frames = clampToInt32(static_cast<double>(facts.frames));
    info.AntalLjud = static_cast<std::int8_t>(std::min(facts.audioTracks, 127));
    info.LjudNamn = facts.audioDialogName;
}

bool readByContainer(const std::string& ext, Names names, const Head& head, platform::FileStream& file,
                     TFilmInfo& info, const CodecLookup& codecs, CheckHost& host)
{
    ContainerFacts facts;
    const ContainerReader* reader = readContainer(file, info.fullSize, head.span(), facts);
    if (!reader)
        return false;
    takeFacts(facts, info, codecs);
    // A film named as an AVI or MPEG file is told of as those are.
    if (!isOwnExtension(*reader, ext)) {
        if (names == Names::Avi)
            host.showMessage("Detta verkar som om \"" + info.FilNamn + "\" egentligen är en " + facts.container + "-fil!",
                             "Info");
        else if (names == Names::Mpeg)
            host.showMessage("Det verkar som om \"" + info.FilNamn + "\" egentligen är en " + facts.container +
                                 "-fil!\r\nBara så att du vet!",
                             "Formatfel");
    }
    return true;
}

// The sound of a program stream in which the scan found MPEG video: its
// audio packets among the first megabytes. An elementary stream (no pack
// header) keeps its empty sound column.
void addProgramStreamSound(platform::FileStream& file, TFilmInfo& info)
{
    if (info.Codec != "MPEG Video")
        return;
    const auto bytes = static_cast<std::int64_t>(kProgramStreamAudioBytes);
    BoundedReader reader(file, info.fullSize, bytes);
    std::vector<std::uint8_t> head;
    if (!reader.readExactly(0, static_cast<std::size_t>(std::min(info.fullSize, bytes)), head))
        return;
    const auto audio = findProgramStreamAudio(head);
    if (!audio)
        return;
    info.AntalLjud = static_cast<std::int8_t>(std::min(audio->streams, 127));
    if (!audio->codecId.empty())
        info.LjudNamn = audioCodecName(audio->codecId).dialogName;
}

void decideType(const std::string& path, const Head& head, platform::FileStream& file, FilmRow& row,
                TFilmInfo& info, const CodecLookup& codecs, CheckHost& host)
{
    const std::string ext = Filandelse(path);
    const Names names = namesOf(ext);
    for (const Recogniser& r : kTypeDecision) {
        if (r.names != names || !r.test(head))
            continue;
        switch (r.action) {
        case Action::AviReader:
        case Action::AviReaderTellingAvi:
            readAviHeader(file, info, codecs);
            if (r.action == Action::AviReaderTellingAvi && !info.Codec.starts_with("Okänd"))
                host.showMessage("Det verkar som om \"" + info.FilNamn +
                                     "\" egentligen är en AVI-fil!\r\nBara så att du vet!",
                                 "Formatfel");
            return;
        case Action::MpegScanner:
        case Action::MpegScannerTellingMpeg:
            scanMpeg(path, row, info, host);
            if (host.readContainers())
                addProgramStreamSound(file, info);
            if (r.action == Action::MpegScannerTellingMpeg && info.Codec == "MPEG Video")
                host.showMessage("Detta verkar som om \"" + info.FilNamn + "\" egentligen är en MPEG-fil!", "Info");
            return;
        case Action::ContainerReaders:
            if (host.readContainers() && readByContainer(ext, names, head, file, info, codecs, host))
                return;
            continue;
        case Action::QuickTime: info.Codec = "QuickTime-fil*"; return;
        case Action::Mp3Audio: info.Codec = "MP3-ljud"; return;
        case Action::Zip: info.Codec = "ZIP-fil*"; return;
        case Action::Exe: info.Codec = "EXE-fil*"; return;
        case Action::Rar: info.Codec = "RAR-packad fil*"; return;
        }
    }
}

void writeRow(FilmRow& row, const TFilmInfo& info, CheckHost& host)
{
    setText(row, 1, info.Codec, host);
    if (info.Bredd > 0 && info.Hojd > 0)
        setText(row, 2, std::to_string(info.Bredd) + " X " + std::to_string(info.Hojd), host);
    const std::string time = SekTillTid(info.Langd);
    if (time != "00:00:00") {
        // The MPEG scan's length is estimated; a container reader's is read.
        const bool estimated = info.Codec == "MPEG Video" && info.container.container.empty();
        setText(row, 3, estimated ? "*" + time : time, host);
        // A film read by its container that has no frame rate (only sound)
        // leaves the column empty rather than "00.000".
        const bool noRate = !info.container.container.empty() && !(info.Fps > 0);
        setText(row, 4, noRate ? std::string() : FormatFps(info.Fps), host);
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
    // The host has not accepted the row yet, and it may hold texts from an earlier check. It is
    // emptied and filled directly, then announced once through rowPrepared instead of text by
    // text.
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
    // Runs after the marker is cleared, so an empty codec column here means none was found; a
    // codec already written stays.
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
        return FormatWholeNumber(bytes / 1024 / 1024) + " MB";
    if (size > 1000)
        return FormatWholeNumber(bytes / 1024) + " KB";
    return FormatWholeNumber(bytes) + " bytes";
}

void checkFile(const std::string& path, FilmRow& row, TFilmInfo& info, const CodecLookup& codecs, CheckHost& host)
{
    info = TFilmInfo{};
    info.FilNamn = path;
    bool prepared = false;
    try {
        platform::FileStream file(path);
        info.fullSize = file.size();
        info.Storlek = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.fullSize));
        Head head;
        head.got = file.read(head.bytes.data(), head.bytes.size());

        row.caption = path;
        row.subItems = {sizeText(info.fullSize), kChecking, "", "", "", ""};
        host.rowPrepared(row);
        prepared = true;

        if (head.got > 3)
            decideType(path, head, file, row, info, codecs, host);
        writeRow(row, info, host);
    } catch (const platform::Error&) {
        settleRowAfterError(row, info, prepared, true, host);
        throw;
    } catch (const std::bad_alloc&) {
        // Memory that ran out (a limit on the process) is this file's
        // fault as far as the batch can tell: it could not be read.
        settleRowAfterError(row, info, prepared, true, host);
        throw platform::Error("Kan inte läsa filen \"" + path + "\": det finns inte minne nog");
    } catch (...) {
        settleRowAfterError(row, info, prepared, false, host);
        throw;
    }
}
