// The codec catalogue: entries from Codecs.dat, merged with the registry,
// and the lookup of a FourCC.
#include "platform/ascii_case.h"
#include "platform/ini_file.h"
#include "shell/avi_form.h"

void TAviForm::FyllKatalog(const platform::IniFile& codecsDat)
{
    const auto& sektioner = codecsDat.sections();
    for (std::size_t i = 0; i < sektioner.size(); ++i) {
        TCodec& e = Codecs[i];
        const std::string& s = sektioner[i];
        e.FourCC = s;
        e.DLL = codecsDat.readString(s, "DLL", "Unknown");
        e.Provider = codecsDat.readString(s, "Provider", "Unknown");
        e.Homepage = codecsDat.readString(s, "Homepage", "Unknown");
        SlaSammanMedRegistret(e);
        if (e.Namn.empty())
            e.Namn = codecsDat.readString(s, "Desc", "Unknown");
    }
}

std::string TAviForm::CodecNamn(const std::string& fourcc) const
{
    std::string namn = "Okänd CODEC [" + fourcc + "]";
    for (std::int32_t i = 0; i < AntalCodecs; ++i)
        if (platform::equalsIgnoringAsciiCase(Codecs[static_cast<std::size_t>(i)].FourCC, fourcc))
            namn = Codecs[static_cast<std::size_t>(i)].Namn;
    return namn;
}
