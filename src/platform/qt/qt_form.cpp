// Qt 6 Widgets backend: forms and the simple controls.
// Implemented: forms as top-level windows (caption, outer place and size or
// client size, fixed dialog border with only a close button, font, colour,
// menu bar, close box through the front's close handling, moves reported
// back, Enter for the default button), docking of controls along the edges
// and into the free area, gauge (range, progress and text deferred), labels
// (accelerator marks, font, colour, sized to text, alignment, cursor, hint,
// clicks), bevels (box or one edge line), button, group box.
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <climits>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/gauge.h"
#include "platform/list_view.h"
#include "platform/menu.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_internal.h"
#include "platform/widgets.h"

namespace platform::qt {
namespace {

// ---- controls ---------------------------------------------------------

void place(ControlPeer& peer)
{
    // An undocked control takes its own designed geometry. A docked one has no place of its own:
    // its height or visibility changes what is left for its siblings, so the whole container is
    // laid out again within the parent widget.
    const Control& c = peer.control();
    if (c.dock() == Dock::None || !c.parent()) {
        if (peer.widget())
            peer.widget()->setGeometry(peer.designedGeometry());
        return;
    }
    if (QWidget* area = peer.widget() ? peer.widget()->parentWidget() : nullptr)
        layoutChildren(*c.parent(), area->rect());
}

// Progress, maximum and text visibility only mark the gauge dirty; flush() later writes them all
// together from the front's current state, so many changes between two flushes cost one update.
// Colours are applied at once.
class GaugePeer : public ControlPeer, public DeferredPeer {
public:
    GaugePeer(Gauge& gauge, QWidget* parent) : ControlPeer(gauge, new QProgressBar(parent)), gauge_(gauge)
    {
        bar()->setOrientation(Qt::Horizontal);
        bar()->setAlignment(Qt::AlignCenter);
        applyColours();
        // Fills in the first state directly, so a new gauge does not wait for a deferred round.
        flush();
    }

    // Range, value, text and its visibility, as the front has them now.
    void flush() override
    {
        // A flush may still be due when the widget is already gone.
        if (!bar())
            return;
        // QProgressBar repaints at once when its value, its visibility of
        // text or (by a reset) its range changes, and the new text paints
        // it again with the next event round: with updates held, it is
        // painted once, in that round.
        const bool updates = bar()->updatesEnabled();
        bar()->setUpdatesEnabled(false);
        // Must come before setValue(): it sets shift_, which the value needs, and QProgressBar
        // ignores a value outside its current range.
        applyRange();
        // The upper bound is raised to at least 0, because std::clamp is undefined when the high
        // limit lies below the low one.
        const std::int64_t v = std::clamp<std::int64_t>(gauge_.progress(), 0, std::max<std::int64_t>(gauge_.maxValue(), 0));
        bar()->setValue(static_cast<int>(v >> shift_));
        // The percentage is the front's own number put in as fixed text, so the scaling of the
        // bar's value cannot alter it.
        bar()->setFormat(QString::number(gauge_.percent()) + QLatin1Char('%'));
        bar()->setTextVisible(gauge_.showText());
        // Puts back the state found on entry rather than true, so a hold set elsewhere stays in
        // force.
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
        // Starts from 0 each time, as the new maximum may be smaller than the one before.
        shift_ = 0;
        if (max <= 0) {
            bar()->setRange(0, 1); // a range of 0 to 0 would show a busy bar
        } else {
            // Example: a maximum of 5,000,000,000 is still too large halved (2,500,000,000) and
            // fits at shift 2 as 1,250,000,000. A progress of 2,500,000,000 then becomes
            // 625,000,000, still half of the bar.
            while ((max >> shift_) > INT_MAX)
                ++shift_;
            bar()->setRange(0, static_cast<int>(max >> shift_));
        }
    }

    void applyColours()
    {
        QPalette p = bar()->palette();
        p.setColor(QPalette::Window, toQColor(gauge_.backColour()));
        p.setColor(QPalette::Base, toQColor(gauge_.backColour()));
        p.setColor(QPalette::Highlight, toQColor(gauge_.foreColour()));
        bar()->setPalette(p);
        // A child widget does not paint its Window colour unless this is on; the parent's
        // background would show instead.
        bar()->setAutoFillBackground(true);
    }

