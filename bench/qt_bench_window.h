#pragma once
// Showing the main window in a Qt benchmark: shown, and given up to five
// seconds to be exposed, so that what is measured is painted as on a desktop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "platform/qt/qt_backend.h"
#include "shell/avi_form.h"

inline void showAndWaitUntilExposed(TAviForm& form)
{
    form.show();
    QElapsedTimer t;
    t.start();
    const QWindow* window = platform::qt::widget(form)->windowHandle();
    while ((!window || !window->isExposed()) && t.elapsed() < 5000)
        QCoreApplication::processEvents();
}
