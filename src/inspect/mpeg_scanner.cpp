// The MPEG video scanner: finds the first plausible sequence header (picture
// size, frame rate) and counts picture start codes in 512-byte blocks to
// estimate the running time.
//
// The estimate depends on how the blocks fall: a block's last twelve
// positions are never tested, and a full block that ends in three zero bytes
// makes the next block start with them. The file is read in large pieces for
// speed, and the 512-byte blocks, with that step back, are walked inside the
// piece, so every count, every gauge position and every event round is that
// of one 512-byte read per block.
#include "inspect/mpeg_scanner.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "inspect/bytes.h"
#include "inspect/number_format.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/file_stream.h"
#include "shell/avi_form.h"

namespace {

constexpr int kBlock = 512;
constexpr std::size_t kNormalLasstorlek = std::size_t(1) << 20;
std::size_t g_lasstorlek = kNormalLasstorlek;

const std::string kAvbrytText = " Avbryt kontrollen på den aktuella filen med ESCape-tangenten!";

// Hands out the 512-byte blocks of a file as one 512-byte read after the
// other would, out of a buffer filled by large reads.
class BlockLasare {
public:
    BlockLasare(platform::FileStream& fil, std::size_t lasstorlek)
        : fil_(fil), buf_(std::max<std::size_t>(lasstorlek, kBlock))
    {
    }

    // Reads the next block; returns the number of bytes in it (0 at the end).
    int las()
    {
        start_ = nasta_;
        std::size_t tillgangligt = slut_ - start_;
        // A short block is always read again, as a 512-byte read would be:
        // a film still being written has grown since the last read.
        if (tillgangligt < kBlock) {
            fyll();
            tillgangligt = slut_ - start_;
        }
        const int got = static_cast<int>(std::min<std::size_t>(tillgangligt, kBlock));
        nasta_ = start_ + static_cast<std::size_t>(got);
        return got;
    }

    const std::uint8_t* block() const { return buf_.data() + start_; }

    // The file position after the last read.
    std::int64_t position() const
    {
        return buffertSlut_ - static_cast<std::int64_t>(slut_ - nasta_);
    }

    // Sets the position back by three bytes, into the block just read.
    void tillbaka3() { nasta_ -= 3; }

private:
    void fyll()
    {
        // What is left of the buffer moves to its front; the rest is read.
        std::memmove(buf_.data(), buf_.data() + start_, slut_ - start_);
        slut_ -= start_;
        nasta_ -= start_;
        start_ = 0;
        std::size_t onskat = sma_ ? kBlock - slut_ : buf_.size() - slut_;
        std::size_t n = 0;
        try {
            n = fil_.read(buf_.data() + slut_, onskat);
        } catch (const platform::Error&) {
            if (sma_)
                throw;
            // Fall back to reading no more than each block needs, so a
            // failure surfaces at the block whose read would have failed.
            sma_ = true;
            fil_.seek(buffertSlut_);
            onskat = kBlock - slut_;
            n = fil_.read(buf_.data() + slut_, onskat);
        }
        slut_ += n;
        buffertSlut_ += static_cast<std::int64_t>(n);
    }

    platform::FileStream& fil_;
    std::vector<std::uint8_t> buf_;
    std::size_t start_ = 0;          // the current block
    std::size_t nasta_ = 0;          // where the next block starts
    std::size_t slut_ = 0;           // end of the bytes read
    std::int64_t buffertSlut_ = 0;   // file position of buf_[slut_]
    bool sma_ = false;               // reading block by block after a failure
};

// Restores the window when the scan ends, by any path.
class Aterstall {
public:
    Aterstall(TAviForm& form, std::string rubrik)
        : form_(form), rubrik_(std::move(rubrik)), undantag_(std::uncaught_exceptions())
    {
    }
    ~Aterstall()
    {
        form_.setCaption(rubrik_);
        form_.Status.setProgress(0);
        form_.Status.setShowText(false);
        form_.Avbrytbar = false;
        if (std::uncaught_exceptions() > undantag_)
            form_.Avbryt = false;
    }
    Aterstall(const Aterstall&) = delete;
    Aterstall& operator=(const Aterstall&) = delete;

private:
    TAviForm& form_;
    std::string rubrik_;
    int undantag_;
};

// The search through the blocks, with what it has found so far.
class Skanning {
public:
    Skanning(TAviForm& form, int row, TFilmInfo& info) : form_(form), row_(row), info_(info) {}