    Gauge& gauge_;
    // Right shift shared by maximum and progress: set by applyRange(), used by flush(). Both must
    // use the same one or the bar shows a wrong share.
    int shift_ = 0;
};

class LabelWidget : public QLabel {
public:
    using QLabel::QLabel;
    // Set by LabelPeer and cleared in its destructor; null means clicks go nowhere.
    Label* label = nullptr;

protected:
    // QLabel has no click signal, so a click is made here from the release. Qt sends the release
    // to the widget that was pressed, so the rect() test lets the user cancel by dragging off the
    // label before letting go.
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
    // A mark is skipped and the character after it copied without being looked at, which turns
    // "&&" into "&". Example: "Cut && &Paste" gives "Cut & Paste". A single "&" at the very end
    // has nothing to mark and is kept.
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
        // The font goes before the text: for an auto-sized label applyText() also places the
        // widget, and its size hint depends on the font.
        applyFont();
        applyText();
        widgetLabel()->setToolTip(toQt(label.hint()));
        applyCursor();
    }
    // Runs before the base destructor deletes the widget, so no mouse event in between can reach
    // the front's label.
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
        // An auto-sized label keeps only the designed position; its size comes from the widget's
        // current text and font. Otherwise the designed size holds, except that a height of 13
        // with a font 16 high becomes 16.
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
            applyText();
            break;
        case Aspect::Font:
            applyFont();
            // The text is the same, but an auto-sized label needs a new size for the new font, and
            // applyText() does the placing.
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
        // With accelerators off, each "&" is ordinary text and stays.
        widgetLabel()->setText(label_.showAccelChar() ? withoutAccelMarks(text) : text);
        widgetLabel()->setAlignment(toQtAlign(label_.align()) |
                                    (label_.verticallyCentred() ? Qt::AlignVCenter : Qt::AlignTop));
        // Only after the text is set, since place() asks the widget for its size hint.
        if (label_.autoSize())
            place(*this);
    }

    void applyFont()
    {
        widget()->setFont(toQFont(label_.font()));
        // Only the active and inactive groups get the front's colour; the disabled group is left
        // alone, so a disabled label can still look greyed.
        QPalette p = widget()->palette();
        p.setColor(QPalette::Active, QPalette::WindowText, toQColor(label_.font().colour));
        p.setColor(QPalette::Inactive, QPalette::WindowText, toQColor(label_.font().colour));
        widget()->setPalette(p);
    }

    void applyCursor()
    {
        // Unsetting lets the label follow its parent's cursor, where setting an arrow would
        // override it.
        if (label_.cursor() == Cursor::Default)
            widget()->unsetCursor();
        else
            widget()->setCursor(toQtCursor(label_.cursor()));
    }

    Label& label_;
};

// A lowered box, or a lowered line: shadow first, highlight beside it.
class BevelWidget : public QWidget {
public:
    BevelWidget(const Bevel& bevel, QWidget* parent) : QWidget(parent), bevel_(bevel)
    {
        // A bevel is decoration only: mouse events go to whatever lies beneath it.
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
        // Edge lines are two pixels thick, shadow then highlight. With a height of 10, BottomLine
        // paints rows 8 and 9.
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
            // The highlight is drawn last, so the top right and bottom left corner pixels, which
            // both colours cover, end up light.
            hline(0, shadow);
            vline(0, shadow);
            hline(h - 1, light);
            vline(w - 1, light);
            break;
        }
    }

private:
    // Read at each paint, not copied, so a change of shape needs no more than a repaint. The bevel
    // must therefore outlive this widget.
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

class ButtonPeer : public ControlPeer {
public:
    ButtonPeer(Button& button, QWidget* parent) : ControlPeer(button, new QPushButton(parent)), button_(button)
    {
        auto* b = static_cast<QPushButton*>(widget());
        b->setText(toQt(button.caption()));
        b->setDefault(button.isDefault());
        // The connection has no receiver object that would end it, and the lambda uses this peer;
        // so it is kept in clicked_ and cut in the destructor before the base deletes the button.
        clicked_ = QObject::connect(b, &QPushButton::clicked, [this] { button_.userClick(); });
    }
    ~ButtonPeer() override { QObject::disconnect(clicked_); }

