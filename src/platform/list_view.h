#pragma once
// A report-style list view: columns with a header, rows with a caption (the
// first column) and sub-item texts (the further columns), one selected row.
#include <functional>
#include <string>
#include <vector>

#include "platform/control.h"

namespace platform {

class PopupMenu;

struct ListColumn {
    std::string caption;
    Align align = Align::Left;
    int width = 50;
    int minWidth = 0;
    bool fillsFreeWidth = false; // takes the width the other columns leave
};

class ListView : public Control {
public:
    explicit ListView(Container* parent);

    void addColumn(ListColumn column);
    const std::vector<ListColumn>& columns() const { return columns_; }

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

    // The selected row, or -1.
    int selectedRow() const { return selected_; }
    void setSelectedRow(int row);

    void repaint();
    // Scrolls the list so that the row is in sight.
    void scrollIntoView(int row);

    Cursor cursor() const { return cursor_; }
    void setCursor(Cursor cursor);

    PopupMenu* popupMenu() const { return popup_; }
    void setPopupMenu(PopupMenu* popup) { popup_ = popup; }

    // The user selected a row (-1: none) in the backend.
    void userSelect(int row) { selected_ = (row >= 0 && row < rowCount()) ? row : -1; }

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
    Cursor cursor_ = Cursor::Default;
    PopupMenu* popup_ = nullptr;
};

} // namespace platform
