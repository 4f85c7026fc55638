// The codec catalogue: entries from Codecs.dat, merged with the registry,
// and the lookup of a FourCC.
#include "catalogue/codec_catalogue.h"
#include "catalogue/registry_keys.h"

#include "platform/base/ascii_case.h"
#include "platform/base/ini_file.h"
#include "platform/system/registry.h"

void sizeForCodecsDat(std::vector<TCodec>& entries, std::int32_t& count, const platform::IniFile& codecsDat)
{
    entries.assign(codecsDat.sections().size(), TCodec{});
    count = static_cast<std::int32_t>(codecsDat.sections().size());
}

void fillFromCodecsDat(std::vector<TCodec>& entries, const platform::IniFile& codecsDat)
{
    const auto& sections = codecsDat.sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        TCodec& e = entries[i];
        const std::string& s = sections[i];
        e.FourCC = s;
        e.DLL = codecsDat.readString(s, "DLL", "Unknown");
        e.Provider = codecsDat.readString(s, "Provider", "Unknown");
        e.Homepage = codecsDat.readString(s, "Homepage", "Unknown");
        mergeWithRegistry(e);
        if (e.Namn.empty())
            e.Namn = codecsDat.readString(s, "Desc", "Unknown");
    }
}

std::string codecName(const std::vector<TCodec>& entries, std::int32_t count, const std::string& fourcc)
{
    std::string name = "Okänd CODEC [" + fourcc + "]";
    for (std::int32_t i = 0; i < count; ++i)
        if (platform::equalsIgnoringAsciiCase(entries[static_cast<std::size_t>(i)].FourCC, fourcc))
            name = entries[static_cast<std::size_t>(i)].Namn;
    return name;
}

void buildCatalogue(CodecCatalogue& catalogue, const platform::IniFile& codecsDat)
{
    sizeForCodecsDat(catalogue.entries, catalogue.count, codecsDat);
    // The registry as it is now, read once for every entry, and of the
    // Windows installation's only the keys the program reads.
    limitRegistryToReadKeys();
    const platform::RegistrySnapshot registry;
    fillFromCodecsDat(catalogue.entries, codecsDat);
    addInstalledCodecs(catalogue.entries, catalogue.count);
}
