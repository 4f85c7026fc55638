// Ctrl+C on the list: the selected rows as tab-separated text under a
// header line, each text on one line; the row the popup acts on among them.
#include <gtest/gtest.h>

#include "app_fixture.h"

namespace headless = platform::headless;

namespace {

class CopyRowsTest : public AppFixture {};

TEST_F(CopyRowsTest, SelectedRowsInListOrderUnderTheColumnCaptions)
{
    TAviForm& form = makeForm();
    form.FilmLista.addRow("/a.avi");
    form.FilmLista.addRow("/b\r\nc\x1b]0;x.avi");
    form.FilmLista.addRow("/d.avi"); // not yet examined: no sub-items
    form.FilmLista.setSubItem(0, 5, "Ja");
    form.FilmLista.setSubItem(1, 1, "Xvid\tMPEG-4");

    form.FilmLista.onCopy();
    EXPECT_EQ(headless::clipboardText(), "") << "nothing selected, nothing copied";

    form.FilmLista.userSelect({2, 0, 1}, 1);
    EXPECT_EQ(form.FilmLista.selectedRow(), 1);
    form.FilmLista.userCopy();
    EXPECT_EQ(headless::clipboardText(),
              "Filnamn\tStorlek\tCODEC/Format\tUpplösning\tLängd\tFPS\tLjud\n"
              "/a.avi\t\t\t\t\t\tJa\n"
              "/b  c ]0;x.avi\t\tXvid MPEG-4\t\t\t\t\n"
              "/d.avi\t\t\t\t\t\t\n");
}

TEST_F(CopyRowsTest, TheRowCommandsActOn)
{
    TAviForm& form = makeForm();
    for (int i = 0; i < 4; ++i)
        form.FilmLista.addRow("/" + std::to_string(i) + ".avi");
    const struct {
        std::vector<int> rows;
        int current;
        int acted;
    } cases[] = {
        {{1, 3}, 3, 3},  // the row last clicked among the selected
        {{1, 3}, 0, 1},  // moved off them: the first selected
        {{}, 2, -1},     // none selected
        {{7, -1}, 7, -1} // rows that do not exist
    };
    for (const auto& c : cases) {
        form.FilmLista.userSelect(c.rows, c.current);
        EXPECT_EQ(form.FilmLista.selectedRow(), c.acted);
    }
    form.FilmLista.setMultiSelect(false);
    form.FilmLista.userSelect({1, 3}, 3);
    EXPECT_EQ(form.FilmLista.selectedRows(), std::vector<int>{1});
}

} // namespace
