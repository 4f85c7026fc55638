// klippvy-check: the program's file check from the command line. Each file
// gets a row of the main window's list, headless, checked exactly as the
// window checks it; the finished rows go to standard output. With --info the
// row is then selected and the popup's "Codec-info..." run, and the codec
// dialog's texts go out instead.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "info/info_form.h"
#include "inspect/film_info.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/file_stream.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "platform/utf8.h"
#include "shell/avi_form.h"

namespace {

constexpr int kAntalTexter = 7; // caption and six sub-items
constexpr auto kForloppIntervall = std::chrono::milliseconds(100);

// A text on one line of tab-separated output: control characters (C0, DEL
// and the C1 controls in their UTF-8 form) become a space each.
std::string enRad(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out.push_back(' ');
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out.push_back(' ');
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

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
        std::cout << t.namn << ": " << enRad((dialog.*t.label).caption()) << "\n";
}

std::vector<std::string> radTexter(const platform::ListView& lista, int rad)
{
    std::vector<std::string> texter;
    texter.push_back(lista.caption(rad));
    for (int k = 0; k < kAntalTexter - 1; ++k)
        texter.push_back(lista.subItem(rad, k));
    return texter;
}

// A text as a JSON string, nothing lost: well-formed UTF-8 as it is, control
// characters and the two that JSON reserves escaped, and each byte of an
// ill-formed sequence (a file name that is not UTF-8) as the lone surrogate
// \udcXX, as Python's "surrogateescape" writes undecodable bytes.
std::string jsonText(const std::string& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        const std::size_t n = c < 0x80 ? 1 : platform::decodeUtf8(text, i, cp);
        if (n == 0) {
            out += "\\udc";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text, i, n);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\b') {
            out += "\\b";
        } else if (c == '\f') {
            out += "\\f";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
        i += n;
    }
    out += '"';
    return out;
}

// One file's object: the row's seven texts and the record's fields. The
// numbers are written by the JSON library, the texts by jsonText.
std::string somJson(const std::vector<std::string>& texter, const TFilmInfo& info)
{
    const auto tal = [](const auto& value) { return nlohmann::json(value).dump(); };
    std::string j = "{\"Rad\":[";
    for (std::size_t k = 0; k < texter.size(); ++k)
        j += (k == 0 ? "" : ",") + jsonText(texter[k]);
    j += "],\"Storlek\":" + tal(info.StorlekHel);
    j += ",\"Codec\":" + jsonText(info.Codec);
    j += ",\"AntalLjud\":" + tal(static_cast<int>(info.AntalLjud));
    j += ",\"Bredd\":" + tal(info.Bredd);
    j += ",\"Hojd\":" + tal(info.Hojd);
    j += ",\"Fps\":" + tal(info.Fps);
    j += ",\"Langd\":" + tal(info.Langd);
    j += ",\"Frames\":" + tal(info.Frames);
    j += ",\"LjudTagg\":" + tal(info.LjudTagg);
    j += ",\"LjudNamn\":" + jsonText(info.LjudNamn) + "}";
    return j;
}

// The progress line of a long scan on a terminal: the gauge's percentage and
// the file's name, at most ten times a second, wiped when the file is done.
// The line is written with the terminal's automatic wrap turned off, so a
// name wider than the terminal is cut at its edge instead of running onto
// lines that the wipe would leave behind; the percentage comes first so that
// it stays in sight.
class Forlopp {
public:
    explicit Forlopp(bool pa) : pa_(pa) {}

    void borja(const std::string& fil)
    {
        fil_ = enRad(fil);
        senast_ = std::chrono::steady_clock::now();
    }

    void uppdatera(const TAviForm& form)
    {
        if (!pa_ || !form.Avbrytbar)
            return;
        const auto nu = std::chrono::steady_clock::now();
        if (nu - senast_ < kForloppIntervall)
            return;
        senast_ = nu;
        std::fprintf(stderr, "\r\033[K\033[?7l%3d %% %s\033[?7h", form.Status.percent(), fil_.c_str());
        std::fflush(stderr);
        visad_ = true;
    }

    void sudda()
    {
        if (!visad_)
            return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        visad_ = false;
    }

private:
    bool pa_;
    bool visad_ = false;
    std::string fil_;
    std::chrono::steady_clock::time_point senast_{};
};

std::string utanCr(std::string text)
{
    std::string out;
    for (char c : text)
        if (c != '\r')
            out.push_back(c);
    return out;
}

