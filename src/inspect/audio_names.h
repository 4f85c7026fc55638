#pragma once
// The names of audio codecs, in one place for every reader: the AVI's
// format tags and the containers' audio codec identifiers.
#include <cstdint>
#include <string>
#include <string_view>

struct AudioCodecName {
    std::string shortName;  // "AAC": the codec text of a film with only sound is shortName + "-ljud"
    std::string dialogName; // the codec dialog's "LjudCodec:" text, as the AVI audio names read
};

// The AVI reader's name for a WAVE format tag ("PCM", "MPEG Layer 3",
// "DivX;-) Audio", "AC3-Digital", else "Okänt (" + tag + ")").
std::string aviAudioName(std::int32_t tag);

// The names for a container's audio codec identifier: an MP4 sample entry
// type, qualified by the object type for "mp4a" ("mp4a.40"), or a Matroska
// codec ID ("A_AAC/MPEG4/LC" is known by its prefix "A_AAC"). An unknown
// identifier is its own short name, and "Okänt (" + identifier + ")" in
// the dialog.
AudioCodecName audioCodecName(std::string_view codecId);

// The names for a WAVE format tag carried inside a container (Matroska's
// "A_MS/ACM", an MP4 "ms" sample entry): the AVI reader's dialog name, and
// a short name for the codecs it knows.
AudioCodecName waveFormatName(std::int32_t tag);

// The names for a WAVEFORMATEX format tag (an ASF audio stream's): the AVI
// reader's name where it has one, 353 included, whose "DivX;-) Audio" is
// Windows Media Audio 2.
AudioCodecName waveFormatAudioName(std::uint16_t tag);
