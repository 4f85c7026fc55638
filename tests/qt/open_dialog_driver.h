#pragma once
// Drives the Qt backend's open dialog as a user would: the folder typed in
// its "Leta i" field, the names it lists, the name field.
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace opendialog {

inline QLineEdit* nameField(QDialog& d)
{
    return d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

inline QListView* list(QDialog& d)
{
    return d.findChild<QListView*>(QStringLiteral("listView"));
}

inline void openFolder(QDialog& d, const QString& folder)
{
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("folderEdit"));
    QVERIFY(edit);
    edit->setText(folder);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The names listed, sorted.
inline QStringList listed(QDialog& d)
{
    QStringList names;
    QListView* view = list(d);
    if (!view)
        return names;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        names << view->model()->index(i, 0).data().toString();
    names.sort();
    return names;
}

} // namespace opendialog
