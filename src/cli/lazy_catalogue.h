#pragma once
// klippvy-check's codec catalogue, built from the codec list and the
// registry when a film first needs a codec's name (or --info an entry), so
// that a run of films that name no codec reads neither. Once built it is only
// read, so it may serve checks on several threads; what the build told is
// handed out once, for the first file in order that needed it.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/codec_catalogue.h"
#include "inspect/codec_lookup.h"

namespace cli {

class LazyCatalogue : public CodecLookup {
public:
    explicit LazyCatalogue(std::string codecList) : codecList_(std::move(codecList)) {}

    std::string codecName(const std::string& fourcc) const override;
    // The catalogue, built first when it is not yet.
    const CodecCatalogue& catalogue() const;

    // What the build told: the window's message boxes (text, caption) and
    // the error that ended it, as the window tells them.
    struct Report {
        std::vector<std::pair<std::string, std::string>> notices;
        std::string error;
    };
    // The report of the build, the first time it is asked for after the
    // build; false before the build and after that.
    bool takeReport(Report& report) const;
    // False when the build ended in an error or the codec list had a
    // problem: the rows may then lack names.
    bool whole() const;

private:
    void build() const;

    std::string codecList_;
    mutable std::once_flag built_;
    mutable CodecCatalogue catalogue_;
    mutable std::mutex mutex_;
    mutable Report report_;
    mutable bool whole_ = true;
    mutable bool reported_ = false;
    mutable bool finished_ = false;
};

} // namespace cli