    bool hittad() const { return hittad_; }

    // Tests the positions of one block. Positions from got - 12 on are not
    // tested. With forstaEnbart only position 0 is (an abort or the end of
    // the search was asked for while the previous block was processed).
    void block(const std::uint8_t* b, int got, bool forstaEnbart, bool helaFilen)
    {
        const int grans = got - 12;
        if (grans <= 0)
            return;
        if (forstaEnbart) {
            if (b[0] == 0 && b[1] == 0 && b[2] == 1)
                startkod(b, 0);
            return;
        }
        int p = 0;
        while (p < grans) {
            // The next start code 00 00 01 at or after p. The byte-wise walk
            // reaches each one: it skips three positions only when byte p+2
            // is not 0, and then neither p+1 nor p+2 can begin one.
            const int q = nastaStartkod(b, p, grans);
            if (q < 0)
                return;
            const int step = startkod(b, q);
            p = q + (step != 0 ? step : 3);
            if (hittad_ && !helaFilen)
                return;
        }
    }

    // The running time so far, and the length column when its text changes.
    void visaLangd()
    {
        info_.Langd = static_cast<std::int32_t>(info_.Frames / info_.Fps);
        if (info_.Langd != visadLangd_ || langdText_.empty()) {
            visadLangd_ = info_.Langd;
            langdText_ = SekTillTid(info_.Langd);
        }
        if (form_.FilmLista.subItem(row_, 3) != langdText_)
            form_.FilmLista.setSubItem(row_, 3, langdText_);
    }

private:
    // The first q in [p, grans) where b[q..q+2] is 00 00 01, or -1.
    static int nastaStartkod(const std::uint8_t* b, int p, int grans)
    {
        const std::uint8_t* s = b + p + 2;
        const std::uint8_t* e = b + grans + 2;
        while (s < e) {
            const void* hit = std::memchr(s, 1, static_cast<std::size_t>(e - s));
            if (!hit)
                return -1;
            const auto* h = static_cast<const std::uint8_t*>(hit);
            if (h[-1] == 0 && h[-2] == 0)
                return static_cast<int>(h - 2 - b);
            s = h + 1;
        }
        return -1;
    }

    // The start code at q (b[q..q+2] is 00 00 01); returns how far the
    // search moves on: 12 after an accepted sequence header, 8 after a
    // picture start code, 0 otherwise.
    int startkod(const std::uint8_t* b, int q)
    {
        const std::uint32_t code = LasBE32(b, q);
        if (code == 0x1B3 && !hittad_)
            return sekvenshuvud(b, q) ? 12 : 0;
        if (code == 0x100) {
            info_.Frames = static_cast<std::int32_t>(static_cast<std::uint32_t>(info_.Frames) + 1u);
            return 8;
        }
        return 0;
    }

    bool sekvenshuvud(const std::uint8_t* b, int q)
    {
        const auto at = [&](int i) { return static_cast<std::int32_t>(b[q + i]); };
        if ((at(10) & 0x20) == 0)
            return false;
        info_.Bredd = at(4) * 16 + (at(5) >> 4);
        info_.Hojd = (at(5) & 0x0F) * 256 + at(6);
        if (GiltigStorlek(info_.Bredd, info_.Hojd) != 3) {
            info_.Bredd = 0;
            info_.Hojd = 0;
            return false;
        }
        info_.Fps = Bildfrekvens(at(7) & 0x0F);
        if (info_.Fps == 0)
            return false;
        info_.Codec = "MPEG Video";
        auto& lista = form_.FilmLista;
        lista.setSubItem(row_, 1, "MPEG Video");
        lista.setSubItem(row_, 2, std::to_string(info_.Bredd) + " X " + std::to_string(info_.Hojd));
        lista.setSubItem(row_, 4, FormatFps(info_.Fps));
        lista.setSubItem(row_, 3, "Kollar...");
        hittad_ = true;
        return true;
    }