    // Goes through QPushButton so that Enter in a form takes the same path as a mouse click:
    // clicked is emitted, userClick() follows, and a disabled button does nothing.
    void click()
    {
        if (widget())
            static_cast<QPushButton*>(widget())->click();
    }

protected:
    void changedOwn(Aspect aspect, int) override
    {
        if (aspect == Aspect::Caption)
            static_cast<QPushButton*>(widget())->setText(toQt(button_.caption()));
    }

private:
    Button& button_;
    QMetaObject::Connection clicked_;
};

// Lays its children out again at each resize for as long as it is tied to the front's group. The
// link is a pointer, not a reference, so that detach() can cut it while the widget still exists.
class GroupBoxWidget : public QGroupBox {
public:
    GroupBoxWidget(const GroupBox& group, QWidget* parent) : QGroupBox(parent), group_(&group) {}
    void detach() { group_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QGroupBox::resizeEvent(e);
        if (group_)
            layoutChildren(*group_, rect());
    }

private:
    const GroupBox* group_;
};

class GroupBoxPeer : public ControlPeer {
public:
    GroupBoxPeer(GroupBox& group, QWidget* parent) : ControlPeer(group, new GroupBoxWidget(group, parent)), group_(group)
    {
        static_cast<QGroupBox*>(widget())->setTitle(toQt(group.caption()));
    }
    ~GroupBoxPeer() override
    {
        if (widget())
            static_cast<GroupBoxWidget*>(widget())->detach();
    }

protected:
    void changedOwn(Aspect aspect, int) override
    {
        if (aspect == Aspect::Caption)
            static_cast<QGroupBox*>(widget())->setTitle(toQt(group_.caption()));
    }

private:
    GroupBox& group_;
};

// ---- forms ------------------------------------------------------------

class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    // Null until FormPeer::build() has given the children their peers, and null again before the
    // window is deleted; resizes outside that span lay out nothing.
    const Form* form = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (form)
            layoutChildren(*form, rect());
    }
};

class FormPeer;

// Passes window events on to the peer. Its handlers are defined after FormPeer because they call
// its methods, and each one checks peer_, which is null once the peer has detached.
class FormWindow : public QWidget {
public:
    explicit FormWindow(FormPeer& peer) : peer_(&peer) {}
    void detach() { peer_ = nullptr; }
    FormPeer* peer() const { return peer_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    FormPeer* peer_;
};

// Searches depth first in child order and takes the first match, so a button inside an earlier
// container wins over a later sibling. Default buttons that are disabled or hidden are passed
// over. Returns null if none is found.
Button* findDefaultButton(const Container& c)
{
    for (Control* child : c.children()) {
        if (auto* b = dynamic_cast<Button*>(child); b && b->isDefault() && b->enabled() && b->visible())
            return b;
        if (auto* inner = dynamic_cast<Container*>(child))
            if (Button* b = findDefaultButton(*inner))
                return b;
    }
    return nullptr;
}

// Ties a front form to its window in both directions. changed() carries the front's changes to the
// window; geometryChanged() carries moves and resizes back. Each direction would set off the
// other, so applying_ silences reports while this peer places the window, and reporting_ stops a
// report from being applied to the window again. The constructor makes only the empty window;
// build() must follow to fill and size it.
class FormPeer : public Peer {
public:
    explicit FormPeer(Form& form) : form_(form), window_(new FormWindow(*this))
    {
        formAttached();
        // CustomizeWindowHint switches off the default title bar parts, so only the title and
        // close button named here are asked for.
        if (form.borderStyle() == BorderStyle::FixedDialog)
            window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        window_->setFont(toQFont(form.font()));
        // A form in the standard face colour keeps the palette of the desktop's style.
        if (form.colour() != colours::ButtonFace) {
            QPalette p = window_->palette();
            p.setColor(QPalette::Window, toQColor(form.colour()));
            window_->setPalette(p);
        }
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (form.menu()) {
            bar_ = new QMenuBar(window_);
            bar_->setNativeMenuBar(false); // the menu belongs in the window
            layout->setMenuBar(bar_);
        }
        client_ = new ClientArea(window_);
        layout->addWidget(client_);
        window_->setWindowTitle(toWindowTitle(form.caption()));
        if (form.isMainForm())
            window_->setWindowIconText(applicationTitle());
    }

    ~FormPeer() override
    {
        // The links to the front are cut before the delete, because deleting a window can still
        // send events. The client area and menu bar are the window's children and go with it.
        if (window_) {
            window_->detach();
            client_->form = nullptr;
            delete window_.data();
        }
        formDetached();
    }

