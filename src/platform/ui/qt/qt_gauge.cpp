// Qt 6 Widgets backend: the gauge, a QProgressBar.
// Implemented: range (a maximum past int is scaled down), progress, the
// percentage text and whether it shows, all with the deferred updates;
// background and bar colours, the percentage drawn centred over the bar
// whatever the style, in a text colour that reads on each part;
// enabled, visible, place and size.
// Not implemented: a vertical gauge (the front has none).
#include <QApplication>
#include <QProgressBar>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/front/gauge.h"
#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {
namespace {

// The bar as the style draws it, with the percentage drawn over it here,
// centred as the design's gauge has it, in the palette's text colour over
// the rest and its highlighted text colour over the filled part: a style
// with colours of its own (a dark one) would draw it pale on the silver
// face, or beside the bar.
class GaugeBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        const bool withText = option.textVisible;
        option.textVisible = false;
        QStylePainter painter(this);
        painter.drawControl(QStyle::CE_ProgressBar, option);
        if (!withText)
            return;
        const QRect all = rect();
        const qint64 span = qint64(maximum()) - minimum();
        const int filled = span > 0 ? static_cast<int>(all.width() * (qint64(value()) - minimum()) / span) : 0;
        const QRect done(all.left(), all.top(), filled, all.height());
        const QRect rest(all.left() + filled, all.top(), all.width() - filled, all.height());
        for (const auto& [part, role] : {std::pair{done, QPalette::HighlightedText}, std::pair{rest, QPalette::Text}}) {
            painter.setClipRect(part);
            painter.setPen(palette().color(role));
            painter.drawText(all, Qt::AlignCenter, text());
        }
    }
};

class GaugePeer : public ControlPeer, public DeferredPeer {
public:
    GaugePeer(Gauge& gauge, QWidget* parent) : ControlPeer(gauge, new GaugeBar(parent)), gauge_(gauge)
    {
        bar()->setOrientation(Qt::Horizontal);
        bar()->setAlignment(Qt::AlignCenter);
        applyColours();
        flush();
    }

    // Range, value, text and its visibility, as the front has them now.
    void flush() override
    {
        if (!bar())
            return;
        // QProgressBar repaints at once when its value, its visibility of
        // text or (by a reset) its range changes, and the new text paints
        // it again with the next event round: with updates held, it is
        // painted once, in that round.
        const bool updates = bar()->updatesEnabled();
        bar()->setUpdatesEnabled(false);
        applyRange();
        const std::int64_t v = std::clamp<std::int64_t>(gauge_.progress(), 0, std::max<std::int64_t>(gauge_.maxValue(), 0));
        bar()->setValue(static_cast<int>(v >> shift_));
        bar()->setFormat(QString::number(gauge_.percent()) + QLatin1Char('%'));
        bar()->setTextVisible(gauge_.showText());
        bar()->setUpdatesEnabled(updates);
    }

protected:
    void changedOwn(Aspect aspect, int) override
    {
        switch (aspect) {
        // A scan sets these for every file of a batch, thousands of times a
        // second for small files: they are shown with the deferred updates.
        case Aspect::Progress:
        case Aspect::Maximum:
        case Aspect::ShowText:
            markDirty();
            break;
        case Aspect::Colour:
            applyColours();
            break;
        default:
            break;
        }
    }

private:
    QProgressBar* bar() const { return static_cast<QProgressBar*>(widget()); }

    // QProgressBar counts in int: a larger maximum is scaled down by a power of two.
    void applyRange()
    {
        const std::int64_t max = gauge_.maxValue();
        shift_ = 0;
        if (max <= 0) {
            bar()->setRange(0, 1); // a range of 0 to 0 would show a busy bar
        } else {
            while ((max >> shift_) > INT_MAX)
                ++shift_;
            bar()->setRange(0, static_cast<int>(max >> shift_));
        }
    }

    // The theme's text colour where it reads on the gauge's own face, else
    // black or white, whichever reads better (a dark theme's light text on
    // the silver face did not).
    static QColor readableOn(const QColor& face, const QColor& themed)
    {
        if (contrast(themed, face) >= 4.5)
            return themed;
        return contrast(Qt::black, face) >= contrast(Qt::white, face) ? QColor(Qt::black) : QColor(Qt::white);
    }

    void applyColours()
    {
        QPalette p = bar()->palette();
        const QColor back = toQColor(gauge_.backColour());
        const QColor fore = toQColor(gauge_.foreColour());
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::Base, back);
        p.setColor(QPalette::Highlight, fore);
        const QColor text = readableOn(back, QApplication::palette(bar()).color(QPalette::Text));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::HighlightedText,
                   readableOn(fore, QApplication::palette(bar()).color(QPalette::HighlightedText)));
        bar()->setPalette(p);
        bar()->setAutoFillBackground(true);
    }

    Gauge& gauge_;
    int shift_ = 0;
};

} // namespace

std::unique_ptr<ControlPeer> makeGaugePeer(Gauge& gauge, QWidget* parent)
{
    return std::make_unique<GaugePeer>(gauge, parent);
}

} // namespace platform::qt
