#include "shell/avi_form.h"

#include "catalogue/codec_list.h"
#include "catalogue/registry_keys.h"
#include "info/codec_info_texts.h"
#include "platform/front/application.h"
#include "platform/front/clipboard.h"
#include "platform/front/events.h"
#include "platform/base/ini_file.h"
#include "platform/system/registry.h"
#include "platform/system/system.h"
#include "platform/base/utf8.h"

TAviForm* AviForm = nullptr;
TInfoFrm* InfoFrm = nullptr;

std::string fileNamePart(const std::string& path)
{
    const auto sep = path.find_last_of("\\/:");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

TAviForm::TAviForm(std::string codecsPath, SettingsUse settingsUse)
    : codecsPath_(std::move(codecsPath)), settingsUse_(settingsUse)
{
    AviForm = this;
    setMainForm(true);

    setCaption(kWindowCaption);
    setBounds({192, 134, 716, 480});
    setPlacement(platform::Placement::ScreenCenter);
    setColour(platform::colours::ButtonFace);
    setFont(platform::Font{"MS Sans Serif", -11});
    setKeyPreview(true);
    setMenu(&Menyn);

    Status.setDock(platform::Dock::Bottom);
    Status.setBounds({0, 0, 0, 26});
    Status.setColours(platform::colours::Silver, Status.foreColour());
    Status.setMaxValue(500);
    Status.setProgress(0);
    Status.setShowText(false);

    using platform::Align;
    FilmLista.setDock(platform::Dock::Fill);
    FilmLista.setFont(platform::Font{"Arial", -11});
    // The designed widths, with the widest texts each column is given, so
    // that a font wider than the design's cuts none of them.
    FilmLista.addColumn({"Filnamn", Align::Left, 50, 50, true, {}});
    FilmLista.addColumn({"Storlek", Align::Right, 50, 40, false, {"1 023 bytes", "1 023 KB", "999 999 MB"}});
    FilmLista.addColumn({"CODEC/Format", Align::Center, 230, 40, false, {}});
    FilmLista.addColumn({"Upplösning", Align::Center, 65, 20, false, {"1920 X 1080"}});
    FilmLista.addColumn({"Längd", Align::Left, 58, 10, false, {"*00:00:00", "Avbruten"}});
    FilmLista.addColumn({"FPS", Align::Left, 45, 20, false, {"29.970", "29,970"}});
    FilmLista.addColumn({"Ljud", Align::Right, 32, 0, false, {"Nej"}});
    FilmLista.setPopupMenu(&HgKlick);
    // Several rows may be selected, for copying; the popup's commands act on
    // the row under the pointer.
    FilmLista.setMultiSelect(true);
    FilmLista.onCopy = [this] { copySelectedRows(); };

    Arkiv1.add(ppna1);
    Arkiv1.add(N1);
    Arkiv1.add(Avsluta1);
    Listan1.add(Rensa1);
    Instllningar1.add(CMPEG);
    Instllningar1.add(ReadContainers);
    Instllningar1.add(N3);
    Instllningar1.add(VljPreviewer1);
    Hjlp1.add(OmKlippvy1);
    Menyn.add(Arkiv1);
    Menyn.add(Listan1);
    Menyn.add(Instllningar1);
    Menyn.add(Hjlp1);
    CMPEG.setChecked(true);
    ReadContainers.setChecked(true);
    ppna1.setShortcut("Ctrl+O");
    OmKlippvy1.setShortcut("F1");
    // Ctrl+Q and Ctrl+W close the window as the close box does, settings
    // stored; "&Avsluta" keeps its immediate end, without a key of its own.
    setCloseKeys({"Ctrl+Q", "Ctrl+W"});
    // The keys go to the list from the start.
    setActiveControl(&FilmLista);

    HgKlick.add(Play);
    HgKlick.add(N2);
    HgKlick.add(Info);

    ppna1.onClick = [this] { ppna1Click(); };
    Avsluta1.onClick = [this] { Avsluta1Click(); };
    Rensa1.onClick = [this] { Rensa1Click(); };
    CMPEG.onClick = [this] { CMPEGClick(); };
    ReadContainers.onClick = [this] { ReadContainersClick(); };
    VljPreviewer1.onClick = [this] { VljPreviewer1Click(); };
    OmKlippvy1.onClick = [this] { OmKlippvy1Click(); };
    Play.onClick = [this] { PlayClick(); };
    Info.onClick = [this] { InfoClick(); };
    HgKlick.onPopup = [this] { HgKlickPopup(); };
    FilmLista.onDropFiles = [this](const std::vector<std::string>& paths) { takeFiles(paths); };
    onKeyDown = [this](int key) { FormKeyDown(key); };
    onCloseQuery = [this] { return FormCloseQuery(); };

    platform::dispatch([this] { FormCreate(); });
}

TAviForm::~TAviForm()
{
    // A newer window may have taken over the pointer by now and must keep it.
    if (AviForm == this)
        AviForm = nullptr;
}

void TAviForm::FormCreate()
{
    Avbryt = false;
    Avbrytbar = false;
    setSystemDirectory();

    const std::string codecListPath = codecsPath_.empty() ? findCodecList() : codecsPath_;
    if (codecListPath.empty())
        platform::Application::messageBox(codecListMissingText(), "Fel!");
    const platform::IniFile codecsDat(codecListPath);
    if (!codecListPath.empty() && !codecsDat.problem().empty())
        platform::Application::messageBox(codecsDat.problem(), "Fel!");
    // Sized before it is counted: a failed allocation leaves no count
    // without entries behind.
    Codecs.assign(codecsDat.sections().size(), TCodec{});
    AntalCodecs = static_cast<std::int32_t>(codecsDat.sections().size());

    // The registry as it is now, read once for every entry, and of the
    // Windows installation's only the keys the program reads.
    limitRegistryToReadKeys();
    const platform::RegistrySnapshot registry;
    if (settingsUse_ == WithStoredSettings)
        loadSettings();
    fillCatalogue(codecsDat);
    addCodecsFromRegistry();
}

void TAviForm::setSystemDirectory()
{
    SystemKatalog = driverDirectory();
}

// The popup is left alone, so its commands stay available during a batch.
void TAviForm::Upptagen(bool busy)
{
    FilmLista.setCursor(busy ? platform::Cursor::AppStart : platform::Cursor::Default);
    Arkiv1.setEnabled(!busy);
    Listan1.setEnabled(!busy);
    Instllningar1.setEnabled(!busy);
    Hjlp1.setEnabled(!busy);
}

void TAviForm::FormKeyDown(int key)
{
    // Outside a scan the key is ignored: scanStarted does not clear Avbryt, so a flag set at rest
    // would abort the next scan.
    if (Avbrytbar && key == platform::keys::Escape)
        Avbryt = true;
}

bool TAviForm::FormCloseQuery()
{
    if (settingsUse_ == WithStoredSettings)
        storeSettings();
    // Work still running sees this and stops: the scan at its next block,
    // the batch after its current file.
    closed_ = true;
    if (Avbrytbar)
        Avbryt = true;
    return true;
}

void TAviForm::CMPEGClick()
{
    CMPEG.setChecked(!CMPEG.checked());
}

void TAviForm::ReadContainersClick()
{
    ReadContainers.setChecked(!ReadContainers.checked());
}

// Out of reach while Upptagen disables the menus: checkBatch fixes its row numbers beforehand, and
// an emptied list would leave them without rows.
void TAviForm::Rensa1Click()
{
    if (platform::Application::messageBox("Vill du rensa listan?", "Information", platform::MessageButtons::YesNo) ==
        platform::MessageResult::Yes)
        FilmLista.clear();
}

void TAviForm::OmKlippvy1Click()
{
    platform::Application::messageBox(
        "Just nu finns det ingen hjälp till detta program.\r\n"
        "Filerna som öppnas blir inte ändrade eller borttagna men jag ifråntar mig\r\n"
        "allt ansvar ändå. Programmet saknar fortfarande en sak:\r\n"
        "* Visning av tidslängd på MPEG-filer ej korrekt (stämmer ganska bra, dock)\r\n"
        "Klippvy skrevs av Klippvys utvecklare.\r\n"
        "Frågor och synpunkter: klippvy@example.org",
        "Om Klippvy...");
}

void TAviForm::Avsluta1Click()
{
    platform::Application::terminate();
}

std::string TAviForm::idleCaption() const
{
    return PreviewerPath.empty() ? std::string(kWindowCaption) : std::string(kWindowCaption) + " [" + fileNamePart(PreviewerPath) + "]";
}

void TAviForm::copySelectedRows()
{
    const std::vector<int> rows = FilmLista.selectedRows();
    if (rows.empty())
        return;
    // A header line, then each row as klippvy-check writes it: the caption
    // and the six sub-items, tab-separated, each on one line.
    std::string text;
    const auto& columns = FilmLista.columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        text += (c == 0 ? "" : "\t") + platform::oneLine(columns[c].caption);
    text += '\n';
    for (const int row : rows) {
        text += platform::oneLine(FilmLista.caption(row));
        // The caption was column 0, so the seven columns leave k running from 0 to 5.
        for (int k = 0; k + 1 < static_cast<int>(columns.size()); ++k)
            text += '\t' + platform::oneLine(FilmLista.subItem(row, k));
        text += '\n';
    }
    platform::setClipboardText(text);
}