// Whether everything written to standard output got there (a full disc, a
// closed pipe): results that were lost must not end in a status of success.
bool utdataSkrivet()
{
    std::cout.flush();
    if (std::cout)
        return true;
    std::cerr << "klippvy-check: kunde inte skriva på standard output\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    platform::useUtf8CommandLine(argc, argv);
    bool utanLangd = false;
    bool json = false;
    bool codecInfo = false;
    std::string codecs;
    std::vector<std::string> filer;

    CLI::App app{"Kontrollerar filmfiler som Klippvy gör och skriver en rad per fil: filnamn, storlek,\n"
                 "CODEC/format, upplösning, längd, FPS och ljud, åtskilda av tabbar. Meddelanden och fel\n"
                 "skrivs på standard error. Slutstatus: 0 när alla filer kunde läsas, 1 när någon inte\n"
                 "kunde läsas eller utdata inte kunde skrivas, 2 vid felaktig användning.",
                 "klippvy-check"};
    app.option_defaults()->group("Flaggor");
    app.get_formatter()->label("Usage", "Användning");
    app.get_formatter()->label("OPTIONS", "FLAGGOR");
    app.get_formatter()->label("Positionals", "Argument");
    app.get_formatter()->label("REQUIRED", "(krävs)");
    app.get_formatter()->label("TEXT", "FIL");
    app.get_formatter()->label("Excludes", "utesluter");
    app.set_help_flag("-h,--help", "Visa den här hjälptexten och avsluta.");
    app.add_flag("--no-length", utanLangd,
                 "Räkna inte bilderna i MPEG-filer (som när \"Kolla längd på MPEG-filer\" inte är\n"
                 "ikryssat): sökningen slutar vid första godtagna sekvenshuvudet och längden blir tom.");
    CLI::Option* jsonFlagga = app.add_flag("--json", json,
                 "Skriv en JSON-vektor med ett objekt per fil: \"Rad\" (radens sju texter) och\n"
                 "filmpostens fält Storlek (i byte), Codec, AntalLjud, Bredd, Hojd, Fps, Langd, Frames,\n"
                 "LjudTagg och LjudNamn. Texterna skrivs som de är; en byte som inte hör till någon\n"
                 "UTF-8-följd (i ett filnamn) skrivs som \\udcXX, som Pythons \"surrogateescape\".");
    app.add_flag("--info", codecInfo,
                 "Skriv i stället för raden vad \"Codec-info...\" visar för filmen, en rad \"namn: text\"\n"
                 "per fält och en tom rad mellan filmerna: Fil (filens sökväg), Codec (namn och FourCC),\n"
                 "Status (om drivrutinen finns i systemkatalogen, med dess sökväg), Version (raden\n"
                 "\"Installerad version\"), Hemsida, Ljudströmmar, Frames och LjudCodec; texterna som\n"
                 "dialogen visar dem, även tomma. En film vars CODEC inte finns i listan ger\n"
                 "\"Meddelande: Ingen CODEC-info funnen!\" på standard error och slutstatus 1.")
        ->excludes(jsonFlagga);
    // The codec list must be a file that can be read: the catalogue would
    // otherwise be empty without a word (a pipe such as <(...) is not read).
    const CLI::Validator finns(
        [](const std::string& fil) -> std::string {
            try {
                platform::FileStream strom(fil);
                char byte = 0;
                strom.read(&byte, 1);
            } catch (const platform::Error& e) {
                return e.what();
            }
            return {};
        },
        "");
    app.add_option("--codecs", codecs,
                   "Codec-listan att läsa i stället för Codecs.dat bredvid programfilen\n"
                   "(samma format: en sektion per FourCC med Desc, DLL, Provider, Homepage).")
        ->check(finns)
        ->type_name("FIL");
    app.add_option("FIL", filer, "Filerna att kontrollera, i den ordning de ges.")->required();
    app.footer("Meddelanden som fönstret visar i rutor skrivs på standard error som \"rubrik: text\".\n"
               "En fil som inte kan läsas får sin rad, felet på standard error och slutstatus 1.\n"
               "Bildfrekvenser skrivs med språkinställningens decimaltecken (LC_ALL=C ger punkt).\n"
               "På en terminal visar en lång MPEG-sökning hur långt den kommit på standard error.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return utdataSkrivet() ? 0 : 1;
    } catch (const CLI::ParseError& e) {
        std::cerr << "klippvy-check: " << e.what() << "\n"
                  << "Användning: klippvy-check [--no-length] [--json | --info] [--codecs FIL] FIL...\n"
                  << "Mer hjälp: klippvy-check --help\n";
        return 2;
    }

    platform::Application::initialize(argc, argv);
    platform::Application::setTitle(kProgramTitel);

    Forlopp forlopp(platform::standardErrorIsTerminal());
    platform::headless::setMessageBoxHandler([&forlopp](const platform::headless::MessageBoxRecord& box) {
        forlopp.sudda();
        std::cerr << box.caption << ": " << utanCr(box.text) << std::endl;
        return box.buttons == platform::MessageButtons::YesNo ? platform::MessageResult::No
                                                              : platform::MessageResult::Ok;
    });

    // The window's stored settings do not concern the checker.
    TAviForm form(codecs, TAviForm::UtanInstallningar);
    TInfoFrm dialog;
    form.CMPEG.setChecked(!utanLangd);
    platform::headless::setProcessMessagesHook([&forlopp, &form] { forlopp.uppdatera(form); });

    const int fore = form.FilmLista.rowCount();
    for (const std::string& fil : filer)
        form.FilmLista.addRow(fil);

    bool allaLasta = true;
    int infoSkrivna = 0;
    if (json)
        std::cout << "[";
    for (std::size_t i = 0; i < filer.size(); ++i) {
        const int rad = fore + static_cast<int>(i);
        TFilmInfo info;
        forlopp.borja(filer[i]);
        if (!platform::dispatch([&] { form.KollaFil(filer[i], rad, info); }))
            allaLasta = false;
        forlopp.sudda();

        if (codecInfo) {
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
        if (json) {
            std::cout << (i == 0 ? "\n" : ",\n")
                      << somJson(texter, info);
        } else {
            for (std::size_t k = 0; k < texter.size(); ++k)
                std::cout << (k == 0 ? "" : "\t") << enRad(texter[k]);
            std::cout << "\n";
        }
        std::cout.flush();
    }
    if (json)
        std::cout << "\n]\n";

    platform::headless::setProcessMessagesHook({});
    platform::headless::setMessageBoxHandler({});
    if (!utdataSkrivet())
        return 1;
    return allaLasta ? 0 : 1;
}
