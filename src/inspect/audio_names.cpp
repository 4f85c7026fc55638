// Audio codec names for every reader.
#include "inspect/audio_names.h"

#include <array>

namespace {

// One row of the table that audioCodecName searches. The views refer to string literals, which
// live as long as the program, so rows own no memory.
struct AudioEntry {
    // Compared with case, which is why "Opus" and "opus" each have a row.
    std::string_view id;
    // When false the whole identifier must match: the "mp4a" row does not catch "mp4a.20", which
    // has no row of its own and so ends up unknown.
    bool prefix; // the identifier only begins so ("A_AAC/MPEG4/LC")
    std::string_view shortName;
    std::string_view dialogName;
};

// The dialog names of the codecs the AVI reader also knows are its own.
constexpr std::array kAudioCodecs{
    // ISO base media and QuickTime ("mp4a" by its object type)
    AudioEntry{"mp4a.40", false, "AAC", "AAC"},
    AudioEntry{"mp4a.66", false, "AAC", "AAC"},
    AudioEntry{"mp4a.67", false, "AAC", "AAC"},
    AudioEntry{"mp4a.68", false, "AAC", "AAC"},
    AudioEntry{"mp4a.69", false, "MP3", "MPEG Layer 3"},
    AudioEntry{"mp4a.6b", false, "MP3", "MPEG Layer 3"},
    AudioEntry{"mp4a.a5", false, "AC-3", "AC3-Digital"},
    AudioEntry{"mp4a.a6", false, "E-AC-3", "E-AC-3"},
    AudioEntry{"mp4a.a9", false, "DTS", "DTS"},
    AudioEntry{"mp4a.ad", false, "Opus", "Opus"},
    AudioEntry{"mp4a.dd", false, "Vorbis", "Vorbis"},
    AudioEntry{"mp4a", false, "AAC", "AAC"},
    AudioEntry{".mp3", false, "MP3", "MPEG Layer 3"},
    AudioEntry{"ac-3", false, "AC-3", "AC3-Digital"},
    AudioEntry{"ec-3", false, "E-AC-3", "E-AC-3"},
    AudioEntry{"ac-4", false, "AC-4", "AC-4"},
    AudioEntry{"dtsc", false, "DTS", "DTS"},
    AudioEntry{"dtsh", false, "DTS", "DTS"},
    AudioEntry{"dtsl", false, "DTS", "DTS"},
    AudioEntry{"Opus", false, "Opus", "Opus"},
    AudioEntry{"fLaC", false, "FLAC", "FLAC"},
    AudioEntry{"alac", false, "ALAC", "ALAC"},
    AudioEntry{"samr", false, "AMR", "AMR"},
    AudioEntry{"sawb", false, "AMR-WB", "AMR-WB"},
    AudioEntry{"ulaw", false, "G.711", "G.711 mu-law"},
    AudioEntry{"alaw", false, "G.711", "G.711 A-law"},
    AudioEntry{"ima4", false, "ADPCM", "IMA ADPCM"},
    AudioEntry{"sowt", false, "PCM", "PCM"},
    AudioEntry{"twos", false, "PCM", "PCM"},
    AudioEntry{"lpcm", false, "PCM", "PCM"},
    AudioEntry{"ipcm", false, "PCM", "PCM"},
    AudioEntry{"fpcm", false, "PCM", "PCM"},
    AudioEntry{"raw ", false, "PCM", "PCM"},
    AudioEntry{"in24", false, "PCM", "PCM"},
    AudioEntry{"in32", false, "PCM", "PCM"},
    AudioEntry{"fl32", false, "PCM", "PCM"},
    AudioEntry{"fl64", false, "PCM", "PCM"},
    // Matroska and WebM
    AudioEntry{"A_AAC", true, "AAC", "AAC"},
    AudioEntry{"A_MPEG/L3", false, "MP3", "MPEG Layer 3"},
    AudioEntry{"A_MPEG/L2", false, "MP2", "MPEG Layer 2"},
    AudioEntry{"A_MPEG/L1", false, "MP1", "MPEG Layer 1"},
    AudioEntry{"A_AC3", true, "AC-3", "AC3-Digital"},
    AudioEntry{"A_EAC3", false, "E-AC-3", "E-AC-3"},
    AudioEntry{"A_DTS", true, "DTS", "DTS"},
    AudioEntry{"A_TRUEHD", false, "TrueHD", "TrueHD"},
    AudioEntry{"A_OPUS", false, "Opus", "Opus"},
    AudioEntry{"A_VORBIS", false, "Vorbis", "Vorbis"},
    AudioEntry{"A_FLAC", false, "FLAC", "FLAC"},
    AudioEntry{"A_ALAC", false, "ALAC", "ALAC"},
    AudioEntry{"A_PCM/", true, "PCM", "PCM"},
    AudioEntry{"A_WAVPACK4", false, "WavPack", "WavPack"},
    AudioEntry{"A_TTA1", false, "TTA", "TTA"},
    // Transport and program streams, Flash video and Ogg
    AudioEntry{"mp1", false, "MP1", "MPEG Layer 1"},
    AudioEntry{"mp2", false, "MP2", "MPEG Layer 2"},
    AudioEntry{"mp3", false, "MP3", "MPEG Layer 3"},
    AudioEntry{"mpeg", false, "MPEG", "MPEG Audio"},
    AudioEntry{"aac", false, "AAC", "AAC"},
    AudioEntry{"ac3", false, "AC-3", "AC3-Digital"},
    AudioEntry{"eac3", false, "E-AC-3", "E-AC-3"},
    AudioEntry{"dts", false, "DTS", "DTS"},
    AudioEntry{"truehd", false, "TrueHD", "TrueHD"},
    AudioEntry{"lpcm", false, "PCM", "PCM"},
    AudioEntry{"pcm", false, "PCM", "PCM"},
    AudioEntry{"adpcm", false, "ADPCM", "ADPCM"},
    AudioEntry{"nellymoser", false, "Nellymoser", "Nellymoser"},
    AudioEntry{"g711", false, "G.711", "G.711"},
    AudioEntry{"speex", false, "Speex", "Speex"},
    AudioEntry{"opus", false, "Opus", "Opus"},
    AudioEntry{"vorbis", false, "Vorbis", "Vorbis"},
    AudioEntry{"flac", false, "FLAC", "FLAC"},
};

} // namespace

