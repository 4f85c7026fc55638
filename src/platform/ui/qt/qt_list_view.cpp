// Qt 6 Widgets backend: the report-style list view.
// Implemented: a QTreeView over a table model that reads the front's rows,
// header and cell alignment per column, widths and minimum widths fitted to
// the font (platform/column_fit.h), widths the user drags fed back to the
// front, a column that takes the free width as the view resizes, the filling
// column's texts elided in the middle, whole-row selection of one
// row or several fed back to the front with the row last clicked, Ctrl+C,
// the popup from the Menu key and Shift+F10, the first row current and
// selected once rows come to a list without one, dropped files, a row scrolled
// into sight, the whole text of a cut-off cell as its tooltip, no editing,
// sorting or double-click action, font, cursor over the rows, the popup
// menu, control characters shown as spaces, only the changed rows repainted,
// with the deferred updates.
// Not implemented: columns added after the first show; a popup menu given
// after it.
#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QEvent>
#include <QHelpEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/front/column_fit.h"
#include "platform/front/list_view.h"
#include "platform/front/menu.h"
#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {
namespace {

// Mirrors the front's row count, so that Qt is told of each insertion
// before it may ask for the new rows.
class ListModel : public QAbstractTableModel {
public:
    ListModel(const ListView& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(list_.columns().size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= list_.rowCount())
            return {};
        const int col = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return toDisplay(col == 0 ? list_.caption(index.row()) : list_.subItem(index.row(), col - 1));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignment(col));
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return {};
        if (role == Qt::DisplayRole)
            return toDisplay(list_.columns()[static_cast<std::size_t>(section)].caption);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignment(section));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

    void syncRows()
    {
        const int n = list_.rowCount();
        if (n < rows_) {
            reset();
        } else if (n > rows_) {
            beginInsertRows({}, rows_, n - 1);
            rows_ = n;
            endInsertRows();
        }
    }

    void reset()
    {
        beginResetModel();
        rows_ = list_.rowCount();
        endResetModel();
    }

    void rowsChanged(int first, int last)
    {
        last = std::min(last, rows_ - 1);
        if (first <= last)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
    }

private:
    Qt::Alignment alignment(int col) const
    {
        return toQtAlign(list_.columns()[static_cast<std::size_t>(col)].align) | Qt::AlignVCenter;
    }

    const ListView& list_;
    int rows_ = 0;
};

// The local files of a drop, by the bytes of their paths (a name that is
// not UTF-8 comes percent-encoded in its address).
std::vector<std::string> droppedPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    return paths;
}

// A path is cut in the middle, so that its file name stays in sight.
class MiddleElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

class ListWidget : public QTreeView {
public:
    ListWidget(ListView& list, QWidget* parent) : QTreeView(parent), list_(list)
    {
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setExpandsOnDoubleClick(false);
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSortingEnabled(false);
        setContextMenuPolicy(Qt::CustomContextMenu);
        header()->setSectionsClickable(false);
        header()->setSectionsMovable(false);
        header()->setStretchLastSection(false);
        header()->setHighlightSections(false);
        header()->setMinimumSectionSize(0);
        for (std::size_t i = 0; i < list.columns().size(); ++i)
            if (list.columns()[i].fillsFreeWidth && fill_ < 0)
                fill_ = static_cast<int>(i);
        if (fill_ >= 0)
            setItemDelegateForColumn(fill_, new MiddleElidingDelegate(this));
    }

