// Qt 6 Widgets backend: bevels, painted in the palette's shadow and light.
// Implemented: a lowered box, or a lowered line along one edge; shape
// changes repaint; visible, place and size. A bevel takes no mouse input.
// Not implemented: raised bevels (the front has none).
#include <QPainter>
#include <QWidget>

#include "platform/ui/qt/qt_internal.h"
#include "platform/front/widgets.h"

namespace platform::qt {
namespace {

// A lowered box, or a lowered line: shadow first, highlight beside it.
class BevelWidget : public QWidget {
public:
    BevelWidget(const Bevel& bevel, QWidget* parent) : QWidget(parent), bevel_(bevel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        const int w = width();
        const int h = height();
        auto hline = [&](int y, const QColor& c) { p.fillRect(0, y, w, 1, c); };
        auto vline = [&](int x, const QColor& c) { p.fillRect(x, 0, 1, h, c); };
        switch (bevel_.shape()) {
        case BevelShape::TopLine:
            hline(0, shadow);
            hline(1, light);
            break;
        case BevelShape::BottomLine:
            hline(h - 2, shadow);
            hline(h - 1, light);
            break;
        case BevelShape::LeftLine:
            vline(0, shadow);
            vline(1, light);
            break;
        case BevelShape::RightLine:
            vline(w - 2, shadow);
            vline(w - 1, light);
            break;
        case BevelShape::Box:
            hline(0, shadow);
            vline(0, shadow);
            hline(h - 1, light);
            vline(w - 1, light);
            break;
        }
    }

private:
    const Bevel& bevel_;
};

class BevelPeer : public ControlPeer {
public:
    BevelPeer(Bevel& bevel, QWidget* parent) : ControlPeer(bevel, new BevelWidget(bevel, parent)) {}

protected:
    void changedOwn(Aspect aspect, int) override
    {
        if (aspect == Aspect::Repaint)
            widget()->update();
    }
};

} // namespace

std::unique_ptr<ControlPeer> makeBevelPeer(Bevel& bevel, QWidget* parent)
{
    return std::make_unique<BevelPeer>(bevel, parent);
}

} // namespace platform::qt
