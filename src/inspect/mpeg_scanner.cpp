// The MPEG video scanner: finds the first plausible sequence header (picture
// size, frame rate) and counts picture start codes in 512-byte blocks to
// estimate the running time.
//
// The estimate depends on how the blocks fall: a block's last twelve
// positions are never tested, and a full block that ends in three zero bytes
// makes the next block start with them. The file is read in large pieces for
// speed and the blocks, with that step back, are walked inside the piece
// (mpeg_block_walk.h), so every count and every gauge position is that of
// one 512-byte read per block. A large film is read and searched in chunks
// on helper threads first (mpeg_chunk_pipeline.h), and the same blocks are
// walked through the chunks. Pending events are processed between blocks
// as often as a person can notice (mpeg_event_rounds.h).
#include "inspect/mpeg_scanner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <optional>

#include "inspect/bytes.h"
#include "inspect/mpeg_block_reader.h"
#include "inspect/mpeg_block_walk.h"
#include "inspect/mpeg_chunk_pipeline.h"
#include "inspect/mpeg_event_rounds.h"
#include "inspect/number_format.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/base/scope_guard.h"

namespace {

using mpegscan::kBlockSize;

// Where the block reader goes on after the blocks walked on helper
// threads, or that the scan has ended.
struct Handover {
    bool ended = false;
    std::int64_t position = 0;
};

// The scan of one opened film: the blocks, the row and the event rounds.
class Scan {
public:
    Scan(FilmRow& row, TFilmInfo& info, ScanProgress& progress)
        : row_(row),
          info_(info),
          progress_(progress),
          settings_(progress.scanSettings()),
          rounds_(settings_.eventRoundsEvery)
    {
        state_.search = settings_.search.value_or(mpegscan::fastestSearch());
        state_.width = info.Bredd;
        state_.height = info.Hojd;
        state_.fps = info.Fps;
    }

    bool found() const { return state_.headerFound; }

    // Runs until the end of the file, an abort, or the first accepted header
    // when only that is wanted. A read error propagates. Returns whether
    // the scan was aborted.
    bool run(platform::FileStream& file, std::int64_t size)
    {
        // The record holds what was found however the scan ends.
        const auto finishes = platform::onScopeExit([this] { this->finish(); });
        // An abort, or the option unticked after a header was accepted, in
        // the last round: the next block is looked at, its position 0 only.
        state_.stopAtHeader = !progress_.countWholeFile();
        bool aborted = progress_.abortRequested();
        bool firstPositionOnly = aborted;
        std::int64_t start = 0;
        if (!firstPositionOnly && !state_.stopAtHeader && file.readsAtPositions() &&
            size >= settings_.smallestHelpedFilm) {
            const Handover h = runOnHelpers(file, size, aborted, firstPositionOnly);
            if (h.ended)
                return false;
            start = h.position;
            file.seek(start);
        }
        mpegscan::BlockReader reader(file, settings_.readSize, start);
        for (;;) {
            if (!firstPositionOnly)
                reader.fillAhead();
            if (!firstPositionOnly && reader.aheadSize() >= kBlockSize) {
                const mpegscan::BlockReader::Listed l = reader.listedAhead(state_.search, !state_.headerFound);
                const mpegscan::WalkResult r = mpegscan::walkListedBlocks(
                    l.bytes, l.from, l.size, l.codes, l.count, rounds_.blocksBeforeCheck(), state_);
                reader.walked(r.lastBlock, r.nextBlock);
                if (r.headerAccepted) {
                    showHeader();
                    if (state_.stopAtHeader)
                        return false;
                }
                if (rounds_.after(r.blocks))
                    eventRound(reader.position(), aborted, firstPositionOnly);
                continue;
            }
            const std::size_t got = reader.readBlock();
            const std::uint8_t* b = reader.block();
            if (got >= 7) {
                if (mpegscan::testBlock(b, got, firstPositionOnly, state_))
                    showHeader();
                if (aborted)
                    return true;
                if (state_.headerFound && state_.stopAtHeader)
                    return false;
            }
            if (rounds_.after(1))
                eventRound(reader.position(), aborted, firstPositionOnly);
            if (got == kBlockSize && b[509] == 0 && b[510] == 0 && b[511] == 0)
                reader.stepBack();
            if (got == 0)
                return aborted;
        }
    }

