// Qt 6 Widgets backend: labels, QLabels that paint plain text.
// Implemented: caption (line breaks, accelerator marks dropped unless shown
// as is), font and text colour (the theme's for the colour's role where the
// designed one would not read on the background), sized to its text or at
// its bounds (never clipped by a taller substitute face), horizontal
// alignment and vertical centring, cursor, hint as tooltip, left clicks,
// enabled, visible.
// Not implemented: a label's own background colour (labels are transparent);
// a change of the desktop theme while the label shows.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

#include "platform/ui/qt/qt_internal.h"
#include "platform/front/widgets.h"

namespace platform::qt {
namespace {

class LabelWidget : public QLabel {
public:
    using QLabel::QLabel;
    Label* label = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        if (label && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            label->userClick();
    }
};

// "&x" marks an accelerator (not shown; a label has no focus target here),
// "&&" is one "&".
QString withoutAccelMarks(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size())
            ++i;
        out += s[i];
    }
    return out;
}

class LabelPeer : public ControlPeer {
public:
    LabelPeer(Label& label, QWidget* parent) : ControlPeer(label, new LabelWidget(parent)), label_(label)
    {
        widgetLabel()->label = &label;
        widgetLabel()->setTextFormat(Qt::PlainText);
        widgetLabel()->setMargin(0);
        applyFont();
        applyText();
        widgetLabel()->setToolTip(toQt(label.hint()));
        applyCursor();
    }
    ~LabelPeer() override
    {
        if (widgetLabel())
            widgetLabel()->label = nullptr;
    }

    QRect designedGeometry() const override
    {
        const Rect& b = label_.bounds();
        if (!widget())
            return ControlPeer::designedGeometry();
        if (label_.autoSize())
            return QRect(QPoint(b.left, b.top), widget()->sizeHint());
        // A substitute face may be taller than the designed one: a line is
        // never clipped (the label paints no background).
        return QRect(b.left, b.top, b.width, std::max(b.height, widget()->fontMetrics().height()));
    }

protected:
    void changedOwn(Aspect aspect, int) override
    {
        switch (aspect) {
        case Aspect::Caption:
        case Aspect::Appearance:
            applyText();
            break;
        case Aspect::Font:
            applyFont();
            applyText();
            break;
        case Aspect::Cursor:
            applyCursor();
            break;
        case Aspect::Hint:
            widget()->setToolTip(toQt(label_.hint()));
            break;
        default:
            break;
        }
    }

private:
    LabelWidget* widgetLabel() const { return static_cast<LabelWidget*>(widget()); }

    void applyText()
    {
        const QString text = toMultiLine(label_.caption());
        widgetLabel()->setText(label_.showAccelChar() ? withoutAccelMarks(text) : text);
        widgetLabel()->setAlignment(toQtAlign(label_.align()) |
                                    (label_.verticallyCentred() ? Qt::AlignVCenter : Qt::AlignTop));
        if (label_.autoSize())
            placeControl(*this);
    }

    // The designed colour where it reads well on the window's background
    // (contrast of at least 4.5:1), else the theme's colour for its role.
    void applyFont()
    {
        const Font& font = label_.font();
        widget()->setFont(toQFont(font));
        const QWidget* parent = widget()->parentWidget();
        const QPalette theme = parent ? parent->palette() : QApplication::palette();
        QColor colour = toQColor(font.colour);
        if (contrast(colour, theme.color(QPalette::Window)) < 4.5)
            colour = theme.color(font.role == ColourRole::Link ? QPalette::Link : QPalette::WindowText);
        QPalette p = widget()->palette();
        p.setColor(QPalette::Active, QPalette::WindowText, colour);
        p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
        widget()->setPalette(p);
    }

    void applyCursor()
    {
        if (label_.cursor() == Cursor::Default)
            widget()->unsetCursor();
        else
            widget()->setCursor(toQtCursor(label_.cursor()));
    }

    Label& label_;
};

} // namespace

std::unique_ptr<ControlPeer> makeLabelPeer(Label& label, QWidget* parent)
{
    return std::make_unique<LabelPeer>(label, parent);
}

} // namespace platform::qt
