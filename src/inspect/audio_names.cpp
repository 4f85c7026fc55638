// Audio codec names for every reader.
#include "inspect/audio_names.h"

#include <array>

namespace {

struct AudioEntry {
    std::string_view id;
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
};

} // namespace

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

AudioCodecName audioCodecName(std::string_view codecId)
{
    for (const AudioEntry& e : kAudioCodecs)
        if (e.prefix ? codecId.starts_with(e.id) : codecId == e.id)
            return {std::string(e.shortName), std::string(e.dialogName)};
    return {std::string(codecId), "Okänt (" + std::string(codecId) + ")"};
}