    void build()
    {
        // Children get their peers first, and only then does the client area learn of its form, so
        // no layout runs over a half-built set. applyBounds() comes last; the resize that follows
        // from it lays the children out.
        attachChildren(form_, client_);
        if (bar_)
            attachMainMenu(*form_.menu(), bar_);
        client_->form = &form_;
        applyBounds();
    }

    Form& form() const { return form_; }
    QWidget* window() const { return window_; }
    QMenuBar* bar() const { return bar_; }

    void changed(Aspect aspect, int) override
    {
        if (!window_)
            return;
        switch (aspect) {
        case Aspect::Caption:
            window_->setWindowTitle(toWindowTitle(form_.caption()));
            break;
        case Aspect::Bounds:
            if (!reporting_)
                applyBounds();
            break;
        case Aspect::Visible:
            if (form_.visible()) {
                flushPending();
                // Shown again: at the outer place it had, not shifted by its frame.
                if (shownBefore_)
                    applyBounds();
                // The front centred the client size; the frame is added
                // once the window manager has given it.
                else if (form_.clientWidth() > 0 && form_.placement() != Placement::AsDesigned)
                    centreWithFrame_ = true;
                // The flags have to be right before show(), which sends a show event and so runs
                // geometryChanged() before it returns.
                shownBefore_ = true;
                window_->show();
                if (form_.isMainForm())
                    window_->setWindowIconText(applicationTitle());
            } else {
                window_->hide();
            }
            break;
        case Aspect::Enabled:
            window_->setEnabled(form_.enabled());
            break;
        case Aspect::Focus:
            window_->raise();
            window_->activateWindow();
            break;
        default:
            break;
        }
    }

    // The window moved or changed size: tell the front, unless this backend
    // is placing it. Once the window manager has given the window its frame,
    // the designed outer size is applied again with that frame taken off.
    void geometryChanged()
    {
        if (applying_ || !window_->isVisible())
            return;
        // The margins are zero until the window manager has added its frame, so this block runs
        // once, at the first event that finds one.
        if (!frameSettled_ && !frameMargins().isNull()) {
            frameSettled_ = true;
            // Only for forms designed by outer size, and only if the window still has the size
            // last applied; a size changed meanwhile is kept and reported instead.
            if (form_.clientWidth() <= 0 && window_->size() == appliedSize_) {
                applyBounds();
                return;
            }
            if (centreWithFrame_) {
                // Centred by its outer size, as a window is: the frame's
                // half is taken off the place worked out for the client.
                centreWithFrame_ = false;
                // Example: margins of 8 left, 8 right, 31 top and 8 bottom move the form 8 pixels
                // left and 19 up (39 / 2, rounded down). reporting_ is still false here, so the
                // new bounds are applied to the window.
                const QMargins m = frameMargins();
                Rect b = form_.bounds();
                b.left -= (m.left() + m.right()) / 2;
                b.top -= (m.top() + m.bottom()) / 2;
                form_.setBounds(b);
                return;
            }
        }
        // The front's bounds are outer ones, frame included, which also matches move(), whose
        // position is that of the frame's corner.
        const QRect f = window_->frameGeometry();
        reporting_ = true;
        form_.userMoved(Rect{f.x(), f.y(), f.width(), f.height()});
        reporting_ = false;
    }

    void pressDefaultButton()
    {
        // Looked up at each key press, so the buttons' current enabled and visible states count.
        if (Button* b = findDefaultButton(form_))
            if (auto* p = dynamic_cast<ButtonPeer*>(b->peer()))
                p->click();
    }

private:
    QMargins frameMargins() const
    {
        // There is no window handle before the native window exists; the margins then count as
        // zero.
        const QWindow* h = window_->windowHandle();
        return h ? h->frameMargins() : QMargins();
    }

