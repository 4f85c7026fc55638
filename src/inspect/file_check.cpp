// The file check of one file: its size column, the choice of reader by
// extension and first bytes, and the row written from the film record.
#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "inspect/bytes.h"
#include "inspect/number_format.h"
#include "platform/application.h"
#include "platform/file_stream.h"
#include "shell/avi_form.h"

namespace {

constexpr std::size_t kHuvudStorlek = 1024;
constexpr int kAntalUnderposter = 6;
constexpr const char* kKollar = "Kollar...";

// Decimal thresholds, binary divisors.
std::string StorlekText(std::int64_t storlek)
{
    const auto s = static_cast<double>(storlek);
    if (storlek > 1000000)
        return FormatHeltal(s / 1024 / 1024) + " MB";
    if (storlek > 1000)
        return FormatHeltal(s / 1024) + " KB";
    return FormatHeltal(s) + " bytes";
}

// When the check of a file ends by an error, the row still gets its six
// sub-items, and none of them keeps saying the file is being checked.
class RadVakt {
public:
    RadVakt(platform::ListView& lista, int rad)
        : lista_(lista), rad_(rad), undantag_(std::uncaught_exceptions())
    {
    }
    ~RadVakt()
    {
        if (std::uncaught_exceptions() <= undantag_)
            return;
        if (rad_ < 0 || rad_ >= lista_.rowCount())
            return;
        while (lista_.subItemCount(rad_) < kAntalUnderposter)
            lista_.addSubItem(rad_, {});
        for (int k = 0; k < kAntalUnderposter; ++k)
            if (lista_.subItem(rad_, k) == kKollar)
                lista_.setSubItem(rad_, k, {});
    }
    RadVakt(const RadVakt&) = delete;
    RadVakt& operator=(const RadVakt&) = delete;

private:
    platform::ListView& lista_;
    int rad_;
    int undantag_;
};

} // namespace

void TAviForm::KollaFil(const std::string& path, int row)
{
    TFilmInfo info;
    KollaFil(path, row, info);
}

void TAviForm::KollaFil(const std::string& path, int row, TFilmInfo& info)
{
    RadVakt vakt(FilmLista, row);

    info = TFilmInfo{};
    info.FilNamn = path;
    std::array<std::uint8_t, kHuvudStorlek> huvud{};

    const std::string ext = Filandelse(path);

    std::size_t got = 0;
    {
        platform::FileStream fil(path);
        info.StorlekHel = fil.size();
        info.Storlek = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.StorlekHel));
        got = fil.read(huvud.data(), huvud.size());
    }

    FilmLista.setCaption(row, path);
    FilmLista.addSubItem(row, StorlekText(info.StorlekHel));
    FilmLista.addSubItem(row, kKollar);
    for (int k = 2; k < kAntalUnderposter; ++k)
        FilmLista.addSubItem(row, {});

    if (got > 3) {
        const std::uint8_t* h = huvud.data();
        const bool avi = BytesTillText(h, 8, 15) == "AVI LIST";
        const std::string b0_1 = BytesTillText(h, 0, 1);
        const std::string b4_7 = BytesTillText(h, 4, 7);

        if (ext == "avi") {
            if (avi) {
                KollaAVI(path, info);
            } else if (b4_7 == "moov") {
                info.Codec = "QuickTime-fil*";
            } else {
                KollaMPEG(path, row, info);
                if (info.Codec == "MPEG Video")
                    platform::Application::messageBox(
                        "Detta verkar som om \"" + info.FilNamn + "\" egentligen är en MPEG-fil!", "Info");
            }
        } else if (ext == "mpg" || ext == "mpeg") {
            if (avi) {
                KollaAVI(path, info);
                if (!info.Codec.starts_with("Okänd"))
                    platform::Application::messageBox("Det verkar som om \"" + info.FilNamn +
                                                          "\" egentligen är en AVI-fil!\r\nBara så att du vet!",
                                                      "Formatfel");
            } else {
                KollaMPEG(path, row, info);
            }
        } else if (ext == "mp3") {
            info.Codec = "MP3-ljud";
        } else if (avi) {
            KollaAVI(path, info);
        } else if (b0_1 == "PK") {
            info.Codec = "ZIP-fil*";
        } else if (b0_1 == "MZ") {
            info.Codec = "EXE-fil*";
        } else if (b4_7 == "moov" || b4_7 == "mdat") {
            info.Codec = "QuickTime-fil*";
        } else if (BytesTillText(h, 0, 3) == "Rar!") {
            info.Codec = "RAR-packad fil*";
        } else {
            KollaMPEG(path, row, info);
        }
    }

    FilmLista.setSubItem(row, 1, info.Codec);
    if (info.Bredd > 0 && info.Hojd > 0)
        FilmLista.setSubItem(row, 2, std::to_string(info.Bredd) + " X " + std::to_string(info.Hojd));
    const std::string tid = SekTillTid(info.Langd);
    if (tid != "00:00:00") {
        FilmLista.setSubItem(row, 3, info.Codec == "MPEG Video" ? "*" + tid : tid);
        FilmLista.setSubItem(row, 4, FormatFps(info.Fps));
    } else {
        FilmLista.setSubItem(row, 4, info.Fps > 0 ? FormatFps(info.Fps) : std::string());
    }
    FilmLista.setSubItem(row, 5, info.AntalLjud > 0 ? "Ja" : info.AntalLjud == 0 ? "Nej" : "");
}
