// The popup of the film list and the codec information it opens.
#include "info/codec_info_texts.h"
#include "info/info_form.h"
#include "platform/front/application.h"
#include "shell/avi_form.h"
#include "shell/window_check_host.h"

namespace {

// The catalogue entry named by the row's codec text. A row of a running
// batch that has not been examined has no codec text yet and names no
// entry, not even one whose name is empty.
const TCodec* entryOfRow(const TAviForm& form, int row)
{
    if (form.FilmLista.subItemCount(row) < 2)
        return nullptr;
    return entryNamed(form.Codecs, form.AntalCodecs, form.FilmLista.subItem(row, 1));
}

void showFilmTexts(TInfoFrm& f, const CodecInfoTexts& texts)
{
    f.LjudStreams.setCaption(texts.audioStreams);
    f.AVIFrames.setCaption(texts.frames);
    f.LjudCodec.setCaption(texts.audioCodec);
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
    if (entryOfRow(*this, row))
        Info.setEnabled(true);
}

void TAviForm::InfoClick()
{
    const int row = FilmLista.selectedRow();
    if (row < 0)
        return;
    const TCodec* e = entryOfRow(*this, row);
    if (!e) {
        platform::Application::messageBox("Ingen CODEC-info funnen!", "Meddelande");
        return;
    }
    if (!InfoFrm)
        return;
    TInfoFrm& f = *InfoFrm;
    const std::string film = FilmLista.caption(row);

    CodecInfoTexts texts;
    texts.audioCodec = f.LjudCodec.caption();
    setDriverTexts(texts, film, *e, SystemKatalog);
    f.CodecWWWLBL.setEnabled(false);
    f.FilLBL.setCaption(texts.film);
    f.CodecLBL.setCaption(texts.codec);
    f.CodecStatLBL.setCaption(texts.status);
    f.CodecVerLBL.setCaption(texts.version);
    f.CodecWWWLBL.setHint(texts.homepageHint);
    f.CodecWWWLBL.setCaption(texts.homepage);
    f.CodecWWWLBL.setEnabled(texts.homepageEnabled);
    showFilmTexts(f, texts);
    if (!f.showing())
        f.show();
    if (!f.active())
        f.setFocus();

    setFilmTexts(texts, film, WindowCodecLookup(*this), ReadContainers.checked());
    showFilmTexts(f, texts);
    f.GroupBox1.setCaption(texts.group);
}
