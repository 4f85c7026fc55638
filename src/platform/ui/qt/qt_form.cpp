// Qt 6 Widgets backend: forms as top-level windows.
// Implemented: caption, outer place and size or client size (the window
// manager's frame taken into account once known, centred by the outer
// size), fixed dialog border with only a close button or a sizeable one,
// font, colour, menu bar, visibility, enabled, focus (raise and activate),
// close box through the front's close handling, moves reported back, Enter
// for the default button, activation reported back; every window but the
// main one belongs to the main window. Each of these follows a change made
// after the window was first shown. Keys that close the window as its close
// box does, and the control that has the focus when it shows.
// Not implemented: close keys set after the first show; a menu bar given after the first show; a form's placement
// changed after it (it is used only at the first show).
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "platform/front/backend.h"
#include "platform/front/form.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/front/widgets.h"

namespace platform::qt {
namespace {

class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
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

class FormWindow : public QWidget {
public:
    FormWindow(FormPeer& peer, QWidget* owner) : QWidget(owner, Qt::Window), peer_(&peer) {}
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

QWidget* windowOf(const Form& form);

// Every other form's window belongs to the main form's: the window manager
// keeps it above the main window while it shows, as a tool window is kept,
// and it goes when the main window goes.
QWidget* ownerWindow(const Form& form)
{
    if (form.isMainForm())
        return nullptr;
    const Form* main = mainForm();
    return main && main != &form ? windowOf(*main) : nullptr;
}

class FormPeer : public Peer {
public:
    explicit FormPeer(Form& form) : form_(form), window_(new FormWindow(*this, ownerWindow(form)))
    {
        formAttached();
        applyBorder();
        window_->setFont(toQFont(form.font()));
        applyColour();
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
        if (window_) {
            window_->detach();
            client_->form = nullptr;
            delete window_.data();
        }
        formDetached();
    }

    void build()
    {
        attachChildren(form_, client_);
        if (bar_)
            attachMainMenu(*form_.menu(), bar_);
        client_->form = &form_;
        applyBounds();
        // Wherever the focus is in the window; the front closes it as the
        // close box does.
        for (const std::string& keys : form_.closeKeys()) {
            auto* shortcut = new QShortcut(QKeySequence(toQt(keys), QKeySequence::PortableText), window_);
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated, window_, [this] { form_.userClose(); });
        }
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
                const bool first = !shownBefore_;
                shownBefore_ = true;
                window_->show();
                if (first && form_.activeControl())
                    if (QWidget* focus = widget(*form_.activeControl()))
                        focus->setFocus(Qt::ActiveWindowFocusReason);
                if (form_.isMainForm())
                    window_->setWindowIconText(applicationTitle());
            } else {
                window_->hide();
            }
            break;
        case Aspect::Enabled:
            window_->setEnabled(form_.enabled());
            break;
        case Aspect::Font:
            window_->setFont(toQFont(form_.font()));
            break;
        case Aspect::Colour:
            applyColour();
            break;
        case Aspect::Appearance:
            applyBorder();
            applyBounds();
            if (form_.visible())
                window_->show(); // new window flags hide a window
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
        if (!frameSettled_ && !frameMargins().isNull()) {
            frameSettled_ = true;
            if (form_.clientWidth() <= 0 && window_->size() == appliedSize_) {
                applyBounds();
                return;
            }
            if (centreWithFrame_) {
                // Centred by its outer size, as a window is: the frame's
                // half is taken off the place worked out for the client.
                centreWithFrame_ = false;
                const QMargins m = frameMargins();
                Rect b = form_.bounds();
                b.left -= (m.left() + m.right()) / 2;
                b.top -= (m.top() + m.bottom()) / 2;
                form_.setBounds(b);
                return;
            }
        }
        const QRect f = window_->frameGeometry();
        reporting_ = true;
        form_.userMoved(Rect{f.x(), f.y(), f.width(), f.height()});
        reporting_ = false;
    }

    void pressDefaultButton()
    {
        if (Button* b = findDefaultButton(form_))
            clickButton(*b);
    }

private:
    void applyBorder()
    {
        if (form_.borderStyle() == BorderStyle::FixedDialog) {
            window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        } else {
            window_->setWindowFlags(Qt::Window);
            window_->setMinimumSize(0, 0);
            window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }

    // The theme's window colour, unless the form has one of its own.
    void applyColour()
    {
        if (form_.colour() == colours::ButtonFace) {
            window_->setPalette(QPalette()); // the theme's, as it changes
            return;
        }
        QPalette p = window_->palette();
        p.setColor(QPalette::Window, toQColor(form_.colour()));
        window_->setPalette(p);
    }

    QMargins frameMargins() const
    {
        const QWindow* h = window_->windowHandle();
        return h ? h->frameMargins() : QMargins();
    }

    void applyBounds()
    {
        applying_ = true;
        const Rect& b = form_.bounds();
        const QMargins m = frameMargins();
        const int menuHeight = bar_ ? bar_->sizeHint().height() : 0;
        const int w = form_.clientWidth() > 0 ? form_.clientWidth() : b.width - m.left() - m.right();
        const int h = form_.clientHeight() > 0 ? form_.clientHeight() + menuHeight : b.height - m.top() - m.bottom();
        if (form_.borderStyle() == BorderStyle::FixedDialog)
            window_->setFixedSize(std::max(w, 1), std::max(h, 1));
        else
            window_->resize(std::max(w, 1), std::max(h, 1));
        window_->move(b.left, b.top);
        appliedSize_ = window_->size();
        applying_ = false;
    }

    Form& form_;
    QPointer<FormWindow> window_;
    ClientArea* client_ = nullptr;
    QMenuBar* bar_ = nullptr;
    bool applying_ = false;
    bool reporting_ = false;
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
        peer_->pressDefaultButton();
        return;
    }
    QWidget::keyPressEvent(e);
}

void FormWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (peer_ && e->type() == QEvent::ActivationChange)
        peer_->form().userActivated(isActiveWindow());
}

FormPeer* formPeer(const Component& c)
{
    return dynamic_cast<FormPeer*>(c.peer());
}

QWidget* windowOf(const Form& form)
{
    FormPeer* p = formPeer(form);
    return p ? p->window() : nullptr;
}

} // namespace

Form* formOfWindow(QWidget* window)
{
    auto* w = dynamic_cast<FormWindow*>(window);
    return w && w->peer() ? &w->peer()->form() : nullptr;
}

Form* formOfWindow(const QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return formOfWindow(w);
    return nullptr;
}

QWidget* dialogParent()
{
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
    if (form.peer())
        return;
    auto peer = std::make_unique<qt::FormPeer>(form);
    qt::FormPeer* p = peer.get();
    form.attachPeer(std::move(peer));
    p->build();
}

} // namespace platform::backend