// waveFormatAudioName and waveFormatName both take dialog names from here, so a changed text shows
// up in their results too. An unlisted tag is printed in decimal: 8193 gives "Okänt (8193)".
std::string aviAudioName(std::int32_t tag)
{
    switch (tag) {
    case 0:
    case 1: return "PCM";
    case 85: return "MPEG Layer 3";
    case 353: return "DivX;-) Audio";
    case 8192: return "AC3-Digital";
    default: return "Okänt (" + std::to_string(tag) + ")";
    }
}

// The cases are written in hexadecimal while aviAudioName uses decimal: 0x0055 is 85, 0x0161 is
// 353 and 0x2000 is 8192. When comparing the two switches, convert first.
AudioCodecName waveFormatAudioName(std::uint16_t tag)
{
    // The AVI's own names where it has one; the short names for a film of
    // only sound.
    switch (tag) {
    case 0x0001: return {"PCM", aviAudioName(tag)};
    case 0x0055: return {"MP3", aviAudioName(tag)};
    case 0x2000: return {"AC-3", aviAudioName(tag)};
    // Only the short name says WMA; the dialog name is "DivX;-) Audio", from case 353.
    // waveFormatName gives the same tag the short name "DivX-ljud", so the two functions are not
    // interchangeable.
    case 0x0161: return {"WMA", aviAudioName(tag)};
    // aviAudioName has no case for this tag and would answer "Okänt (352)", so the dialog name is
    // spelled out here, as in the rows that follow.
    case 0x0160: return {"WMA", "Windows Media Audio 1"};
    case 0x0162: return {"WMA", "Windows Media Audio Professional"};
    case 0x0163: return {"WMA", "Windows Media Audio Lossless"};
    case 0x000a: return {"WMA", "Windows Media Audio Voice"};
    case 0x0050: return {"MPEG", "MPEG Audio"};
    case 0x2001: return {"DTS", "DTS"};
    case 0x00ff: case 0x1610: return {"AAC", "AAC"};
    case 0x0002: case 0x0011: return {"ADPCM", "ADPCM"};
    // The dialog name still carries the number, so an unknown codec can be identified: 0x0003
    // gives "Okänt (3)".
    default: return {"Okänt", aviAudioName(tag)};
    }
}

// This switch must list the same tags as aviAudioName. A tag added only there would get a proper
// dialog name beside the short name "Okänt".
AudioCodecName waveFormatName(std::int32_t tag)
{
    std::string shortName;
    switch (tag) {
    case 0:
    case 1: shortName = "PCM"; break;
    case 85: shortName = "MP3"; break;
    case 353: shortName = "DivX-ljud"; break;
    case 8192: shortName = "AC-3"; break;
    default: shortName = "Okänt"; break;
    }
    return {shortName, aviAudioName(tag)};
}

// The names are copied into new strings, so the result does not depend on how long codecId's
// characters live.
AudioCodecName audioCodecName(std::string_view codecId)
{
    // The first matching row wins, so a longer identifier that needs its own names must stand
    // before a prefix row that would also match it. "A_AAC/MPEG4/LC" stops at the "A_AAC" row,
    // while "A_MPEG/L3" has to match in full. "lpcm" is listed twice, but both rows give the same
    // names.
    for (const AudioEntry& e : kAudioCodecs)
        if (e.prefix ? codecId.starts_with(e.id) : codecId == e.id)
            return {std::string(e.shortName), std::string(e.dialogName)};
    // No row matched: "mp4a.20" gives the short name "mp4a.20" and the dialog name "Okänt
    // (mp4a.20)". An empty identifier gives an empty short name and "Okänt ()".
    return {std::string(codecId), "Okänt (" + std::string(codecId) + ")"};
}
