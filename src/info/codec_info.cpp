// The popup of the film list and the codec information it opens.
#include "info/info_form.h"
#include "catalogue/codec.h"
#include "platform/application.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/version_info.h"
#include "shell/avi_form.h"

FilVersionSvar FilVersion(const std::string& path)
{
    FilVersionSvar svar;
    if (platform::versionInfoSize(path) == 0)
        return svar;
    std::vector<std::uint8_t> block;
    platform::FixedFileInfo fixed;
    if (!platform::readVersionInfo(path, block) || !platform::queryFixedFileInfo(block, fixed))
        return svar;
    svar.hittad = true;
    svar.major = static_cast<int>(fixed.fileVersionMS >> 16);
    svar.minor = static_cast<int>(fixed.fileVersionMS & 0xFFFF);
    svar.release = static_cast<int>(fixed.fileVersionLS >> 16);
    svar.build = static_cast<int>(fixed.fileVersionLS & 0xFFFF);
    return svar;
}

namespace {

const char* const kLankTips = "Klicka för att gå till hemsidan";

// The first catalogue entry named by the row's codec text. A row of a
// running batch that has not been examined has no codec text yet and names
// no entry, not even one whose name is empty.
const TCodec* forstaPost(const std::vector<TCodec>& codecs, std::int32_t antal, const platform::ListView& lista, int row)
{
    if (lista.subItemCount(row) < 2)
        return nullptr;
    const std::string& codec = lista.subItem(row, 1);
    for (std::int32_t i = 0; i < antal; ++i)
        if (codecs[static_cast<std::size_t>(i)].Namn == codec)
            return &codecs[static_cast<std::size_t>(i)];
    return nullptr;
}

} // namespace

void TAviForm::HgKlickPopup()
{
    const int row = FilmLista.selectedRow();
    if (row < 0) {
        Play.setEnabled(false);
        Info.setEnabled(false);
        return;
    }
    Play.setEnabled(true);
    Info.setEnabled(false);
    if (forstaPost(Codecs, AntalCodecs, FilmLista, row))
        Info.setEnabled(true);
}

void TAviForm::InfoClick()
{
    const int row = FilmLista.selectedRow();
    if (row < 0)
        return;
    const TCodec* e = forstaPost(Codecs, AntalCodecs, FilmLista, row);
    if (!e) {
        platform::Application::messageBox("Ingen CODEC-info funnen!", "Meddelande");
        return;
    }
    if (!InfoFrm)
        return;
    TInfoFrm& f = *InfoFrm;
    const std::string film = FilmLista.caption(row);

    f.CodecWWWLBL.setEnabled(false);
    f.FilLBL.setCaption(film);
    f.CodecLBL.setCaption(e->Namn + "  (FourCC-id: " + e->FourCC + ")");
    const std::string driver = SystemKatalog + e->DLL;
    // Windows finds a file whatever the case of its name. A name that would
    // lead out of the system directory names no driver there.
    const std::string installed =
        ArFilnamnISystemkatalogen(e->DLL) ? platform::findFileIgnoringCase(driver) : std::string();
    if (!installed.empty()) {
        f.CodecStatLBL.setCaption("Finns installerad på datorn");
        const FilVersionSvar v = FilVersion(installed);
        f.CodecVerLBL.setCaption(v.hittad ? " Version: " + std::to_string(v.major) + "." + std::to_string(v.minor) +
                                                "." + std::to_string(v.release) + "." + std::to_string(v.build)
                                          : std::string("Filen innehåller ingen versionsinfo!"));
    } else {
        f.CodecStatLBL.setCaption("Finns INTE installerad på datorn");
        f.CodecVerLBL.setCaption("");
    }
    f.CodecStatLBL.setCaption(f.CodecStatLBL.caption() + "  (" + driver + ")");
    // The tooltip shows what the browser would be handed.
    const std::string adress = platform::browserAddress(e->Homepage);
    f.CodecWWWLBL.setHint(adress.empty() ? std::string(kLankTips) : kLankTips + std::string(": ") + adress);
    if (!e->Homepage.empty()) {
        f.CodecWWWLBL.setCaption(e->Homepage);
        f.CodecWWWLBL.setEnabled(true);
    } else {
        f.CodecWWWLBL.setCaption("");
    }
    f.LjudStreams.setCaption("Kollar...");
    f.AVIFrames.setCaption("Kollar...");
    if (!f.showing())
        f.show();
    if (!f.active())
        f.setFocus();

    // What the reader leaves untouched keeps these values: no streams and no
    // frames known.
    TFilmInfo info;
    info.AntalLjud = 0;
    info.Frames = 0;
    KollaAVI(film, info);
    f.LjudStreams.setCaption(std::to_string(static_cast<int>(info.AntalLjud)));
    f.AVIFrames.setCaption(std::to_string(info.Frames));
    f.LjudCodec.setCaption(info.LjudNamn);
}
