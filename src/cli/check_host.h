#pragma once
// The checker as the host of a file check: no window, the MPEG scan's
// progress on the terminal's progress line, the notices on standard error
// (the progress line wiped first), and no abort.
#include <cstdint>
#include <string>

#include "cli/progress.h"
#include "inspect/file_check.h"

namespace cli {

class CheckerHost : public CheckHost {
public:
    CheckerHost(ProgressLine& progress, bool wholeFile, bool quiet, bool containers = true)
        : progress_(progress), wholeFile_(wholeFile), quiet_(quiet), containers_(containers)
    {
    }

    void showMessage(const std::string& text, const std::string& caption) override;
    void scanStarted() override { scanning_ = true; }
    void scanSizeKnown(std::int64_t size) override { size_ = size; }
    void scanPosition(std::int64_t position) override { position_ = position; }
    bool countWholeFile() const override { return wholeFile_; }
    bool readContainers() const override { return containers_; }
    void processEvents() override;
    void scanEnded() override;

    // How far the scan has come, as the window's gauge shows it.
    int percent() const;

private:
    ProgressLine& progress_;
    bool wholeFile_;
    bool quiet_;
    bool containers_;
    bool scanning_ = false;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

} // namespace cli
