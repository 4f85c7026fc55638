#pragma once
// What the codec dialog says about a listed film whose codec text names a
// catalogue entry, as plain texts: the driver's state, version and home
// page, and the film's audio streams, frames and audio codec.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/codec.h"
#include "inspect/codec_lookup.h"

struct CodecInfoTexts {
    std::string film;
    std::string codec;
    std::string status;
    std::string version;
    std::string homepage;
    bool homepageEnabled = false;
    std::string homepageHint;
    std::string audioStreams;
    std::string frames;
    std::string audioCodec;
    // The caption of the group of the film's own texts: "AVI-info", or the
    // container's name + "-info" for a film read by its container.
    std::string group = "AVI-info";
};

struct FileVersionNumbers {
    bool found = false;
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};

// The fixed file version of an executable file.
FileVersionNumbers FilVersion(const std::string& path);

// The first of entries 0 to count - 1 whose name is codecText, or null.
const TCodec* entryNamed(const std::vector<TCodec>& entries, std::int32_t count, const std::string& codecText);

// The directory the drivers are looked up in, with a separator at its end.
std::string driverDirectory();

// The film's path and the entry's texts; the film's own texts say
// "Kollar..." until setFilmTexts fills them. The audio codec keeps its text.
void setDriverTexts(CodecInfoTexts& texts, const std::string& film, const TCodec& entry,
                    const std::string& driverDirectory);

// The film's texts from its container's headers when `readContainers` and a
// container reader makes sense of it, else from its AVI header; raises
// platform::Error when the film cannot be read, leaving the texts as they
// were.
void setFilmTexts(CodecInfoTexts& texts, const std::string& film, const CodecLookup& codecs,
                  bool readContainers = true);
