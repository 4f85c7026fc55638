#pragma once
// The main window: the film list, its menus and popup, the gauge, and the
// state the rest of the program shares through it.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/codec.h"
#include "inspect/film_info.h"
#include "inspect/mpeg_scan_settings.h"
#include "platform/front/file_dialog.h"
#include "platform/front/form.h"
#include "platform/front/gauge.h"
#include "platform/front/list_view.h"
#include "platform/front/menu.h"
#include "build_config.h"

namespace platform {
class IniFile;
class Registry;
}

// The application title (task bar) and the main window's caption at rest.
inline constexpr const char* kProgramTitle = "Klippvy";
inline constexpr const char* kWindowCaption = "Klippvy " KLIPPVY_VERSION;

class TAviForm : public platform::Form {
public:
    // Whether FormCreate loads the stored settings; a program that has no
    // use for them (the command-line checker) goes without, so that a stored
    // value of the wrong type cannot cost it the catalogue.
    enum SettingsUse { WithStoredSettings, WithoutStoredSettings };

    // codecsPath: the codec list to read; empty means "Codecs.dat" in the
    // directory of the executable.
    explicit TAviForm(std::string codecsPath = {}, SettingsUse settingsUse = WithStoredSettings);
    ~TAviForm() override;

    // Components, in declaration order.
    platform::ListView FilmLista{this};
    platform::MainMenu Menyn;
    platform::MenuItem Arkiv1{"&Arkiv"};
    platform::MenuItem Avsluta1{"&Avsluta"};
    platform::MenuItem N1{"-"};
    platform::MenuItem ppna1{"&Kontrollera fil(er)..."};
    platform::OpenFileDialog FilmDia;
    platform::MenuItem Listan1{"Listan"};
    platform::MenuItem Rensa1{"Rensa..."};
    platform::PopupMenu HgKlick;
    platform::MenuItem Play{"Spela upp/Förhandsgranska"};
    platform::MenuItem Info{"Codec-info..."};
    platform::MenuItem N2{"-"};
    platform::Gauge Status{this};
    platform::MenuItem Hjlp1{"&Hjälp"};
    platform::MenuItem OmKlippvy1{"&Om Klippvy..."};
    platform::MenuItem Instllningar1{"Inställningar"};
    platform::MenuItem CMPEG{"Kolla längd på MPEG-filer"};
    // Whether MP4, Matroska and the other formats are read by their headers.
    platform::MenuItem ReadContainers{"Läs MP4, MKV och andra filmformat"};
    platform::MenuItem N3{"-"};
    platform::MenuItem VljPreviewer1{"Välj Uppspelnings(förhandsgransknings)program..."};

    // State shared through the window. Public so that tests can read it back.
    std::string PreviewerPath;
    bool Avbryt = false;
    bool Avbrytbar = false;
    // How the window's MPEG scans read and process events (a test may set
    // its own).
    MpegScanSettings mpegScanSettings;
    std::vector<TCodec> Codecs;
    std::int32_t AntalCodecs = 0;
    std::string SystemKatalog;

    // Window events.
    void FormCreate();
    void FormKeyDown(int key);
    bool FormCloseQuery();

    // Menu commands.
    void ppna1Click();
    void Avsluta1Click();
    void Rensa1Click();
    void CMPEGClick();
    void ReadContainersClick();
    void OmKlippvy1Click();
    void VljPreviewer1Click();
    void PlayClick();
    void HgKlickPopup();
    void InfoClick();

    void Upptagen(bool busy);

    // Files and folders from the command line or dropped on the list: a
    // folder gives the files beneath it; they are checked as a batch, as
    // if chosen in "&Kontrollera fil(er)...", after the running batch if
    // there is one.
    void takeFiles(const std::vector<std::string>& names);
    // Ctrl+C: the selected rows on the clipboard as tab-separated text
    // under a header line.
    void copySelectedRows();

    // The file check of one file into row `row`.
    void KollaFil(const std::string& path, int row);
    // The same, filling the caller's record (the command-line checker prints it).
    void KollaFil(const std::string& path, int row, TFilmInfo& info);
    void KollaAVI(const std::string& path, TFilmInfo& info);
    void KollaMPEG(const std::string& path, int row, TFilmInfo& info);
    std::string CodecNamn(const std::string& fourcc) const;

    // The window caption at rest: with the previewer's file name when known.
    std::string idleCaption() const;

    // True once the window was closed during work: long work then stops.
    bool isClosed() const { return closed_; }

private:
    void fillCatalogue(const platform::IniFile& codecsDat); // entries from Codecs.dat and the registry
    void mergeEntryWithRegistry(TCodec& entry);             // names and driver of an installed codec
    void addCodecsFromRegistry();                           // installed codecs that Codecs.dat lacks
    void loadSettings();
    void storeSettings();
    // The window's place and size, the column widths and the open dialog's
    // folder, with the settings.
    void restoreWindowLayout(const platform::Registry& reg);
    void storeWindowLayout(platform::Registry& reg) const;
    void setSystemDirectory();

    std::string codecsPath_;
    SettingsUse settingsUse_;
    bool closed_ = false;

    // The check of chosen files, then of those that came meanwhile.
    void checkFiles(const std::vector<std::string>& files);
    void checkBatch(const std::vector<std::string>& files);
    bool batchRunning_ = false;
    std::vector<std::vector<std::string>> waitingFiles_;
};

// The two forms, reachable from everywhere.
extern TAviForm* AviForm;
class TInfoFrm;
extern TInfoFrm* InfoFrm;

// The open dialog's filter of "&Kontrollera fil(er)...": the designed one,
// its films' patterns holding every film type the readers read.
std::string filmFilter();

// The file-name part of a path: the text after its last "\", "/" or ":".
std::string fileNamePart(const std::string& path);
