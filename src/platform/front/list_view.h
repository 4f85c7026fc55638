#pragma once
// A report-style list view: columns with a header, rows with a caption (the
// first column) and sub-item texts (the further columns), one selected row.
#include <functional>
#include <string>
#include <vector>

#include "platform/front/control.h"

namespace platform {

class PopupMenu;

struct ListColumn {
    std::string caption;
    Align align = Align::Left;
    int width = 50;
    int minWidth = 0;
    bool fillsFreeWidth = false; // takes the width the other columns leave
    // Texts the column must show whole (its widest values), besides its
    // caption; widths are fitted to them (platform/column_fit.h).
    std::vector<std::string> fitTexts{};
    // The width was set by the user (or restored from a setting): it is
    // scaled to the font but not widened to the texts.
    bool sizedByUser = false;
};

class ListView : public Control {
public:
    explicit ListView(Container* parent);

    void addColumn(ListColumn column);
    const std::vector<ListColumn>& columns() const { return columns_; }
    // Sets a column's width as the user's, in design pixels (a stored width).
    void setColumnWidth(int column, int width);
    // The user dragged a column to this width (design pixels).
    void userResizedColumn(int column, int width);

    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); notify(Aspect::Font); }

    int addRow(std::string caption);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const std::string& caption(int row) const;
    void setCaption(int row, std::string caption);
    void addSubItem(int row, std::string text);
    int subItemCount(int row) const;
    // The text of sub-item k, or the empty text when the row has fewer
    // sub-items (a row whose file has not been examined yet).
    const std::string& subItem(int row, int k) const;
    // Replaces sub-item k; a row with fewer sub-items is first filled up
    // with empty ones.
    void setSubItem(int row, int k, std::string text);
    void clear();

    // The row commands act on: the selected row, or with several selected
    // the one the user last clicked or moved to (the row under the pointer
    // when the popup opens); -1 when none is selected.
    int selectedRow() const { return selected_; }
    void setSelectedRow(int row);
    // Several rows may be selected (for copying) unless this is false.
    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool on) { multiSelect_ = on; notify(Aspect::Selection); }
    // Every selected row, in list order.
    std::vector<int> selectedRows() const;

    void repaint();
    // Scrolls the list so that the row is in sight.
    void scrollIntoView(int row);

    Cursor cursor() const { return cursor_; }
    void setCursor(Cursor cursor);

    PopupMenu* popupMenu() const { return popup_; }
    void setPopupMenu(PopupMenu* popup) { popup_ = popup; }

    // The user selected a row (-1: none) in the backend.
    void userSelect(int row);
    // The user selected these rows; `current` is the one last clicked or
    // moved to, which commands act on when it is among them.
    void userSelect(const std::vector<int>& rows, int current);

    // The user asked to copy the selected rows (Ctrl+C).
    std::function<void()> onCopy;
    void userCopy();

    // Files or folders dropped on the list, by their paths.
    std::function<void(const std::vector<std::string>& paths)> onDropFiles;
    // The user dropped them: runs onDropFiles through the event dispatch.
    void userDropFiles(const std::vector<std::string>& paths);

private:
    struct Row {
        std::string caption;
        std::vector<std::string> subItems;
    };
    const Row& at(int row) const;
    Row& at(int row);

    std::vector<ListColumn> columns_;
    std::vector<Row> rows_;
    Font font_;
    int selected_ = -1;
    std::vector<int> selection_; // in list order; holds selected_
    bool multiSelect_ = false;
    Cursor cursor_ = Cursor::Default;
    PopupMenu* popup_ = nullptr;
};

} // namespace platform
