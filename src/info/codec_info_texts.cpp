// The codec dialog's texts, computed without the dialog.
#include "info/codec_info_texts.h"

#include "inspect/avi_reader.h"
#include "inspect/container_readers.h"
#include "inspect/film_info.h"
#include "platform/system/shell.h"
#include "platform/system/system.h"
#include "platform/system/version_info.h"

namespace {
// The hint on its own when there is no address to show; setDriverTexts appends ": " and the
// address otherwise.
const char* const kLinkHint = "Klicka för att gå till hemsidan";
}

// A file with no version resource, or whose block cannot be read or parsed, comes back with found
// false and all four numbers zero. Callers must test found, since zeros alone could also be a real
// version.
FileVersionNumbers FilVersion(const std::string& path)
{
    FileVersionNumbers version;
    if (platform::versionInfoSize(path) == 0)
        return version;
    std::vector<std::uint8_t> block;
    platform::FixedFileInfo fixed;
    if (!platform::readVersionInfo(path, block) || !platform::queryFixedFileInfo(block, fixed))
        return version;
    version.found = true;
    // Each 32-bit word packs two 16-bit numbers, the high half first: a fileVersionMS of
    // 0x00050002 gives major 5 and minor 2.
    version.major = static_cast<int>(fixed.fileVersionMS >> 16);
    version.minor = static_cast<int>(fixed.fileVersionMS & 0xFFFF);
    version.release = static_cast<int>(fixed.fileVersionLS >> 16);
    version.build = static_cast<int>(fixed.fileVersionLS & 0xFFFF);
    return version;
}

// The match is exact, case included. count must not exceed entries.size(), as the index is not
// checked; a count of zero or less finds nothing. The result points into the vector, so it lasts
// only until the vector is changed or destroyed.
const TCodec* entryNamed(const std::vector<TCodec>& entries, std::int32_t count, const std::string& codecText)
{
    for (std::int32_t i = 0; i < count; ++i)
        if (entries[static_cast<std::size_t>(i)].Namn == codecText)
            return &entries[static_cast<std::size_t>(i)];
    return nullptr;
}

std::string driverDirectory()
{
    std::string directory = platform::systemDirectory();
    // The empty test must come first, because back() on an empty string is undefined.
    if (directory.empty() || directory.back() != platform::pathSeparator())
        directory.push_back(platform::pathSeparator());
    return directory;
}

void setDriverTexts(CodecInfoTexts& texts, const std::string& film, const TCodec& entry,
                    const std::string& driverDirectory)
{
    texts.film = film;
    texts.codec = entry.Namn + "  (FourCC-id: " + entry.FourCC + ")";
    // Plain concatenation, so the directory passed in must already end with a separator.
    const std::string driver = driverDirectory + entry.DLL;
    // Windows finds a file whatever the case of its name. A name that would
    // lead out of the system directory names no driver there.
    const std::string installed =
        isFileNameInSystemDirectory(entry.DLL) ? platform::findFileIgnoringCase(driver) : std::string();
    // An empty path means either that the name was refused or that no such file was found; both
    // are reported as not installed.
    if (!installed.empty()) {
        texts.status = "Finns installerad på datorn";
        const FileVersionNumbers v = FilVersion(installed);
        texts.version = v.found ? " Version: " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                                      std::to_string(v.release) + "." + std::to_string(v.build)
                                : std::string("Filen innehåller ingen versionsinfo!");
    } else {
        texts.status = "Finns INTE installerad på datorn";
        // The same texts may be filled again for another film, so an earlier version must not
        // linger.
        texts.version.clear();
    }
    // Added in both cases, with the path as built from the catalogue rather than as found on disk.
    texts.status += "  (" + driver + ")";
    texts.homepage = entry.Homepage;
    texts.homepageEnabled = !entry.Homepage.empty();
    // The tooltip shows what the browser would be handed.
    const std::string address = platform::browserAddress(entry.Homepage);
    texts.homepageHint = address.empty() ? std::string(kLinkHint) : kLinkHint + std::string(": ") + address;
    texts.audioStreams = "Kollar...";
    texts.frames = "Kollar...";
}

void setFilmTexts(CodecInfoTexts& texts, const std::string& film, const CodecLookup& codecs, bool readContainers)
{
    ContainerFacts facts;
    if (readContainers && readContainerFile(film, facts)) {
        texts.audioStreams = std::to_string(facts.audioTracks);
        texts.frames = std::to_string(facts.frames);
        texts.audioCodec = facts.audioDialogName;
        texts.group = facts.container + "-info";
        return;
    }
    // What the reader leaves untouched keeps these values: no streams and no
    // frames known.
    TFilmInfo info;
    info.AntalLjud = 0;
    info.Frames = 0;
    // Reading finishes before the first assignment to texts, which is why an error raised here
    // leaves them unchanged.
    readAviHeader(film, info, codecs);
    texts.audioStreams = std::to_string(static_cast<int>(info.AntalLjud));
    texts.frames = std::to_string(info.Frames);
    texts.audioCodec = info.LjudNamn;
    // Set explicitly, because texts may still hold a container's caption from an earlier film.
    texts.group = "AVI-info";
}