    void applyBounds()
    {
        // resize() and move() on a visible window can send their events before they return; the
        // flag keeps geometryChanged() from reporting them as the user's.
        applying_ = true;
        const Rect& b = form_.bounds();
        const QMargins m = frameMargins();
        // Taken from the size hint, since the bar may not have been laid out yet.
        const int menuHeight = bar_ ? bar_->sizeHint().height() : 0;
        // A client size, if given, wins and only gains the menu's height: 200 with a menu of 22
        // gives 222. Otherwise the frame is taken off the outer size: a width of 400 with side
        // margins of 8 each gives 384. Before the frame is known, 400 is used as it is, and
        // geometryChanged() corrects it later.
        const int w = form_.clientWidth() > 0 ? form_.clientWidth() : b.width - m.left() - m.right();
        const int h = form_.clientHeight() > 0 ? form_.clientHeight() + menuHeight : b.height - m.top() - m.bottom();
        if (form_.borderStyle() == BorderStyle::FixedDialog)
            window_->setFixedSize(std::max(w, 1), std::max(h, 1));
        else
            window_->resize(std::max(w, 1), std::max(h, 1));
        window_->move(b.left, b.top);
        // Read back from the window, as its limits may have altered the size asked for;
        // geometryChanged() compares against it.
        appliedSize_ = window_->size();
        applying_ = false;
    }

    Form& form_;
    QPointer<FormWindow> window_;
    ClientArea* client_ = nullptr;
    QMenuBar* bar_ = nullptr;
    bool applying_ = false;
    bool reporting_ = false;
    // Never cleared once set: the correction for the frame is made a single time.
    bool frameSettled_ = false;
    bool shownBefore_ = false;
    bool centreWithFrame_ = false;
    QSize appliedSize_;
};

void FormWindow::closeEvent(QCloseEvent* e)
{
    // The front decides: its close handling hides the form or keeps it.
    e->ignore();
    if (peer_)
        peer_->form().userClose();
}

void FormWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (peer_)
        peer_->geometryChanged();
}

void FormWindow::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (peer_)
        peer_->geometryChanged();
}

void FormWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (peer_)
        peer_->geometryChanged();
}

void FormWindow::keyPressEvent(QKeyEvent* e)
{
    // Keys the focused control left unhandled: Enter presses the default button.
    if (peer_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Enter ends here even if the form has no usable default button.
        peer_->pressDefaultButton();
        return;
    }
    QWidget::keyPressEvent(e);
}

void FormWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Sent both on gaining and on losing activation; isActiveWindow() tells which.
    if (peer_ && e->type() == QEvent::ActivationChange)
        peer_->form().userActivated(isActiveWindow());
}

// Null both for a component without a peer and for one whose peer is a control's.
FormPeer* formPeer(const Component& c)
{
    return dynamic_cast<FormPeer*>(c.peer());
}

} // namespace

// ---- shared control base ----------------------------------------------

ControlPeer::ControlPeer(Control& control, QWidget* widget) : control_(control), widget_(widget)
{
    widget->setEnabled(control.enabled());
    // A child that was not hidden explicitly appears together with its parent, so only the hidden
    // case needs a call. Geometry is left to the layout, as designedGeometry() is virtual and the
    // derived peer does not exist yet.
    if (!control.visible())
        widget->hide();
}

ControlPeer::~ControlPeer()
{
    delete widget_.data();
}

QRect ControlPeer::designedGeometry() const
{
    const Rect& b = control_.bounds();
    return QRect(b.left, b.top, b.width, b.height);
}

void ControlPeer::changed(Aspect aspect, int index)
{
    // Tested here once, so the changedOwn() overrides can use the widget without asking.
    if (!widget_)
        return;
    switch (aspect) {
    case Aspect::Bounds:
        place(*this);
        break;
    case Aspect::Enabled:
        widget_->setEnabled(control_.enabled());
        break;
    case Aspect::Visible:
        widget_->setVisible(control_.visible());
        // Showing or hiding a docked control takes or frees space, so its siblings have to move as
        // well.
        if (control_.dock() != Dock::None)
            place(*this);
        break;
    default:
        changedOwn(aspect, index);
        break;
    }
}

void ControlPeer::changedOwn(Aspect, int) {}

ControlPeer* controlPeer(const Component& component)
{
    return dynamic_cast<ControlPeer*>(component.peer());
}

