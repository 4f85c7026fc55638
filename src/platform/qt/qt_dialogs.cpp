// Qt 6 Widgets backend: message boxes and the open-file dialog.
// Implemented: modal message boxes with OK or Yes/No (Escape answers No),
// line breaks in the text; Qt's own (not the desktop's) open dialog with
// single or multiple choice, the filter's names in its list, patterns
// matched without regard to letter case, and for a filter named "Program"
// also executable files that have no extension; it opens in the directory
// the last choice was made in.
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSortFilterProxyModel>

#include "platform/backend.h"
#include "platform/file_dialog.h"
#include "platform/qt/qt_internal.h"

namespace platform::qt {
namespace {

// Decides which files the dialog lists, by the chosen filter; the dialog's
// own name filter lets everything through.
class FilterProxy : public QSortFilterProxyModel {
public:
    FilterProxy(std::vector<FileFilter> filters, QObject* parent)
        : QSortFilterProxyModel(parent), filters_(std::move(filters))
    {
    }

    void selectFilter(int index)
    {
        if (index == current_)
            return;
        current_ = index;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* fs = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!fs || current_ < 0 || current_ >= static_cast<int>(filters_.size()))
            return true;
        const QModelIndex index = fs->index(row, 0, parent);
        if (fs->isDir(index))
            return true;
        const FileFilter& filter = filters_[static_cast<std::size_t>(current_)];
        const QString qname = fs->fileName(index);
        const std::string name = fromQt(qname);
        for (const std::string& pattern : filter.patterns)
            if (matchesPattern(name, pattern))
                return true;
        if (filter.name == "Program" && !qname.contains(QLatin1Char('.'))) {
            const QFileInfo info = fs->fileInfo(index);
            return info.isFile() && info.isExecutable();
        }
        return false;
    }

private:
    std::vector<FileFilter> filters_;
    int current_ = 0;
};

QString g_lastDirectory;

// The files named in the dialog's name field: one name, or several each in
// double quotes, relative ones taken in the dialog's directory; only those
// that exist as files. Qt's dialog, once it has a proxy model, rebuilds its
// list selection from the typed names on every key and then loses all but
// one of them, so the name field, not the selection, says what was chosen.
QStringList typedFiles(const QFileDialog& d)
{
    const auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return {};
    const QString text = edit->text();
    QStringList names;
    if (text.contains(QLatin1Char('"'))) {
        const QStringList tokens = text.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < tokens.size(); i += 2)
            names << tokens[i];
    } else {
        names << text;
    }
    QStringList files;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        const QFileInfo info(QDir(d.directory()), name);
        if (info.isFile())
            files << info.absoluteFilePath();
    }
    return files;
}

QMessageBox::Icon messageIcon(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Question:
        return QMessageBox::Question;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace
} // namespace platform::qt

namespace platform::backend {

using namespace platform::qt;

MessageResult messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                         MessageKind kind)
{
    ensureApplication();
    flushPending();
    const bool yesNo = buttons == MessageButtons::YesNo;
    QMessageBox box(messageIcon(kind), toWindowTitle(caption), toMultiLine(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, dialogParent());
    box.setTextFormat(Qt::PlainText);
    if (yesNo) {
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    const int answer = box.exec();
    if (!yesNo)
        return MessageResult::Ok;
    return answer == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
}

bool runOpenDialog(OpenFileDialog& dialog)
{
    ensureApplication();
    flushPending();
    QFileDialog d(dialogParent(), toWindowTitle(dialog.title()));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setOption(QFileDialog::HideNameFilterDetails);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(dialog.multiSelect() ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);

    std::vector<FileFilter> filters = parseFilter(dialog.filter());
    QStringList names;
    for (const FileFilter& f : filters)
        names << toDisplay(f.name) + QStringLiteral(" (*)");
    auto* proxy = new FilterProxy(std::move(filters), &d);
    d.setProxyModel(proxy);
    if (!names.isEmpty()) {
        d.setNameFilters(names);
        // The list shows the names without the " (*)".
        QObject::connect(&d, &QFileDialog::filterSelected, proxy, [proxy, names](const QString& shown) {
            for (qsizetype i = 0; i < names.size(); ++i)
                if (names[i] == shown || names[i].chopped(4).trimmed() == shown.trimmed())
                    return proxy->selectFilter(static_cast<int>(i));
        });
    }
    if (!g_lastDirectory.isEmpty())
        d.setDirectory(g_lastDirectory);

    if (d.exec() != QDialog::Accepted)
        return false;
    g_lastDirectory = d.directory().absolutePath();
    std::vector<std::string> files;
    QStringList chosen = typedFiles(d);
    if (chosen.isEmpty() || (!dialog.multiSelect() && chosen.size() > 1))
        chosen = d.selectedFiles();
    for (const QString& f : chosen)
        files.push_back(pathFromQt(f));
    dialog.setFiles(std::move(files));
    return !dialog.files().empty();
}

} // namespace platform::backend
