#pragma once
// Shared parts of the Qt backend: text and font conversion, the peers'
// common base, and the deferred updates of fast-changing widgets.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/front/control.h"

class QMenu;
class QMenuBar;
class QWindow;

namespace platform {
class Bevel;
class Button;
class Form;
class Gauge;
class GroupBox;
class Label;
class ListView;
class MainMenu;
class PopupMenu;
} // namespace platform

namespace platform::qt {

// UTF-8 to QString over the whole length, embedded zero bytes included.
QString toQt(const std::string& text);
// As toQt, with every control character shown as a space.
QString toDisplay(const std::string& text);
// As toDisplay, but CR LF, CR and LF break the line.
QString toMultiLine(const std::string& text);
// A window caption: Qt reads "[*]" as a placeholder, so it is escaped.
QString toWindowTitle(const std::string& text);
std::string fromQt(const QString& text);
// A path as the file system names it (the inverse of QFile::decodeName).
std::string pathFromQt(const QString& path);

QFont toQFont(const Font& font);
QColor toQColor(Colour colour);
// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b);
Qt::Alignment toQtAlign(Align align);
Qt::CursorShape toQtCursor(Cursor cursor);

// Makes sure a QApplication exists (a test may have made its own) and
// that the key preview filter is installed.
void ensureApplication();
// Counts the forms with widgets: the application object that this backend
// made is deleted with the last of them after the message loop has ended.
void formAttached();
void formDetached();
// The application title, for the main window's icon text.
const QString& applicationTitle();

// Peers whose widget is updated at most once per processing of events and
// at most once per 15 ms: markDirty() records the peer and starts the flush
// timer for the time the next flush is due; processMessages() flushes
// before it lets Qt paint when a flush is due (a throttled call always).
class DeferredPeer {
public:
    virtual ~DeferredPeer();
    virtual void flush() = 0;

protected:
    void markDirty();

private:
    friend void flushPending();
    bool pending_ = false;
};
void flushPending();

// The peer of a control: its widget, and the geometry it takes in its parent.
class ControlPeer : public Peer {
public:
    ControlPeer(Control& control, QWidget* widget);
    ~ControlPeer() override;

    Control& control() const { return control_; }
    QWidget* widget() const { return widget_; }
    // The place and size at bounds (a label sized to its text overrides).
    virtual QRect designedGeometry() const;
    void changed(Aspect aspect, int index) override;

protected:
    virtual void changedOwn(Aspect aspect, int index);

private:
    Control& control_;
    QPointer<QWidget> widget_;
};

ControlPeer* controlPeer(const Component& component);

// Puts a control's widget where the front says: at its bounds, or, when it
// is docked, by laying out its parent's area again.
void placeControl(ControlPeer& peer);

// The peers of the simple controls, each with its new widget in `parent`.
std::unique_ptr<ControlPeer> makeGaugePeer(Gauge& gauge, QWidget* parent);
std::unique_ptr<ControlPeer> makeLabelPeer(Label& label, QWidget* parent);
std::unique_ptr<ControlPeer> makeBevelPeer(Bevel& bevel, QWidget* parent);
std::unique_ptr<ControlPeer> makeButtonPeer(Button& button, QWidget* parent);
std::unique_ptr<ControlPeer> makeGroupBoxPeer(GroupBox& group, QWidget* parent);
// Presses a button through its widget, as a click would; false when it has none.
bool clickButton(const Button& button);

// Places the children of a container in its area: docked ones along the
// edges in creation order, then the filling ones, the rest at their bounds.
void layoutChildren(const Container& container, QRect area);

// Builds the widgets of a container's controls, recursively.
void attachChildren(Container& container, QWidget* area);

// Builds the list view's widget and peer.
QWidget* attachListView(ListView& list, QWidget* parent);
// Builds the actions of a main menu into a menu bar.
void attachMainMenu(MainMenu& menu, QMenuBar* bar);
// Builds a popup menu (once) and returns its QMenu.
QMenu* attachPopupMenu(PopupMenu& popup, QWidget* parent);

// The form of a top-level window of this backend, or null.
Form* formOfWindow(QWidget* window);
Form* formOfWindow(const QWindow* window);
// The window a dialog belongs to: the active form, else the main form.
QWidget* dialogParent();

} // namespace platform::qt