void layoutChildren(const Container& container, QRect area)
{
    // Top edge, then bottom edge, then the rest fills what they leave.
    QRect free = area;
    // Example for an area of 300 by 200: a top bar of 30 leaves rows 30 to 199, a bottom bar of 20
    // goes to row 180, and a Fill child gets 300 by 150 from row 30. Within a pass, earlier
    // children sit nearer the edge. Hidden bars take no space.
    for (const Dock pass : {Dock::Top, Dock::Bottom}) {
        for (Control* child : container.children()) {
            ControlPeer* p = controlPeer(*child);
            if (!p || !p->widget() || child->dock() != pass || !child->visible())
                continue;
            // A bar gets at most the height still free; once that is used up, further bars get 0,
            // never a negative height.
            const int h = std::min(child->bounds().height, std::max(free.height(), 0));
            if (pass == Dock::Top) {
                p->widget()->setGeometry(free.left(), free.top(), free.width(), h);
                free.setTop(free.top() + h);
            } else {
                // QRect::bottom() is the last row inside the rectangle, one less than top plus
                // height, hence the + 1.
                p->widget()->setGeometry(free.left(), free.bottom() + 1 - h, free.width(), h);
                free.setBottom(free.bottom() - h);
            }
        }
    }
    // Several Fill children would all get the same rectangle. Undocked ones are set back to their
    // designed place, which does not depend on the area.
    for (Control* child : container.children()) {
        ControlPeer* p = controlPeer(*child);
        if (!p || !p->widget())
            continue;
        if (child->dock() == Dock::Fill)
            p->widget()->setGeometry(free.left(), free.top(), std::max(free.width(), 0), std::max(free.height(), 0));
        else if (child->dock() == Dock::None)
            p->widget()->setGeometry(p->designedGeometry());
    }
}

void attachChildren(Container& container, QWidget* area)
{
    for (Control* child : container.children()) {
        // Children already attached are skipped, so a second call adds only the new ones.
        if (child->peer())
            continue;
        if (auto* list = dynamic_cast<ListView*>(child)) {
            attachListView(*list, area);
        } else if (auto* gauge = dynamic_cast<Gauge*>(child)) {
            child->attachPeer(std::make_unique<GaugePeer>(*gauge, area));
        } else if (auto* label = dynamic_cast<Label*>(child)) {
            child->attachPeer(std::make_unique<LabelPeer>(*label, area));
        } else if (auto* bevel = dynamic_cast<Bevel*>(child)) {
            child->attachPeer(std::make_unique<BevelPeer>(*bevel, area));
        } else if (auto* button = dynamic_cast<Button*>(child)) {
            child->attachPeer(std::make_unique<ButtonPeer>(*button, area));
        } else if (auto* group = dynamic_cast<GroupBox*>(child)) {
            auto peer = std::make_unique<GroupBoxPeer>(*group, area);
            // Fetched before the peer is moved into the group. The group's own children are then
            // attached to this widget and laid out at once, without waiting for a resize.
            QWidget* inner = peer->widget();
            child->attachPeer(std::move(peer));
            attachChildren(*group, inner);
            layoutChildren(*group, inner->rect());
        }
    }
}

Form* formOfWindow(QWidget* window)
{
    auto* w = dynamic_cast<FormWindow*>(window);
    // Null for windows that are not forms, such as message boxes, and for a form window already
    // detached from its peer.
    return w && w->peer() ? &w->peer()->form() : nullptr;
}

QWidget* dialogParent()
{
    // The active window is used only if it is a form; failing that, the main form if it is
    // visible. With null the dialog has no parent.
    QWidget* active = QApplication::activeWindow();
    if (active && formOfWindow(active))
        return active;
    if (Form* main = mainForm())
        if (FormPeer* p = formPeer(*main); p && p->window() && p->window()->isVisible())
            return p->window();
    return nullptr;
}

QWidget* widget(const Component& component)
{
    if (FormPeer* p = formPeer(component))
        return p->window();
    if (ControlPeer* p = controlPeer(component))
        return p->widget();
    return nullptr;
}

QMenuBar* menuBar(const Form& form)
{
    FormPeer* p = formPeer(form);
    return p ? p->bar() : nullptr;
}

} // namespace platform::qt

namespace platform::backend {

void attachForm(Form& form)
{
    qt::ensureApplication();
    // A form is attached once; further calls change nothing.
    if (form.peer())
        return;
    auto peer = std::make_unique<qt::FormPeer>(form);
    // The plain pointer is kept because ownership passes to the form before build() runs, so the
    // form already has its peer while its children are being attached.
    qt::FormPeer* p = peer.get();
    form.attachPeer(std::move(peer));
    p->build();
}

} // namespace platform::backend
