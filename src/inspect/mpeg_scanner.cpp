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
#include <atomic>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "inspect/bytes.h"
#include "inspect/number_format.h"
#include "platform/error.h"
#include "platform/file_stream.h"

namespace {

constexpr int kBlock = 512;
constexpr std::size_t kNormalReadSize = std::size_t(1) << 20;
std::atomic<std::size_t> g_readSize{kNormalReadSize};

// Hands out the 512-byte blocks of a file as one 512-byte read after the
// other would, out of a buffer filled by large reads.
class BlockReader {
public:
    BlockReader(platform::FileStream& file, std::size_t readSize)
        : file_(file), buffer_(std::max<std::size_t>(readSize, kBlock))
    {
    }

    // Reads the next block; returns the number of bytes in it (0 at the end).
    int read()
    {
        blockStart_ = nextBlock_;
        std::size_t available = bufferedEnd_ - blockStart_;
        // A short block is always read again, as a 512-byte read would be:
        // a film still being written has grown since the last read.
        if (available < kBlock) {
            refill();
            available = bufferedEnd_ - blockStart_;
        }
        const int got = static_cast<int>(std::min<std::size_t>(available, kBlock));
        nextBlock_ = blockStart_ + static_cast<std::size_t>(got);
        return got;
    }

    const std::uint8_t* block() const { return buffer_.data() + blockStart_; }

    // The file position after the last read.
    std::int64_t position() const
    {
        return bufferEndInFile_ - static_cast<std::int64_t>(bufferedEnd_ - nextBlock_);
    }

    // Sets the position back by three bytes, into the block just read.
    void stepBackThree() { nextBlock_ -= 3; }

private:
    void refill()
    {
        // What is left of the buffer moves to its front; the rest is read.
        std::memmove(buffer_.data(), buffer_.data() + blockStart_, bufferedEnd_ - blockStart_);
        bufferedEnd_ -= blockStart_;
        nextBlock_ -= blockStart_;
        blockStart_ = 0;
        std::size_t wanted = blockByBlock_ ? kBlock - bufferedEnd_ : buffer_.size() - bufferedEnd_;
        std::size_t n = 0;
        try {
            n = file_.read(buffer_.data() + bufferedEnd_, wanted);
        } catch (const platform::Error&) {
            if (blockByBlock_)
                throw;
            // Fall back to reading no more than each block needs, so a
            // failure surfaces at the block whose read would have failed.
            blockByBlock_ = true;
            file_.seek(bufferEndInFile_);
            wanted = kBlock - bufferedEnd_;
            n = file_.read(buffer_.data() + bufferedEnd_, wanted);
        }
        bufferedEnd_ += n;
        bufferEndInFile_ += static_cast<std::int64_t>(n);
    }

    platform::FileStream& file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t blockStart_ = 0;       // the current block
    std::size_t nextBlock_ = 0;        // where the next block starts
    std::size_t bufferedEnd_ = 0;      // end of the bytes read
    std::int64_t bufferEndInFile_ = 0; // file position of buffer_[bufferedEnd_]
    bool blockByBlock_ = false;        // reading block by block after a failure
};

// Tells the host that the scan ended, by any path.
class ScanEndGuard {
public:
    explicit ScanEndGuard(ScanProgress& progress) : progress_(progress) { progress_.scanStarted(); }
    ~ScanEndGuard() { progress_.scanEnded(); }
    ScanEndGuard(const ScanEndGuard&) = delete;
    ScanEndGuard& operator=(const ScanEndGuard&) = delete;

private:
    ScanProgress& progress_;
};

// The search through the blocks, with what it has found so far.
class Search {
public:
    Search(FilmRow& row, TFilmInfo& info, ScanProgress& progress) : row_(row), info_(info), progress_(progress) {}

    bool found() const { return found_; }

    // Tests the positions of one block. Positions from got - 12 on are not
    // tested. With firstOnly only position 0 is (an abort or the end of the
    // search was asked for while the previous block was processed).
    void block(const std::uint8_t* b, int got, bool firstOnly, bool wholeFile)
    {
        const int testedEnd = got - 12;
        if (testedEnd <= 0)
            return;
        if (firstOnly) {
            if (b[0] == 0 && b[1] == 0 && b[2] == 1)
                startCode(b, 0);
            return;
        }
        int p = 0;
        while (p < testedEnd) {
            // The next start code 00 00 01 at or after p. The byte-wise walk
            // reaches each one: it skips three positions only when byte p+2
            // is not 0, and then neither p+1 nor p+2 can begin one.
            const int q = nextStartCode(b, p, testedEnd);
            if (q < 0)
                return;
            const int step = startCode(b, q);
            p = q + (step != 0 ? step : 3);
            if (found_ && !wholeFile)
                return;
        }
    }

