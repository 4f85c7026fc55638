#pragma once
// The progress line of a long scan on a terminal: the gauge's percentage,
// which file of how many it is ("[2/15]", as the window's caption counts)
// and the file's name, at most ten times a second, wiped when the file is
// done.
// The line is written with the terminal's automatic wrap turned off, so a
// name wider than the terminal is cut at its edge instead of running onto
// lines that the wipe would leave behind; the percentage comes first so that
// it stays in sight.
#include <chrono>
#include <cstddef>
#include <string>

namespace cli {

class ProgressLine {
public:
    // Shown only when on is true.
    explicit ProgressLine(bool on) : on_(on) {}

    // The file-th (from 1) of count files.
    void start(const std::string& file, std::size_t number, std::size_t count);
    void update(int percent);
    void erase();

private:
    bool on_;
    bool shown_ = false;
    std::string file_;
    std::chrono::steady_clock::time_point last_{};
};

// Whether a progress line belongs on standard error: a terminal that is not
// a dumb one.
bool progressLineWanted();

} // namespace cli
