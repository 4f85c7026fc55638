#pragma once
// The tests' sandbox (a temporary directory with its own Wine prefix and
// settings directory, named by WINEPREFIX and XDG_CONFIG_HOME while it
// lives) with the paths of its files as QStrings.
#include <QFile>
#include <QString>

#include "../unit/test_support.h"

class QtSandbox {
public:
    QString filePath(const QString& name) const
    {
        return QFile::decodeName(QByteArray::fromStdString(sandbox_.file(QFile::encodeName(name).toStdString())));
    }

private:
    testsupport::Sandbox sandbox_;
};