    void setText(int index, std::string text)
    {
        row_.subItems[static_cast<std::size_t>(index)] = std::move(text);
        progress_.rowTextChanged(row_, index);
    }

private:
    // Walks the full blocks of chunks read and searched on helper threads,
    // as the block reader would, up to a chunk that fell short (the file's
    // end, a failed read), an abort or the option unticked after a header
    // was found; the block reader takes over from there. Only the scan's
    // own thread touches the record, the row and the events.
    Handover runOnHelpers(platform::FileStream& file, std::int64_t size, bool& aborted, bool& firstPositionOnly)
    {
        const unsigned allowance =
            settings_.helperAllowance != 0 ? settings_.helperAllowance : mpegscan::defaultHelperAllowance();
        const mpegscan::HelperReservation helpers(settings_.wantedHelpers, allowance);
        if (helpers.count() == 0 || helpers.count() < settings_.fewestHelpers)
            return {};
        std::optional<mpegscan::ChunkPipeline> pipeline;
        try {
            pipeline.emplace(file, size, settings_, state_.search, helpers);
        } catch (const std::bad_alloc&) {
            return {}; // no room for the chunks: the block reader reads it all
        }
        mpegscan::ChunkPipeline& chunks = *pipeline;
        std::int64_t next = 0; // the file position of the next block
        std::int64_t walkedTo = 0; // the file position after the last block walked
        for (;;) {
            // While a chunk is awaited, the events go on by the clock, so
            // Escape is heard however slow the medium.
            bool late = false;
            const mpegscan::Chunk* c = chunks.next(rounds_.timed() ? mpegscan::EventRounds::interval() : std::chrono::milliseconds(0), late);
            if (late) {
                eventRound(walkedTo, aborted, firstPositionOnly);
                if (firstPositionOnly)
                    return {false, next};
                continue;
            }
            if (c == nullptr || c->failed)
                break;
            auto from = static_cast<std::size_t>(next - c->start);
            mpegscan::SearchCursor cursor;
            for (;;) {
                const mpegscan::WalkResult r = mpegscan::walkSearchedBlocks(
                    c->bytes, from, chunks.span(), rounds_.blocksBeforeCheck(), cursor, state_);
                if (r.blocks == 0)
                    break;
                from = r.nextBlock;
                next = c->start + static_cast<std::int64_t>(from);
                if (r.headerAccepted) {
                    showHeader();
                    if (state_.stopAtHeader)
                        return {true, next};
                }
                if (rounds_.after(r.blocks)) {
                    walkedTo = c->start + static_cast<std::int64_t>(r.lastBlock + kBlockSize);
                    eventRound(walkedTo, aborted, firstPositionOnly);
                    if (firstPositionOnly)
                        return {false, next};
                }
            }
            if (from < chunks.span())
                break;
        }
        return {false, next};
    }

    void finish()
    {
        info_.Frames = state_.frames;
        info_.Bredd = state_.width;
        info_.Hojd = state_.height;
        info_.Fps = state_.fps;
    }

    // The gauge and the length column as they stand after the block just
    // walked, then the events; what they changed holds from the next block on.
    void eventRound(std::int64_t position, bool& aborted, bool& firstPositionOnly)
    {
        progress_.scanPosition(position);
        if (state_.headerFound)
            showLength();
        progress_.processEvents();
        state_.stopAtHeader = !progress_.countWholeFile();
        aborted = progress_.abortRequested();
        firstPositionOnly = aborted || (state_.headerFound && state_.stopAtHeader);
    }

    void showHeader()
    {
        finish();
        info_.Codec = "MPEG Video";
        setText(1, "MPEG Video");
        setText(2, std::to_string(state_.width) + " X " + std::to_string(state_.height));
        setText(4, FormatFps(state_.fps));
        setText(3, "Kollar...");
    }

    // The running time so far in the length column, when its text changes.
    void showLength()
    {
        const auto seconds = static_cast<std::int32_t>(state_.frames / state_.fps);
        if (seconds != shownSeconds_ || lengthText_.empty()) {
            shownSeconds_ = seconds;
            lengthText_ = SekTillTid(seconds);
        }
        if (row_.subItems[3] != lengthText_)
            setText(3, lengthText_);
    }

    FilmRow& row_;
    TFilmInfo& info_;
    ScanProgress& progress_;
    const MpegScanSettings& settings_;
    mpegscan::ScanState state_;
    mpegscan::EventRounds rounds_;
    std::int32_t shownSeconds_ = 0;
    std::string lengthText_;
};

} // namespace

int GiltigStorlek(std::int32_t width, std::int32_t height)
{
    return mpegscan::pictureSizeCheck(width, height);
}

double mpegFrameRate(int code)
{
    return mpegscan::frameRate(code);
}

void scanMpeg(const std::string& path, FilmRow& row, TFilmInfo& info, ScanProgress& progress)
{
    std::exception_ptr readError;
    bool aborted = false;
    Scan scan(row, info, progress);
    {
        // The host hears that the scan ended, by any path.
        progress.scanStarted();
        const auto ended = platform::onScopeExit([&progress] { progress.scanEnded(); });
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
            try {
                aborted = scan.run(*file, size);
            } catch (const platform::Error&) {
                readError = std::current_exception();
            }
        }
        // An abort asked for during the last round of events also counts.
        aborted = aborted || progress.abortRequested();
    }

    const bool interrupted = aborted || readError;
    if (scan.found() && !interrupted) {
        info.Langd = static_cast<std::int32_t>(info.Frames / info.Fps);
        scan.setText(3, "");
    }
    if (interrupted) {
        if (!scan.found())
            info.Codec = "Okänd [Avbruten kontroll]";
        scan.setText(3, "Avbruten");
        info.Langd = 0;
    }
    if (readError) {
        // The file check does not get to write the row after this error.
        scan.setText(1, info.Codec);
        std::rethrow_exception(readError);
    }
}
