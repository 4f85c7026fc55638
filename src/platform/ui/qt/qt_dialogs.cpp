// Qt 6 Widgets backend: message boxes.
// Implemented: modal message boxes with OK or Yes/No (Escape answers No),
// the icon of their kind, line breaks in the text, plain text only.
// Not implemented: other button sets than OK and Yes/No (the front has none).
#include <QMessageBox>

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

} // namespace platform::backend
