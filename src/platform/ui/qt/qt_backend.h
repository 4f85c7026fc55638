#pragma once
// The Qt backend's widgets behind the front's components, for window tests
// and benchmarks that drive real widgets. Null until the form is attached
// (its first show). Application code never includes this.
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform {
class Component;
class Form;
class MenuItem;
class PopupMenu;
} // namespace platform

namespace platform::qt {

// The top-level window of a form, or a control's widget (a list view's
// QTreeView, a gauge's QProgressBar, a label's QLabel, ...).
QWidget* widget(const Component& component);
QMenuBar* menuBar(const Form& form);
QAction* action(const MenuItem& item);
QMenu* menu(const PopupMenu& popup);

} // namespace platform::qt