    // Sets up the header once the model is set: widths, and which column fills.
    void setUpColumns()
    {
        const auto& cols = list_.columns();
        for (int i = 0; i < static_cast<int>(cols.size()); ++i)
            header()->setSectionResizeMode(i, i == fill_ ? QHeaderView::Fixed : QHeaderView::Interactive);
        fitColumns();
        QObject::connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (section == fill_ || adjusting_)
                return;
            if (size < minWidth(section)) {
                header()->resizeSection(section, minWidth(section));
                return;
            }
            list_.userResizedColumn(section, toDesignPixels(size, metrics()));
            fitFillColumn();
        });
    }

    // Every column at its width for the font now shown (the front's widths
    // are the design's pixels).
    void fitColumns()
    {
        const auto& cols = list_.columns();
        adjusting_ = true;
        for (int i = 0; i < static_cast<int>(cols.size()); ++i)
            if (i != fill_)
                header()->resizeSection(i, fittedColumnWidth(cols[static_cast<std::size_t>(i)], metrics()));
        adjusting_ = false;
        fitFillColumn();
    }

    void fitColumn(int column)
    {
        if (column < 0 || column >= header()->count() || column == fill_)
            return;
        adjusting_ = true;
        header()->resizeSection(column, fittedColumnWidth(list_.columns()[static_cast<std::size_t>(column)], metrics()));
        adjusting_ = false;
        fitFillColumn();
    }

    // The font's measures as the style lays out cells and header sections;
    // one pixel more on each side keeps a text that just fits from being
    // elided by rounding.
    ColumnMetrics metrics() const
    {
        ColumnMetrics m;
        const QFontMetricsF cell(font());
        m.averageCharWidth = cell.horizontalAdvance(QString::fromLatin1(kAverageWidthSample)) /
                             static_cast<double>(std::char_traits<char>::length(kAverageWidthSample));
        m.cellTextWidth = [this](const std::string& text) { return fontMetrics().horizontalAdvance(toDisplay(text)); };
        m.headerTextWidth = [this](const std::string& text) {
            return header()->fontMetrics().horizontalAdvance(toDisplay(text));
        };
        m.cellMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 2);
        m.headerMargins = 2 * (style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header()) + 1);
        return m;
    }

protected:
    // Ctrl+C copies the selected rows; the Menu key and Shift+F10 open
    // the popup over the current row, as a right click there does.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->matches(QKeySequence::Copy)) {
            list_.userCopy();
            return e->accept();
        }
        if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
            const QModelIndex current = currentIndex();
            const QRect cell = current.isValid() ? visualRect(current) : QRect();
            const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
            emit customContextMenuRequested(at);
            return e->accept();
        }
        QTreeView::keyPressEvent(e);
    }

    // A context menu asked for by the keyboard comes as the key press above.
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        if (e->reason() == QContextMenuEvent::Keyboard)
            return e->accept();
        QTreeView::contextMenuEvent(e);
    }

    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (droppedPaths(e->mimeData()).empty())
            return e->ignore();
        e->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (droppedPaths(e->mimeData()).empty())
            return e->ignore();
        e->acceptProposedAction();
    }

    // The files are checked once the drop has ended: the program they came
    // from is not kept waiting for a batch.
    void dropEvent(QDropEvent* e) override
    {
        std::vector<std::string> paths = droppedPaths(e->mimeData());
        if (paths.empty())
            return e->ignore();
        e->acceptProposedAction();
        QPointer<ListWidget> self(this);
        QTimer::singleShot(0, this, [self, paths = std::move(paths)] {
            if (self)
                self->list_.userDropFiles(paths);
        });
    }

    bool viewportEvent(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            showCutOffText(*static_cast<QHelpEvent*>(e));
            return true;
        }
        if (e->type() == QEvent::Resize)
            fitFillColumn();
        return QTreeView::viewportEvent(e);
    }

private:
    // The columns keep their designed widths; a cell whose text does not
    // fit shows the whole text as its tooltip.
    void showCutOffText(const QHelpEvent& e)
    {
        const QModelIndex index = indexAt(e.pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        const QRect cell = visualRect(index);
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) > cell.width() - 2 * margin)
            QToolTip::showText(e.globalPos(), text, viewport(), cell);
        else
            QToolTip::hideText();
    }

    int minWidth(int col) const
    {
        return toFontPixels(std::max(list_.columns()[static_cast<std::size_t>(col)].minWidth, 0), metrics());
    }

    void fitFillColumn()
    {
        if (fill_ < 0 || fill_ >= header()->count())
            return;
        int others = 0;
        for (int i = 0; i < header()->count(); ++i)
            if (i != fill_ && !header()->isSectionHidden(i))
                others += header()->sectionSize(i);
        const int w = std::max(minWidth(fill_), viewport()->width() - others);
        if (header()->sectionSize(fill_) != w) {
            adjusting_ = true;
            header()->resizeSection(fill_, w);
            adjusting_ = false;
        }
    }

    ListView& list_;
    int fill_ = -1;
    bool adjusting_ = false;
};

