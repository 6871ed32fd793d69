/*
 * Exposes a form's controls to Qt's accessibility layer. A factory, installed once, gives Qt a
 * ClientAccessible for each registered client widget and a window-role QAccessibleWidget for each
 * registered top-level window. A client's children are its Qt widgets followed by its non-windowed
 * controls. Those controls have no QObject, so Of makes a GraphicControlAccessible for each one
 * when it is first asked for, and the registry keeps it until the control's destroy notification
 * deletes it. The two change notifications post an event only for a control whose accessible
 * object already exists.
 */
#include "accessible.h"
#include "accessible_p.h"

#include "control.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Client widgets and the parents whose controls they hold.
std::unordered_map<const QObject*, TControlParent*>& Clients() {
  // Keys are bare addresses, never dereferenced here; the destroyed connection made in
  // RegisterAccessibleClient removes a widget's entry.
  static std::unordered_map<const QObject*, TControlParent*> clients;
  return clients;
}

// Top-level windows shown as frames.
std::unordered_set<const QObject*>& Windows() {
  static std::unordered_set<const QObject*> windows;
  return windows;
}

// Accessible objects of graphic controls, made when first asked for, kept until the control goes.
std::unordered_map<const TControl*, QAccessible::Id>& Registry() {
  // Holds Qt's id rather than a pointer, so each use fetches the interface back from Qt's cache
  // through QAccessible::accessibleInterface.
  static std::unordered_map<const TControl*, QAccessible::Id> registry;
  return registry;
}

