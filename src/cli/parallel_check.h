#pragma once
// Checking a batch of files on several threads: each file is checked by the
// readers alone (no window), and the results are handed on in the order of
// the files, on the calling thread.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "inspect/codec_lookup.h"
#include "inspect/film_info.h"
#include "inspect/film_row.h"

namespace cli {

struct FileCheck {
    FilmRow row;
    TFilmInfo info;
    std::string error; // why the file could not be read; empty when it could
    // What the window would have shown in boxes during the check: text and
    // caption, in order.
    std::vector<std::pair<std::string, std::string>> messages;
    bool usedCodecs = false; // the check asked the lookup for a codec's name
};

struct ParallelJobs {
    int threads = 1;
    bool wholeFile = true; // count MPEG pictures to the end
    bool containers = true; // read films by their containers' headers
    // A finished file, in order; false ends the batch (its results can no
    // longer be written), and the files after it are not checked.
    std::function<bool(std::size_t file, FileCheck& check)> done;
    // While the next file in order is still being scanned: how far it got,
    // in percent, every 100 ms or so.
    std::function<void(std::size_t file, int percent)> progress;
};

void checkInParallel(const std::vector<std::string>& files, const CodecLookup& codecs, const ParallelJobs& jobs);

} // namespace cli
