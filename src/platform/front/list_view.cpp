/*
 * Keeps the columns, rows and selection of a list and announces changes to its rows through
 * notify. The user methods take in what happened in the backend: those for resizing and selecting
 * store the new state without notifying, while those for copying and dropping run a handler
 * through dispatch. setColumnWidth and setSelectedRow call the storing ones and then notify.
 * Access to an existing row goes through at(), which throws when the index is out of range.
 */
#include "platform/front/list_view.h"

#include <algorithm>
#include <stdexcept>

#include "platform/front/events.h"

namespace platform {
namespace {
// Has static lifetime, so subItem can return a reference to it.
const std::string kEmpty;
}

ListView::ListView(Container* parent) : Control(parent) {}

void ListView::addColumn(ListColumn column)
{
    columns_.push_back(std::move(column));
}

void ListView::setColumnWidth(int column, int width)
{
    // Checked here as well as in userResizedColumn, so that no notification goes out for a column
    // that does not exist.
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        return;
    userResizedColumn(column, width);
    notify(Aspect::ColumnWidth, column);
}

void ListView::userResizedColumn(int column, int width)
{
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        return;
    ListColumn& c = columns_[static_cast<std::size_t>(column)];
    // A width below the minimum is raised: 10 with a minWidth of 30 stores 30.
    c.width = std::max(width, c.minWidth);
    c.sizedByUser = true;
}

const ListView::Row& ListView::at(int row) const
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("Listindex utanför gränserna (" + std::to_string(row) + ")");
    return rows_[static_cast<std::size_t>(row)];
}

ListView::Row& ListView::at(int row)
{
    // Shares the range check of the const overload; the outer cast only takes off the const added
    // for that call.
    return const_cast<Row&>(static_cast<const ListView*>(this)->at(row));
}

int ListView::addRow(std::string caption)
{
    rows_.push_back(Row{std::move(caption), {}});
    const int r = rowCount() - 1;
    notify(Aspect::RowInserted, r);
    return r;
}

const std::string& ListView::caption(int row) const
{
    return at(row).caption;
}

void ListView::setCaption(int row, std::string caption)
{
    at(row).caption = std::move(caption);
    notify(Aspect::RowChanged, row);
}

void ListView::addSubItem(int row, std::string text)
{
    at(row).subItems.push_back(std::move(text));
    notify(Aspect::RowChanged, row);
}

int ListView::subItemCount(int row) const
{
    return static_cast<int>(at(row).subItems.size());
}

const std::string& ListView::subItem(int row, int k) const
{
    const Row& r = at(row);
    if (k < 0 || k >= static_cast<int>(r.subItems.size()))
        return kEmpty;
    return r.subItems[static_cast<std::size_t>(k)];
}

void ListView::setSubItem(int row, int k, std::string text)
{
    // Tested before the casts below, which would turn -1 into a huge size.
    if (k < 0)
        throw std::out_of_range("Listindex utanför gränserna (" + std::to_string(k) + ")");
    Row& r = at(row);
    // With one sub-item, k = 3 grows the row to four, leaving 1 and 2 empty.
    if (static_cast<std::size_t>(k) >= r.subItems.size())
        r.subItems.resize(static_cast<std::size_t>(k) + 1);
    r.subItems[static_cast<std::size_t>(k)] = std::move(text);
    notify(Aspect::RowChanged, row);
}

void ListView::clear()
{
    rows_.clear();
    // The selection is reset before the notification, so it never names rows that are gone.
    selected_ = -1;
    selection_.clear();
    notify(Aspect::RowsCleared);
}

void ListView::setSelectedRow(int row)
{
    userSelect(row);
    notify(Aspect::Selection);
}

std::vector<int> ListView::selectedRows() const
{
    return selection_;
}

void ListView::userSelect(int row)
{
    selected_ = (row >= 0 && row < rowCount()) ? row : -1;
    selection_.clear();
    if (selected_ >= 0)
        selection_.push_back(selected_);
}

void ListView::userSelect(const std::vector<int>& rows, int current)
{
    // With five rows, {4, 1, 1, 9} becomes {1, 4}: 9 is out of range, and sorting brings the
    // duplicates together for unique. A current of 4 is then selected when several rows may be,
    // while a current of 9 falls back to 1.
    selection_.clear();
    for (int r : rows)
        if (r >= 0 && r < rowCount())
            selection_.push_back(r);
    std::sort(selection_.begin(), selection_.end());
    selection_.erase(std::unique(selection_.begin(), selection_.end()), selection_.end());
    if (!multiSelect_ && selection_.size() > 1)
        selection_.resize(1);
    if (std::find(selection_.begin(), selection_.end(), current) != selection_.end())
        selected_ = current;
    else
        selected_ = selection_.empty() ? -1 : selection_.front();
}

void ListView::userCopy()
{
    if (onCopy)
        dispatch(onCopy);
}

void ListView::repaint()
{
    notify(Aspect::Repaint);
}

void ListView::scrollIntoView(int row)
{
    // An unknown row is ignored here, not thrown on as in at().
    if (row >= 0 && row < rowCount())
        notify(Aspect::ScrollTo, row);
}

void ListView::userDropFiles(const std::vector<std::string>& paths)
{
    if (onDropFiles && !paths.empty())
        dispatch([&] { onDropFiles(paths); });
}

void ListView::setCursor(Cursor cursor)
{
    if (cursor_ == cursor)
        return;
    cursor_ = cursor;
    notify(Aspect::Cursor);
}

} // namespace platform
