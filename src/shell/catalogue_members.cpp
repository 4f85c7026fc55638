// The window's catalogue: its members run the catalogue's functions on the
// window's Codecs and AntalCodecs.
#include "catalogue/codec_catalogue.h"
#include "shell/avi_form.h"

void TAviForm::fillCatalogue(const platform::IniFile& codecsDat)
{
    fillFromCodecsDat(Codecs, codecsDat);
}

void TAviForm::mergeEntryWithRegistry(TCodec& entry)
{
    mergeWithRegistry(entry);
}

void TAviForm::addCodecsFromRegistry()
{
    addInstalledCodecs(Codecs, AntalCodecs);
}

std::string TAviForm::CodecNamn(const std::string& fourcc) const
{
    return codecName(Codecs, AntalCodecs, fourcc);
}
