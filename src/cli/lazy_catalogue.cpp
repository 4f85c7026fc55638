#include "cli/lazy_catalogue.h"

#include <exception>

#include "cli/output.h"
#include "platform/base/ini_file.h"

namespace cli {

void LazyCatalogue::build() const
{
    // The catalogue as the window builds it, without the window's stored
    // settings, which do not concern the checker. An error is kept and the
    // checker goes on with what was built.
    Report report;
    bool whole = true;
    try {
        const platform::IniFile codecsDat(codecList_);
        if (!codecsDat.problem().empty()) {
            report.notices.emplace_back(codecsDat.problem(), "Fel!");
            whole = false;
        }
        buildCatalogue(catalogue_, codecsDat);
    } catch (const std::exception& e) {
        report.error = errorText(e);
        whole = false;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    report_ = std::move(report);
    whole_ = whole;
    finished_ = true;
}

const CodecCatalogue& LazyCatalogue::catalogue() const
{
    std::call_once(built_, [this] { build(); });
    return catalogue_;
}

std::string LazyCatalogue::codecName(const std::string& fourcc) const
{
    const CodecCatalogue& c = catalogue();
    return ::codecName(c.entries, c.count, fourcc);
}

bool LazyCatalogue::takeReport(Report& report) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!finished_ || reported_)
        return false;
    reported_ = true;
    report = std::move(report_);
    return true;
}

bool LazyCatalogue::whole() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return whole_;
}

} // namespace cli
