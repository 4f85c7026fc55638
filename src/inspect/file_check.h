#pragma once
// The file check of one film: its size text, the choice of reader by
// extension and first bytes, and the row's texts written from the record.
// It keeps no state of its own, so files may be checked on several threads
// at once, each with its own row, record and host, over one read-only
// codec lookup.
#include <cstdint>
#include <string>

#include "inspect/codec_lookup.h"
#include "inspect/film_info.h"
#include "inspect/film_row.h"
#include "inspect/scan_progress.h"

// The program that runs a file check: it shows the row as it is filled, the
// messages about a file that is not what its name says, and the progress
// of an MPEG scan.
class CheckHost : public ScanProgress {
public:
    // The row got its caption and six sub-items (the size text, "Kollar..."
    // and four empty texts; after an error, the texts it ended with).
    virtual void rowPrepared(const FilmRow& row) { (void)row; }
    // A message for the user, with the caption of its box.
    virtual void showMessage(const std::string& text, const std::string& caption)
    {
        (void)text;
        (void)caption;
    }
    // Whether films are read by their container's headers (MP4, Matroska,
    // ...); otherwise the type decision is the AVI, MPEG and signature
    // tests alone.
    virtual bool readContainers() const { return true; }
};

// The row's codec text for a file that could not be read.
inline constexpr const char* kUnreadableText = "Kan inte läsas";

// Checks the file at `path` into `row` and `info` (both filled afresh).
// An error that stops the check is raised again after the row has been
// made consistent: six sub-items, none of them "Kollar...", and, when the
// file could not be read, kUnreadableText as its codec text.
void checkFile(const std::string& path, FilmRow& row, TFilmInfo& info, const CodecLookup& codecs, CheckHost& host);

// The size column: "bytes" up to 1000, "KB" up to 1 000 000, then "MB".
std::string sizeText(std::int64_t size);
