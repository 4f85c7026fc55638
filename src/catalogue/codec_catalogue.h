#pragma once
// The codec catalogue as plain data: entries from Codecs.dat merged with the
// registry's installed codecs, and the lookup of a FourCC. Only entries 0 to
// count - 1 are valid. Once built it is only read, so one catalogue may
// serve checks on several threads.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/codec.h"
#include "inspect/codec_lookup.h"

namespace platform {
class IniFile;
}

// Sizes the catalogue for the sections of Codecs.dat (entries with empty
// texts) before it counts them, so a failed allocation leaves no count
// without entries.
void sizeForCodecsDat(std::vector<TCodec>& entries, std::int32_t& count, const platform::IniFile& codecsDat);
// Fills the entries of the sections from Codecs.dat and the registry.
void fillFromCodecsDat(std::vector<TCodec>& entries, const platform::IniFile& codecsDat);
// Names and driver of an installed codec, which take precedence over Codecs.dat.
void mergeWithRegistry(TCodec& entry);
// Appends the installed codecs that the catalogue lacks.
void addInstalledCodecs(std::vector<TCodec>& entries, std::int32_t& count);

// The name of the last entry whose FourCC matches (A to Z folded), or
// "Okänd CODEC [" + fourcc + "]".
std::string codecName(const std::vector<TCodec>& entries, std::int32_t count, const std::string& fourcc);

// A catalogue of its own, for a program without the main window.
struct CodecCatalogue {
    std::vector<TCodec> entries;
    std::int32_t count = 0;
};

// The whole build from the codec list, under one look at the registry. An
// error leaves the catalogue as far as it was built, and is raised.
void buildCatalogue(CodecCatalogue& catalogue, const platform::IniFile& codecsDat);

// Names codecs through a catalogue that outlives it.
class CatalogueLookup : public CodecLookup {
public:
    CatalogueLookup(const std::vector<TCodec>& entries, const std::int32_t& count) : entries_(entries), count_(count) {}
    explicit CatalogueLookup(const CodecCatalogue& catalogue) : CatalogueLookup(catalogue.entries, catalogue.count) {}
    std::string codecName(const std::string& fourcc) const override { return ::codecName(entries_, count_, fourcc); }

private:
    const std::vector<TCodec>& entries_;
    const std::int32_t& count_;
};