    // The running time so far, and the length column when its text changes.
    void showLength()
    {
        info_.Langd = static_cast<std::int32_t>(info_.Frames / info_.Fps);
        if (info_.Langd != shownLength_ || lengthText_.empty()) {
            shownLength_ = info_.Langd;
            lengthText_ = SekTillTid(info_.Langd);
        }
        if (row_.subItems[3] != lengthText_)
            setText(3, lengthText_);
    }

    void setText(int index, std::string text)
    {
        row_.subItems[static_cast<std::size_t>(index)] = std::move(text);
        progress_.rowTextChanged(row_, index);
    }

private:
    // The first q in [p, testedEnd) where b[q..q+2] is 00 00 01, or -1.
    static int nextStartCode(const std::uint8_t* b, int p, int testedEnd)
    {
        const std::uint8_t* s = b + p + 2;
        const std::uint8_t* e = b + testedEnd + 2;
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
    int startCode(const std::uint8_t* b, int q)
    {
        const std::uint32_t code = LasBE32(b, q);
        if (code == 0x1B3 && !found_)
            return sequenceHeader(b, q) ? 12 : 0;
        if (code == 0x100) {
            info_.Frames = static_cast<std::int32_t>(static_cast<std::uint32_t>(info_.Frames) + 1u);
            return 8;
        }
        return 0;
    }

    bool sequenceHeader(const std::uint8_t* b, int q)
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
        setText(1, "MPEG Video");
        setText(2, std::to_string(info_.Bredd) + " X " + std::to_string(info_.Hojd));
        setText(4, FormatFps(info_.Fps));
        setText(3, "Kollar...");
        found_ = true;
        return true;
    }

    FilmRow& row_;
    TFilmInfo& info_;
    ScanProgress& progress_;
    bool found_ = false;
    std::int32_t shownLength_ = 0;
    std::string lengthText_;
};

} // namespace

int GiltigStorlek(std::int32_t width, std::int32_t height)
{
    const auto plausible = [](std::int32_t v) { return v >= 16 && v <= 2048 && v % 16 == 0; };
    return (plausible(width) ? 1 : 0) + (plausible(height) ? 2 : 0);
}

double Bildfrekvens(int kod)
{
    static constexpr double kRates[16] = {0, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60,
                                          0, 0,      0,  0,  0,     0,  0};
    return kod >= 0 && kod < 16 ? kRates[kod] : 0.0;
}

void setMpegReadSizeForTesting(std::size_t bytes)
{
    g_readSize = bytes == 0 ? kNormalReadSize : std::max<std::size_t>(bytes, kBlock);
}

void scanMpeg(const std::string& path, FilmRow& row, TFilmInfo& info, ScanProgress& progress)
{
    std::exception_ptr readError;
    bool aborted = false;
    Search search(row, info, progress);
    {
        ScanEndGuard endGuard(progress);
        info.Codec = "Okänd";
        info.Frames = 0;

        std::optional<platform::FileStream> file;
        try {
            file.emplace(path);
        } catch (const platform::Error&) {
        }
        std::int64_t size = 0;
        if (file) {
            try {
                size = file->size();
            } catch (const platform::Error&) {
                readError = std::current_exception();
            }
        }
        if (file && !readError) {
            if (size != 0)
                progress.scanSizeKnown(size);
            BlockReader reader(*file, g_readSize);
            for (;;) {
                int got = 0;
                try {
                    got = reader.read();
                } catch (const platform::Error&) {
                    readError = std::current_exception();
                    break;
                }
                progress.scanPosition(reader.position());
                const std::uint8_t* b = reader.block();
                if (got >= 7) {
                    // The abort and the option change only while events are
                    // processed, so they hold for the whole block.
                    const bool wholeFile = progress.countWholeFile();
                    aborted = progress.abortRequested();
                    search.block(b, got, aborted || (search.found() && !wholeFile), wholeFile);
                    if (aborted)
                        break;
                    if (search.found() && !wholeFile)
                        break;
                    if (search.found())
                        search.showLength();
                }
                progress.processEvents();
                if (got == kBlock && b[509] == 0 && b[510] == 0 && b[511] == 0)
                    reader.stepBackThree();
                if (got == 0)
                    break;
            }
        }
        // An abort asked for during the last round of events also counts.
        aborted = aborted || progress.abortRequested();
    }

    const bool interrupted = aborted || readError;
    if (search.found() && !interrupted) {
        info.Langd = static_cast<std::int32_t>(info.Frames / info.Fps);
        search.setText(3, "");
    }
    if (interrupted) {
        if (!search.found())
            info.Codec = "Okänd [Avbruten kontroll]";
        search.setText(3, "Avbruten");
        info.Langd = 0;
    }
    if (readError) {
        // The file check does not get to write the row after this error.
        search.setText(1, info.Codec);
        std::rethrow_exception(readError);
    }
}
