// The window's place and size, the list's column widths and the open
// dialog's last folder, kept with the settings beside the two designed
// values and restored at the next start.
#include <charconv>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/system/registry.h"
#include "shell/avi_form.h"

namespace {

constexpr const char* kWindowValue = "WindowBounds";
constexpr const char* kColumnsValue = "ColumnWidths";
constexpr const char* kFolderValue = "LastFolder";

// Whole numbers separated by commas ("192,134,716,480"); empty when the
// text is anything else.
std::vector<int> numbersIn(const std::string& text)
{
    std::vector<int> numbers;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int n = 0;
        const auto [next, error] = std::from_chars(p, end, n);
        if (error != std::errc() || (next < end && *next != ','))
            return {};
        numbers.push_back(n);
        p = next < end ? next + 1 : next;
    }
    return numbers;
}

std::string joined(const std::vector<int>& numbers)
{
    std::string text;
    for (const int n : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
}

} // namespace

void TAviForm::restoreWindowLayout(const platform::Registry& reg)
{
    // The program's own values, not the design's: one that is missing, of
    // another type or garbled is passed over and written anew at the close.
    try {
        if (reg.valueExists(kWindowValue))
            if (const std::vector<int> b = numbersIn(reg.readString(kWindowValue)); b.size() == 4)
                setBoundsOnScreen(platform::Rect{b[0], b[1], b[2], b[3]});
        if (reg.valueExists(kColumnsValue)) {
            const std::vector<int> widths = numbersIn(reg.readString(kColumnsValue));
            const auto& columns = FilmLista.columns();
            if (widths.size() == columns.size())
                for (std::size_t c = 0; c < widths.size(); ++c)
                    if (widths[c] > 0 && !columns[c].fillsFreeWidth)
                        FilmLista.setColumnWidth(static_cast<int>(c), widths[c]);
        }
        if (reg.valueExists(kFolderValue))
            FilmDia.setFolder(reg.readString(kFolderValue));
    } catch (const platform::Error&) {
    }
}

void TAviForm::storeWindowLayout(platform::Registry& reg) const
{
    const platform::Rect& b = bounds();
    reg.writeString(kWindowValue, joined({b.left, b.top, b.width, b.height}));
    // A column the user never sized is 0: it keeps the designed width,
    // fitted to the font of the next start.
    std::vector<int> widths;
    for (const platform::ListColumn& c : FilmLista.columns())
        widths.push_back(c.sizedByUser ? c.width : 0);
    reg.writeString(kColumnsValue, joined(widths));
    reg.writeString(kFolderValue, FilmDia.folder());
}
