#pragma once
// The heart of the MPEG scan over bytes already in memory: the 512-byte
// blocks of the file, what each of them tests, and the chain from one block
// to the next. Nothing here reads a file or touches the window.
//
// A block of `got` bytes tests the positions 0 to got - 13 for a start code
// 00 00 01: a sequence header (00 00 01 B3) until one has been accepted, and
// picture start codes (00 00 01 00). After an accepted header the next 11
// positions, and after a picture the next 7, are passed over. A full block
// that ends with three zero bytes makes the next block begin with them.
//
// The byte-wise walk of a block reaches every start code that is not passed
// over, so a vectorised search for the two codes that matter, with the
// passing over applied where a code is found, sees what it sees: a piece
// is searched once, whole, and the blocks are then walked from the list of
// codes, their ends read from the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mpegscan {

constexpr std::size_t kBlockSize = 512;
// The positions of a full block that are tested: from 500 on they are not.
constexpr std::size_t kTestedInFullBlock = kBlockSize - 12;
// Readable bytes a caller must have beyond the end of the data it hands in:
// the search loads whole vectors and ignores what lies past the data.
constexpr std::size_t kReadSlack = 128;

// The instruction sets the search can use.
enum class Search { Portable, Sse2, Avx2, Avx512 };

struct ScanState {
    Search search = Search::Portable; // the build of the search used
    bool headerFound = false;      // a sequence header has been accepted
    bool stopAtHeader = false;     // the scan ends with the first accepted header
    std::int32_t frames = 0;       // picture start codes counted (wraps as 32 bits)
    std::int32_t width = 0;        // from the last header with its marker bit set
    std::int32_t height = 0;
    double fps = 0;
};

// 1 when width is a multiple of 16 from 16 to 2048, plus 2 when height is a
// multiple of 8 from 16 to 2048; a header is taken only when the result is 3.
int pictureSizeCheck(std::int32_t width, std::int32_t height);

// Frames per second for a frame rate code (its low four bits), 0 for codes
// without a rate.
double frameRate(int code);

struct WalkResult {
    std::size_t blocks = 0;          // blocks walked
    std::size_t lastBlock = 0;       // offset of the last block walked
    std::size_t nextBlock = 0;       // offset where the block after it begins
    bool headerAccepted = false;     // the walk ended with the block that accepted one
};

// The offsets x < limit at which data holds a picture start code
// (00 00 01 00) or, with headers, also a sequence header's (00 00 01 B3),
// to codes in ascending order (room for limit / 3 + 1). Needs kReadSlack
// readable bytes after data + limit.
std::size_t findStartCodes(Search search, const std::uint8_t* data, std::size_t limit, bool headers,
                           std::uint32_t* codes);

// Walks the full blocks that begin at offset from of data, as long as a
// whole block lies within size bytes and at most maxBlocks (at least 1) of
// them, from the codes that findStartCodes() found in data at least up to
// size - 12 (with headers unless one has been accepted) and the bytes
// themselves. It ends early after the block in which a sequence header is
// accepted, and within it at the header when the state asks to stop
// there. The offsets of the result are from data; walks no block when
// fewer than a block's bytes follow from.
WalkResult walkListedBlocks(const std::uint8_t* data, std::size_t from, std::size_t size, const std::uint32_t* codes,
                            std::size_t count, std::size_t maxBlocks, ScanState& state);

// Tests one block of got bytes (any size up to a block, as at the file's
// end); with firstPositionOnly only its position 0, as the block after an
// abort is tested. Needs kReadSlack readable bytes after block + got.
// Returns whether it accepted a sequence header.
bool testBlock(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state);

// What one pass of findCodesAndZeroRuns() wrote.
struct FoundInPiece {
    std::size_t codes = 0;
    std::size_t runs = 0;
};

// In one pass over the bytes: the offsets x < codeLimit at which data
// holds 00 00 01 00 or 00 00 01 B3, to codes in ascending order (room for
// codeLimit / 3 + 1), and the runs of positions x < zeroLimit at which
// data[x], data[x+1] and data[x+2] are all 00, to runs as pairs of offsets
// [begin, end) in ascending order (room for zeroLimit + 2 offsets).
// codeLimit <= zeroLimit. Needs kReadSlack readable bytes after
// data + zeroLimit.
FoundInPiece findCodesAndZeroRuns(Search search, const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                  std::uint32_t* codes, std::uint32_t* runs);

// The bytes a sequence header's test reads, from its start code on.
constexpr std::size_t kHeaderBytes = 11;
struct HeaderBytes {
    std::uint8_t bytes[kHeaderBytes];
};

// A piece of the file searched beforehand over all of it that a block can
// test, kept as lists so that its bytes need not be kept: its start codes,
// the bytes of each sequence header among them, and its runs of three zero
// bytes, which tell where a block ends in 00 00 00.
struct SearchedBytes {
    std::size_t size = 0;                    // bytes the piece held
    const std::uint32_t* codes = nullptr;    // offsets, ascending; kHeaderCode marks 00 00 01 B3
    std::size_t codeCount = 0;
    const HeaderBytes* headers = nullptr;    // one for each code marked kHeaderCode, in order
    const std::uint32_t* zeroRuns = nullptr; // pairs [begin, end), ascending
    std::size_t zeroRunCount = 0;
};
constexpr std::uint32_t kHeaderCode = std::uint32_t(1) << 31;

// Where a walk over one SearchedBytes has got to in its lists.
struct SearchCursor {
    std::size_t code = 0;
    std::size_t header = 0; // headers of the codes before `code`
    std::size_t run = 0;
};

// As walkListedBlocks(), over the full blocks that begin at offset from of
// the bytes and before offset startsBefore. The cursor is kept by the
// caller between the calls for one piece (zero at its first).
WalkResult walkSearchedBlocks(const SearchedBytes& bytes, std::size_t from, std::size_t startsBefore,
                              std::size_t maxBlocks, SearchCursor& cursor, ScanState& state);

std::vector<Search> availableSearches();
// The fastest of them, which a scan takes unless told otherwise.
Search fastestSearch();
const char* searchName(Search search);

} // namespace mpegscan
