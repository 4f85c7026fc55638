// klippvy-check: the program's file check from the command line. Each file
// gets a row of the main window's list, headless, checked exactly as the
// window checks it; the finished rows go to standard output. With --info the
// row is then selected and the popup's "Codec-info..." run, and the codec
// dialog's texts go out instead.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "build_config.h"
#include "cli/inputs.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "info/info_form.h"
#include "inspect/film_info.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/file_stream.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "shell/avi_form.h"
#include "shell/codec_list.h"

namespace {

constexpr int kAntalTexter = 7; // caption and six sub-items

// The codec dialog's filled labels, in the order the dialog shows them.
struct InfoText {
    const char* namn;
    platform::Label TInfoFrm::*label;
};
const InfoText kInfoTexter[] = {
    {"Fil", &TInfoFrm::FilLBL},
    {"Codec", &TInfoFrm::CodecLBL},
    {"Status", &TInfoFrm::CodecStatLBL},
    {"Version", &TInfoFrm::CodecVerLBL},
    {"Hemsida", &TInfoFrm::CodecWWWLBL},
    {"Ljudströmmar", &TInfoFrm::LjudStreams},
    {"Frames", &TInfoFrm::AVIFrames},
    {"LjudCodec", &TInfoFrm::LjudCodec},
};

void skrivCodecInfo(const TInfoFrm& dialog)
{
    for (const InfoText& t : kInfoTexter)
        std::cout << t.namn << ": " << cli::enRad((dialog.*t.label).caption()) << "\n";
}

std::vector<std::string> radTexter(const platform::ListView& lista, int rad)
{
    std::vector<std::string> texter;
    texter.push_back(lista.caption(rad));
    for (int k = 0; k < kAntalTexter - 1; ++k)
        texter.push_back(lista.subItem(rad, k));
    return texter;
}

// Whether everything written to standard output got there (a full disc, a
// closed pipe): results that were lost must not end in a status of success.
bool utdataSkrivet()
{
    std::cout.flush();
    if (std::cout)
        return true;
    cli::meddela("kunde inte skriva på standard output");
    return false;
}

int anvandningsfel(const std::string& fel)
{
    cli::meddela(fel);
    cli::meddela(cli::anvandningsRad());
    cli::meddela("Mer hjälp: klippvy-check --help");
    return 2;
}

// The codec list must be a file that can be read: the catalogue would
// otherwise be empty without a word (a pipe such as <(...) is not read).
std::string olasligKodlista(const std::string& fil)
{
    try {
        platform::FileStream strom(fil);
        char byte = 0;
        strom.read(&byte, 1);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return {};
}

// Notices that only tell (the window's "Info" and "Formatfel" boxes);
// --quiet leaves them out. Errors are always told.
bool baraUpplysning(const std::string& rubrik)
{
    return rubrik == "Info" || rubrik == "Formatfel";
}

} // namespace

int main(int argc, char** argv)
{
    platform::useUtf8CommandLine(argc, argv);
    cli::Flaggor flaggor;
    if (auto fel = cli::tolka(std::vector<std::string>(argv + 1, argv + argc), flaggor))
        return anvandningsfel(*fel);
    if (flaggor.hjalp) {
        std::cout << cli::hjalpText();
        return utdataSkrivet() ? 0 : 1;
    }
    if (flaggor.version) {
        std::cout << "klippvy-check " KLIPPVY_VERSION "\n";
        return utdataSkrivet() ? 0 : 1;
    }

    std::string kodlista;
    if (flaggor.codecs) {
        kodlista = *flaggor.codecs;
        if (const std::string fel = olasligKodlista(kodlista); !fel.empty())
            return anvandningsfel(fel);
    } else {
        kodlista = HittaKodlistan();
        if (kodlista.empty()) {
            cli::meddela(KodlistanSaknasText());
            return 2;
        }
    }

    const cli::Inmatning in = cli::filerAttKolla(flaggor);
    if (in.listaOlast)
        return 2;
    const std::vector<std::string>& filer = in.filer;

    platform::Application::initialize(argc, argv);
    platform::Application::setTitle(kProgramTitel);

    cli::Forlopp forlopp(!flaggor.tyst && cli::forloppPassar());
    platform::headless::setMessageBoxHandler([&](const platform::headless::MessageBoxRecord& box) {
        forlopp.sudda();
        if (!(flaggor.tyst && baraUpplysning(box.caption)))
            cli::meddela(box.caption == kProgramTitel ? box.text : box.caption + ": " + box.text);
        return box.buttons == platform::MessageButtons::YesNo ? platform::MessageResult::No
                                                              : platform::MessageResult::Ok;
    });

    // The window's stored settings do not concern the checker.
    TAviForm form(kodlista, TAviForm::UtanInstallningar);
    TInfoFrm dialog;
    form.CMPEG.setChecked(!flaggor.utanLangd);
    platform::headless::setProcessMessagesHook([&] {
        if (form.Avbrytbar)
            forlopp.uppdatera(form.Status.percent());
    });

    const int fore = form.FilmLista.rowCount();
    for (const std::string& fil : filer)
        form.FilmLista.addRow(fil);

    bool allaLasta = !in.katalogOlast;
    int infoSkrivna = 0;
    if (flaggor.json)
        std::cout << cli::jsonBorjan();
    for (std::size_t i = 0; i < filer.size(); ++i) {
        const int rad = fore + static_cast<int>(i);
        TFilmInfo info;
        std::string fel;
        forlopp.borja(filer[i]);
        // The checker's own dispatch boundary: the error is told like the
        // window's error display tells it, and kept for the JSON row.
        try {
            form.KollaFil(filer[i], rad, info);
        } catch (const std::exception& e) {
            fel = e.what();
            forlopp.sudda();
            cli::meddela(fel);
            allaLasta = false;
        }
        forlopp.sudda();

        if (flaggor.info) {
            // The row selected and the popup's "Codec-info..." run as the
            // user would; without an entry the command itself says
            // "Ingen CODEC-info funnen!".
            form.FilmLista.setSelectedRow(rad);
            form.HgKlick.userPopup();
            const bool harInfo = form.Info.enabled();
            if (!platform::dispatch([&form] { form.InfoClick(); }) || !harInfo)
                allaLasta = false;
            if (harInfo) {
                std::cout << (infoSkrivna++ == 0 ? "" : "\n");
                skrivCodecInfo(dialog);
                std::cout.flush();
            }
            continue;
        }

        const std::vector<std::string> texter = radTexter(form.FilmLista, rad);
        if (flaggor.json) {
            std::cout << (i == 0 ? "\n" : ",\n") << cli::jsonFil(texter, info, fel);
        } else {
            for (std::size_t k = 0; k < texter.size(); ++k)
                std::cout << (k == 0 ? "" : "\t") << cli::enRad(texter[k]);
            std::cout << "\n";
        }
        std::cout.flush();
    }
    if (flaggor.json)
        std::cout << "\n" << cli::jsonSlut();

    platform::headless::setProcessMessagesHook({});
    platform::headless::setMessageBoxHandler({});
    if (!utdataSkrivet())
        return 1;
    return allaLasta ? 0 : 1;
}
