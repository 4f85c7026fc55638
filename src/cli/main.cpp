// klippvy-check: the program's file check from the command line, without a
// window. Each file gets a row, checked exactly as the window checks it, over
// the same codec catalogue; the finished rows go to standard output. With
// --info the codec dialog's texts for the row's codec go out instead, as
// "Codec-info..." shows them.
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "build_config.h"
#include "catalogue/codec_catalogue.h"
#include "catalogue/codec_list.h"
#include "cli/check_host.h"
#include "cli/inputs.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/parallel_check.h"
#include "cli/progress.h"
#include "info/codec_info_texts.h"
#include "inspect/file_check.h"
#include "inspect/film_info.h"
#include "platform/front/application.h"
#include "platform/base/error.h"
#include "platform/front/events.h"
#include "platform/base/file_stream.h"
#include "platform/ui/headless/headless.h"
#include "platform/base/ini_file.h"
#include "platform/system/system.h"

namespace {

// The application's title, the caption of the general error display.
constexpr const char* kProgramTitle = "Klippvy";

// The codec dialog's texts, in the order the dialog shows them.
struct InfoText {
    const char* namn;
    std::string CodecInfoTexts::*text;
};
const InfoText kInfoTexter[] = {
    {"Fil", &CodecInfoTexts::film},
    {"Codec", &CodecInfoTexts::codec},
    {"Status", &CodecInfoTexts::status},
    {"Version", &CodecInfoTexts::version},
    {"Hemsida", &CodecInfoTexts::homepage},
    {"Ljudströmmar", &CodecInfoTexts::audioStreams},
    {"Frames", &CodecInfoTexts::frames},
    {"LjudCodec", &CodecInfoTexts::audioCodec},
};

void skrivCodecInfo(const CodecInfoTexts& dialog)
{
    for (const InfoText& t : kInfoTexter)
        std::cout << t.namn << ": " << cli::enRad(dialog.*t.text) << "\n";
}

std::vector<std::string> radTexter(const FilmRow& rad)
{
    std::vector<std::string> texter{rad.caption};
    texter.insert(texter.end(), rad.subItems.begin(), rad.subItems.end());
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

// One file's row on standard output, as text or as the JSON document's next
// object.
void skrivRad(bool json, std::size_t i, const FilmRow& rad, const TFilmInfo& info, const std::string& fel)
{
    const std::vector<std::string> texter = radTexter(rad);
    if (json) {
        std::cout << (i == 0 ? "\n" : ",\n") << cli::jsonFil(texter, info, fel);
    } else {
        for (std::size_t k = 0; k < texter.size(); ++k)
            std::cout << (k == 0 ? "" : "\t") << cli::enRad(texter[k]);
        std::cout << "\n";
    }
    std::cout.flush();
}

void meddelaRuta(const cli::Flaggor& flaggor, const std::string& text, const std::string& rubrik)
{
    if (!(flaggor.tyst && baraUpplysning(rubrik)))
        cli::meddela(rubrik == kProgramTitle ? text : rubrik + ": " + text);
}

// The batch on several threads. The rows, messages and errors come out as
// the one-by-one check gives them, in the same order.
bool kollaParallellt(const cli::Flaggor& flaggor, const std::vector<std::string>& filer, const CodecLookup& codecs,
                     int tradar, cli::Forlopp& forlopp)
{
    bool allaLasta = true;
    std::size_t visad = filer.size();
    cli::ParallellaJobb jobb;
    jobb.tradar = tradar;
    jobb.helaFilen = !flaggor.utanLangd;
    jobb.forlopp = [&](std::size_t i, int procent) {
        if (visad != i)
            forlopp.borja(filer[visad = i]);
        forlopp.uppdatera(procent);
    };
    jobb.klar = [&](std::size_t i, cli::Kontroll& k) {
        forlopp.sudda();
        for (const auto& [text, rubrik] : k.meddelanden)
            meddelaRuta(flaggor, text, rubrik);
        if (!k.fel.empty()) {
            cli::meddela(k.fel);
            allaLasta = false;
        }
        skrivRad(flaggor.json, i, k.rad, k.info, k.fel);
    };
    cli::kollaParallellt(filer, codecs, jobb);
    return allaLasta;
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
    platform::Application::setTitle(kProgramTitle);

    cli::Forlopp forlopp(!flaggor.tyst && cli::forloppPassar());
    platform::headless::setMessageBoxHandler([&](const platform::headless::MessageBoxRecord& box) {
        forlopp.sudda();
        meddelaRuta(flaggor, box.text, box.caption);
        return box.buttons == platform::MessageButtons::YesNo ? platform::MessageResult::No
                                                              : platform::MessageResult::Ok;
    });

    // The catalogue as the window builds it, without the window's stored
    // settings, which do not concern the checker. An error is told as the
    // window tells it, and the checker goes on with what was built; the rows
    // may then lack names, so the status is not one of success.
    CodecCatalogue katalog;
    std::string drivrutiner;
    bool listanHel = true;
    const bool katalogByggd = platform::dispatch([&] {
        drivrutiner = driverDirectory();
        const platform::IniFile codecsDat(kodlista);
        if (!codecsDat.problem().empty()) {
            platform::Application::messageBox(codecsDat.problem(), "Fel!");
            listanHel = false;
        }
        buildCatalogue(katalog, codecsDat);
    });
    const CatalogueLookup codecs(katalog);
    // The codec dialog's texts, carried from film to film as the dialog's
    // labels are.
    CodecInfoTexts dialog;

    bool allaLasta = !in.katalogOlast && listanHel && katalogByggd;
    int infoSkrivna = 0;
    if (flaggor.json)
        std::cout << cli::jsonBorjan();
    // -j 1 and --info check one file after the other.
    const int tradar = flaggor.jobb > 0 ? flaggor.jobb : static_cast<int>(platform::usableProcessors());
    const bool parallellt = tradar > 1 && filer.size() > 1 && !flaggor.info;
    if (parallellt && !kollaParallellt(flaggor, filer, codecs, tradar, forlopp))
        allaLasta = false;
    for (std::size_t i = 0; !parallellt && i < filer.size(); ++i) {
        FilmRow rad;
        TFilmInfo info;
        std::string fel;
        forlopp.borja(filer[i]);
        cli::CheckerHost host(forlopp, !flaggor.utanLangd);
        // The checker's own dispatch boundary: the error is told like the
        // window's error display tells it, and kept for the JSON row.
        try {
            checkFile(filer[i], rad, info, codecs, host);
        } catch (const std::exception& e) {
            fel = e.what();
            forlopp.sudda();
            cli::meddela(fel);
            allaLasta = false;
        }
        forlopp.sudda();

        if (flaggor.info) {
            // What "Codec-info..." shows for the row; without an entry the
            // command itself says "Ingen CODEC-info funnen!".
            const TCodec* post = entryNamed(katalog.entries, katalog.count, rad.subItems[1]);
            if (!post) {
                platform::Application::messageBox("Ingen CODEC-info funnen!", "Meddelande");
                allaLasta = false;
                continue;
            }
            if (!platform::dispatch([&] {
                    setDriverTexts(dialog, rad.caption, *post, drivrutiner);
                    setFilmTexts(dialog, rad.caption, codecs);
                }))
                allaLasta = false;
            std::cout << (infoSkrivna++ == 0 ? "" : "\n");
            skrivCodecInfo(dialog);
            std::cout.flush();
            continue;
        }

        skrivRad(flaggor.json, i, rad, info, fel);
    }
    if (flaggor.json)
        std::cout << "\n" << cli::jsonSlut();

    platform::headless::setMessageBoxHandler({});
    if (!utdataSkrivet())
        return 1;
    return allaLasta ? 0 : 1;
}