// Describes a control that has no widget of its own. Everything it says comes from the control's
// accessible virtuals and from the client widget of the control's parent.
class GraphicControlAccessible : public QAccessibleInterface,
                                 public QAccessibleActionInterface,
                                 public QAccessibleTextInterface {
 public:
  explicit GraphicControlAccessible(TControl* control) : control_(control) {}

  // Valid only while the control has a parent whose client widget exists; every geometry and
  // window answer below falls back to empty on the same test.
  bool isValid() const override { return Client() != nullptr; }
  // A null object is what ClientAccessible::indexOfChild uses to tell a graphic child from a
  // widget child.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return Client() != nullptr ? Client()->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return Client() != nullptr ? QAccessible::queryAccessibleInterface(Client()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return control_->AccessibleName();
    if (t == QAccessible::Description) return control_->AccessibleDescription();
    return QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (Client() == nullptr) return QRect();
    const QRect bounds = control_->BoundsRect();
    // BoundsRect is treated as client-local: its corner is mapped to the screen and its size is
    // kept. For example, bounds (10,20, 80x24) on a client at screen (300,200) gives (310,220,
    // 80x24).
    return QRect(Client()->mapToGlobal(bounds.topLeft()), bounds.size());
  }

  QAccessible::Role role() const override { return QtAccessibleRole(control_->AccessibleRole()); }

  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = Client() == nullptr || !Client()->isVisible();
    s.disabled = !control_->Enabled();
    // Checked is reported only for a checkable control.
    if (control_->AccessibleCheckable()) {
      s.checkable = true;
      s.checked = control_->AccessibleChecked();
    }
    s.pressed = control_->AccessiblePressed();
    return s;
  }

  // Only pressable controls offer the press action, and only static text offers the text
  // interface; every other request gets null.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface && control_->AccessiblePressable())
      return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TextInterface &&
        control_->AccessibleRole() == TAccessibleRole::StaticText)
      return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Any action name other than press is ignored, as is a press on a disabled control. The click
    // runs through SafeCall, so an exception from the control's handler goes to the error sink and
    // not back into Qt.
    if (name != pressAction() || !control_->AccessiblePressable() || !control_->Enabled()) return;
    TControl* control = control_;
    SafeCall([control] { control->Click(); });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // A text control's name, read as text: no selection, no cursor, nothing to edit.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // Slices the accessible name, so an end of -1 means the end of the text; for example, name
  // "Save" with (1,-1) gives "ave".
  QString text(int start, int end) const override {
    return AccessibleSlice(control_->AccessibleName(), start, end);
  }
  int characterCount() const override {
    return static_cast<int>(control_->AccessibleName().size());
  }
  QRect characterRect(int offset) const override {
    // The control gives a character's rectangle relative to its own bounds, and a null one when
    // there is no such character. The rectangle is shifted by the bounds' corner into client
    // coordinates, then mapped to the screen.
    const QRect r = control_->AccessibleCharacterRect(offset);
    if (r.isNull() || Client() == nullptr) return QRect();
    return QRect(Client()->mapToGlobal(control_->BoundsRect().topLeft() + r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    if (Client() == nullptr) return -1;
    // The inverse of characterRect: screen point to client coordinates, then to control-local
    // coordinates by subtracting the bounds' corner.
    return control_->AccessibleOffsetAt(Client()->mapFromGlobal(point) -
                                        control_->BoundsRect().topLeft());
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

 private:
  // Read again on every call, so a change of parent or the loss of the client widget shows at
  // once.
  QWidget* Client() const {
    return control_->Parent() != nullptr ? control_->Parent()->ClientWidget() : nullptr;
  }

  // Not owned; the destroy subscription made in Of deletes this interface when the control goes.
  TControl* control_;
};

// The accessible object a graphic control has been given; none when nobody has asked for it.
QAccessibleInterface* Existing(const TControl* control) {
  // Unlike Of, this never creates an object, so a notification for a control no reader has asked
  // about stops here.
  const auto it = Registry().find(control);
  return it == Registry().end() ? nullptr : QAccessible::accessibleInterface(it->second);
}

// Gives each control at most one accessible object. The first request makes and registers it, and
// later requests get the same id back from the registry.
QAccessibleInterface* Of(TControl* control) {
  auto& registry = Registry();
  const auto it = registry.find(control);
  if (it != registry.end()) return QAccessible::accessibleInterface(it->second);
  auto* iface = new GraphicControlAccessible(control);
  registry[control] = QAccessible::registerAccessibleInterface(iface);  // Qt's cache owns it
  // The accessible object goes with the control.
  // The control is no TControl any more when it is told: only its address is used.
  const TControl* key = control;
  // Looks the entry up again and does nothing if it is already gone. The entry is erased before
  // the interface is deleted, so the registry never holds an id that no longer resolves.
  control->SubscribeDestroy([key](TComponent*) {
    auto& r = Registry();
    const auto found = r.find(key);
    if (found == r.end()) return;
    const QAccessible::Id id = found->second;
    r.erase(found);
    QAccessible::deleteAccessibleInterface(id);
  });
  return iface;
}

// The client area: its widgets as Qt lists them, then the graphic controls topmost first. That is
// the order of the parent's own hit test; a screen reader that looks for what lies under the
// pointer takes the first child holding the point, and so finds a button, not the frame beneath.
class ClientAccessible : public QAccessibleWidget {
 public:
  ClientAccessible(QWidget* client, TControlParent* parent)
      : QAccessibleWidget(client, QAccessible::Client), parent_(parent) {}

  int childCount() const override {
    // For example, two widgets and three graphic controls give five children: 0 and 1 are widgets,
    // and 2 to 4 are graphic controls, topmost first.
    return QAccessibleWidget::childCount() + static_cast<int>(Graphics().size());
  }

  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    // Graphics is rebuilt on each call, so the indices follow the current control list; an index
    // past its end gives null.
    const std::vector<TControl*> graphics = Graphics();
    if (index - widgets >= static_cast<int>(graphics.size())) return nullptr;
    return Of(graphics[index - widgets]);
  }

  int indexOfChild(const QAccessibleInterface* iface) const override {
    if (iface == nullptr) return -1;
    // A child with a QObject is a widget and is left to the base class.
    if (iface->object() != nullptr) return QAccessibleWidget::indexOfChild(iface);
    const std::vector<TControl*> graphics = Graphics();
    // A linear search over the graphic controls, matching each registered id's interface by
    // identity. An interface made for a control that is no longer in this parent gives -1.
    for (std::size_t i = 0; i < graphics.size(); ++i) {
      const auto it = Registry().find(graphics[i]);
      if (it != Registry().end() && QAccessible::accessibleInterface(it->second) == iface)
        return QAccessibleWidget::childCount() + static_cast<int>(i);
    }
    return -1;
  }

  // The parent's own hit test, so that a frame does not hide the fields and buttons inside it.
  QAccessibleInterface* childAt(int x, int y) const override {
    // Qt passes screen coordinates; they are mapped into the client widget before the parent's own
    // hit test.
    TControl* control = parent_->ControlAtPos(widget()->mapFromGlobal(QPoint(x, y)));
    if (control == nullptr) return nullptr;
    // A control that has a focus widget is answered with that widget's interface. Otherwise a
    // windowed control gives null, and only a graphic control gets its own object from Of.
    if (QWidget* w = control->FocusWidget()) return QAccessible::queryAccessibleInterface(w);
    return control->IsWindowed() ? nullptr : Of(control);
  }

 private:
  std::vector<TControl*> Graphics() const {
    std::vector<TControl*> graphics;
    const std::vector<TControl*>& controls = parent_->Controls();
    // The list is walked backwards so that the last control comes first; windowed controls are
    // left out because Qt already lists their widgets.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
      if (!(*it)->IsWindowed()) graphics.push_back(*it);
    return graphics;
  }

  TControlParent* parent_;
};

// Qt may ask for an object that is being taken down and is no widget any more: it gets nothing.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  // The client table is checked first, so a widget registered both ways is described as a client.
  if (const auto it = Clients().find(object); it != Clients().end())
    if (auto* w = qobject_cast<QWidget*>(object)) return new ClientAccessible(w, it->second);
  if (Windows().count(object) != 0)
    if (auto* w = qobject_cast<QWidget*>(object))
      return new QAccessibleWidget(w, QAccessible::Window);
  return nullptr;
}

void InstallFactory() {
  // Both registration functions call this, and the flag makes sure Qt gets this factory only once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

}  // namespace

void RegisterAccessibleClient(QWidget* client, TControlParent* parent) {
  InstallFactory();
  // Registering the same client again replaces its parent. The destroyed lambda erases by the
  // captured address and never reads from the dying object.
  Clients()[client] = parent;
  QObject::connect(client, &QObject::destroyed, [client] { Clients().erase(client); });
}

void RegisterAccessibleWindow(QWidget* window) {
  InstallFactory();
  Windows().insert(window);
  QObject::connect(window, &QObject::destroyed, [window] { Windows().erase(window); });
}

void AccessibleNameChanged(TControl* control) {
  // Without an active assistive technology no lookup is made at all.
  if (!QAccessible::isActive()) return;
  if (QAccessibleInterface* iface = Existing(control)) {
    QAccessibleEvent event(iface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
}

void AccessibleStateChanged(TControl* control) {
  if (!QAccessible::isActive()) return;
  if (QAccessibleInterface* iface = Existing(control)) {
    // Only the checked and pressed flags are marked as possibly changed; a reader reads their new
    // values through state().
    QAccessible::State changed;
    changed.checked = true;
    changed.pressed = true;
    QAccessibleStateChangeEvent event(iface, changed);
    QAccessible::updateAccessibility(&event);
  }
}