class ListPeer : public ControlPeer, public DeferredPeer {
public:
    ListPeer(ListView& list, ListWidget* view) : ControlPeer(list, view), list_(list), view_(view)
    {
        model_ = new ListModel(list, view);
        model_->syncRows();
        view->setModel(model_);
        view->setFont(toQFont(list.font()));
        view->setUpColumns();
        applyCursor();
        applySelectionMode();
        applySelection();

        connections_[0] = QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged,
                                           [this] { reportSelection(); });
        connections_[2] = QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged,
                                           [this] { reportSelection(); });
        connections_[1] = QObject::connect(view, &QWidget::customContextMenuRequested, [this](const QPoint& pos) {
            PopupMenu* popup = list_.popupMenu();
            if (!popup)
                return;
            popup->userPopup();
            if (QMenu* menu = attachPopupMenu(*popup, view_))
                menu->popup(view_->viewport()->mapToGlobal(pos));
        });
    }

    ~ListPeer() override
    {
        for (auto& c : connections_)
            QObject::disconnect(c);
    }

    void flush() override
    {
        if (!view_)
            return;
        if (first_ > last_)
            return scrollToPending();
        const int first = first_;
        const int last = last_;
        first_ = INT_MAX;
        last_ = -1;
        model_->rowsChanged(first, last);
        scrollToPending();
    }

protected:
    void changedOwn(Aspect aspect, int index) override
    {
        switch (aspect) {
        case Aspect::RowInserted:
            model_->syncRows();
            // The first rows of a list nobody has moved in get a current,
            // selected row, so that the keys work without a click first.
            if (!view_->currentIndex().isValid() && list_.selectedRow() < 0 && model_->rowCount() > 0)
                view_->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                                 QItemSelectionModel::Rows);
            break;
        case Aspect::RowChanged:
            if (index < 0) {
                first_ = 0;
                last_ = INT_MAX - 1;
            } else {
                first_ = std::min(first_, index);
                last_ = std::max(last_, index);
            }
            markDirty();
            break;
        case Aspect::RowsCleared:
            first_ = INT_MAX;
            last_ = -1;
            scrollRow_ = -1;
            model_->reset();
            break;
        case Aspect::Selection:
            applySelectionMode();
            applySelection();
            break;
        case Aspect::Repaint:
            // The model reads the front's rows, so only the changed rows
            // need painting: they reach the view with the next flush, and
            // Qt paints those of them that are in sight. A whole repaint
            // here, once per file of a batch, cost more than the checks.
            break;
        case Aspect::ScrollTo:
            // Once per file of a batch: brought into sight with the
            // deferred updates.
            scrollRow_ = index;
            markDirty();
            break;
        case Aspect::Cursor:
            applyCursor();
            break;
        case Aspect::Font:
            view_->setFont(toQFont(list_.font()));
            view_->fitColumns();
            break;
        case Aspect::ColumnWidth:
            view_->fitColumn(index);
            break;
        default:
            break;
        }
    }

private:
    void scrollToPending()
    {
        const int row = scrollRow_;
        scrollRow_ = -1;
        if (row >= 0 && row < model_->rowCount())
            view_->scrollTo(model_->index(row, 0));
    }

    void applyCursor()
    {
        if (list_.cursor() == Cursor::Default)
            view_->viewport()->unsetCursor();
        else
            view_->viewport()->setCursor(toQtCursor(list_.cursor()));
    }

    void reportSelection()
    {
        std::vector<int> rows;
        for (const QModelIndex& i : view_->selectionModel()->selectedRows())
            rows.push_back(i.row());
        list_.userSelect(rows, view_->currentIndex().row());
    }

    void applySelectionMode()
    {
        view_->setSelectionMode(list_.multiSelect() ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
    }

    void applySelection()
    {
        const int row = list_.selectedRow();
        if (row < 0 || row >= model_->rowCount())
            view_->selectionModel()->clear();
        else
            view_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    ListView& list_;
    QPointer<ListWidget> view_;
    ListModel* model_ = nullptr;
    int first_ = INT_MAX;
    int last_ = -1;
    int scrollRow_ = -1;
    QMetaObject::Connection connections_[3];
};

} // namespace

QWidget* attachListView(ListView& list, QWidget* parent)
{
    auto* view = new ListWidget(list, parent);
    list.attachPeer(std::make_unique<ListPeer>(list, view));
    if (PopupMenu* popup = list.popupMenu())
        attachPopupMenu(*popup, view);
    return view;
}

} // namespace platform::qt
