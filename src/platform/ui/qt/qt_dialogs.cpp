// Qt 6 Widgets backend: message boxes.
// Implemented: modal message boxes with OK or Yes/No (Escape answers No),
// the icon of their kind, line breaks in the text, lines kept whole where
// they fit on the screen, plain text only.
// Not implemented: other button sets than OK and Yes/No (the front has none).
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QLayout>
#include <QScreen>
#include <algorithm>

#include "platform/front/backend.h"
#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {
namespace {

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

// QMessageBox wraps a text wider than a part of the screen when it shows,
// so the designed lines broke mid-sentence: lines that fit on the screen
// stay whole, a longer one (a long path) still wraps.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || !label->wordWrap())
            return;
        const QFontMetrics metrics(label->font());
        int widest = 0;
        for (const QString& line : text().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
        const int around = width() - label->width();
        if (!shownOn || widest + around > shownOn->availableGeometry().width() * 9 / 10)
            return;
        label->setWordWrap(false);
        label->setMinimumWidth(widest);
        layout()->activate();
        setFixedSize(layout()->totalMinimumSize().expandedTo(QSize(widest + around, height())));
    }
};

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
    MessageBox box(messageIcon(kind), toWindowTitle(caption), toMultiLine(text),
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

} // namespace platform::backend