    TAviForm& form_;
    int row_;
    TFilmInfo& info_;
    bool hittad_ = false;
    std::int32_t visadLangd_ = 0;
    std::string langdText_;
};

} // namespace

int GiltigStorlek(std::int32_t width, std::int32_t height)
{
    const auto giltig = [](std::int32_t v) { return v >= 16 && v <= 2048 && v % 16 == 0; };
    return (giltig(width) ? 1 : 0) + (giltig(height) ? 2 : 0);
}

double Bildfrekvens(int kod)
{
    static constexpr double kFrekvens[16] = {0, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60,
                                             0, 0,      0,  0,  0,     0,  0};
    return kod >= 0 && kod < 16 ? kFrekvens[kod] : 0.0;
}

void setMpegReadSizeForTesting(std::size_t bytes)
{
    g_lasstorlek = bytes == 0 ? kNormalLasstorlek : std::max<std::size_t>(bytes, kBlock);
}

void TAviForm::KollaMPEG(const std::string& path, int row, TFilmInfo& info)
{
    std::exception_ptr lasfel;
    Skanning skanning(*this, row, info);
    {
        Aterstall aterstall(*this, caption());
        Avbrytbar = true;
        info.Codec = "Okänd";
        info.Frames = 0;

        std::optional<platform::FileStream> fil;
        try {
            fil.emplace(path);
        } catch (const platform::Error&) {
        }
        std::int64_t storlek = 0;
        if (fil) {
            try {
                storlek = fil->size();
            } catch (const platform::Error&) {
                lasfel = std::current_exception();
            }
        }
        if (fil && !lasfel) {
            if (storlek != 0) {
                setCaption(caption() + kAvbrytText);
                Status.setMaxValue(storlek);
                Status.setShowText(true);
            }
            BlockLasare lasare(*fil, g_lasstorlek);
            for (;;) {
                int got = 0;
                try {
                    got = lasare.las();
                } catch (const platform::Error&) {
                    lasfel = std::current_exception();
                    break;
                }
                Status.setProgress(lasare.position());
                const std::uint8_t* b = lasare.block();
                if (got >= 7) {
                    // Avbryt and the option change only while events are
                    // processed, so they hold for the whole block.
                    const bool helaFilen = CMPEG.checked();
                    skanning.block(b, got, Avbryt || (skanning.hittad() && !helaFilen), helaFilen);
                    if (Avbryt)
                        break;
                    if (skanning.hittad() && !helaFilen)
                        break;
                    if (skanning.hittad())
                        skanning.visaLangd();
                }
                platform::Application::processMessages(platform::Application::Pace::Throttled);
                if (got == kBlock && b[509] == 0 && b[510] == 0 && b[511] == 0)
                    lasare.tillbaka3();
                if (got == 0)
                    break;
            }
        }
    }

    const bool avbruten = Avbryt || lasfel;
    if (skanning.hittad() && !avbruten) {
        info.Langd = static_cast<std::int32_t>(info.Frames / info.Fps);
        FilmLista.setSubItem(row, 3, "");
    }
    if (avbruten) {
        Avbryt = false;
        if (!skanning.hittad())
            info.Codec = "Okänd [Avbruten kontroll]";
        FilmLista.setSubItem(row, 3, "Avbruten");
        info.Langd = 0;
    }
    if (lasfel) {
        // The file check does not get to write the row after this error.
        FilmLista.setSubItem(row, 1, info.Codec);
        std::rethrow_exception(lasfel);
    }
}
