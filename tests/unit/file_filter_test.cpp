// The open dialog's filter text, split into named filters.
#include <gtest/gtest.h>

#include "platform/front/file_dialog.h"

namespace {

struct FilterCase {
    const char* text;
    std::vector<platform::FileFilter> expected;
};

TEST(ParseFilter, PairsOfNameAndPatterns)
{
    const FilterCase cases[] = {
        {"Film-fil(er)|*.avi; *.mpg; *.mpeg|Alla filer|*.*",
         {{"Film-fil(er)", {"*.avi", "*.mpg", "*.mpeg"}, false}, {"Alla filer", {"*.*"}, false}}},
        // The previewer's filter: "*.part" stands where a name belongs and
        // is passed over, so "Alla filer" keeps its name and pattern.
        {"Program|*.exe|*.part|Alla filer|*.*", {{"Program", {"*.exe"}, true}, {"Alla filer", {"*.*"}, false}}},
        {"Program|*.EXE", {{"Program", {"*.EXE"}, true}}},
        {"Namn utan mönster", {}},
        {"", {}},
        // A name of its own is never taken for patterns, only one in the
        // place of a name after a filter.
        {"*.avi|*.avi|Alla|*.*", {{"*.avi", {"*.avi"}, false}, {"Alla", {"*.*"}, false}}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = platform::parseFilter(c.text);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name);
            EXPECT_EQ(got[i].patterns, c.expected[i].patterns);
            EXPECT_EQ(got[i].programs, c.expected[i].programs);
        }
    }
}

} // namespace
