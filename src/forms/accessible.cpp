#include "accessible.h"

#include "control.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <unordered_map>
#include <vector>

namespace {

// Client widgets and the parents whose controls they hold.
std::unordered_map<const QObject*, TControlParent*>& Clients() {
  static std::unordered_map<const QObject*, TControlParent*> clients;
  return clients;
}

// Accessible objects of graphic controls, made when first asked for, kept until the control goes.
std::unordered_map<const TControl*, QAccessible::Id>& Registry() {
  static std::unordered_map<const TControl*, QAccessible::Id> registry;
  return registry;
}

QAccessible::Role RoleOf(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::StaticText:
      return QAccessible::StaticText;
    case TAccessibleRole::Button:
      return QAccessible::Button;
    case TAccessibleRole::Grouping:
      return QAccessible::Grouping;
    case TAccessibleRole::Client:
      break;
  }
  return QAccessible::Client;
}

class GraphicControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit GraphicControlAccessible(TControl* control) : control_(control) {}

  bool isValid() const override { return Client() != nullptr; }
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
    if (t != QAccessible::Name) return QString();
    return control_->AccessibleName();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (Client() == nullptr) return QRect();
    const QRect bounds = control_->BoundsRect();
    return QRect(Client()->mapToGlobal(bounds.topLeft()), bounds.size());
  }

  QAccessible::Role role() const override { return RoleOf(control_->AccessibleRole()); }

  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = Client() == nullptr || !Client()->isVisible();
    s.disabled = !control_->Enabled();
    if (control_->AccessibleCheckable()) {
      s.checkable = true;
      s.checked = control_->AccessibleChecked();
    }
    s.pressed = control_->AccessiblePressed();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface && control_->AccessiblePressable())
      return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction() || !control_->AccessiblePressable() || !control_->Enabled()) return;
    TControl* control = control_;
    SafeCall([control] { control->Click(); });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QWidget* Client() const {
    return control_->Parent() != nullptr ? control_->Parent()->ClientWidget() : nullptr;
  }

  TControl* control_;
};

QAccessibleInterface* Of(TControl* control) {
  auto& registry = Registry();
  const auto it = registry.find(control);
  if (it != registry.end()) return QAccessible::accessibleInterface(it->second);
  auto* iface = new GraphicControlAccessible(control);
  registry[control] = QAccessible::registerAccessibleInterface(iface);  // Qt's cache owns it
  // The accessible object goes with the control.
  control->SubscribeDestroy([](TComponent* gone) {
    auto& r = Registry();
    const auto found = r.find(static_cast<TControl*>(gone));
    if (found == r.end()) return;
    const QAccessible::Id id = found->second;
    r.erase(found);
    QAccessible::deleteAccessibleInterface(id);
  });
  return iface;
}

// The client area: its widgets as Qt lists them, then the graphic controls in creation order.
class ClientAccessible : public QAccessibleWidget {
 public:
  ClientAccessible(QWidget* client, TControlParent* parent)
      : QAccessibleWidget(client, QAccessible::Client), parent_(parent) {}

  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(Graphics().size());
  }

  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const std::vector<TControl*> graphics = Graphics();
    if (index - widgets >= static_cast<int>(graphics.size())) return nullptr;
    return Of(graphics[index - widgets]);
  }

  int indexOfChild(const QAccessibleInterface* iface) const override {
    if (iface == nullptr) return -1;
    if (iface->object() != nullptr) return QAccessibleWidget::indexOfChild(iface);
    const std::vector<TControl*> graphics = Graphics();
    for (std::size_t i = 0; i < graphics.size(); ++i) {
      const auto it = Registry().find(graphics[i]);
      if (it != Registry().end() && QAccessible::accessibleInterface(it->second) == iface)
        return QAccessibleWidget::childCount() + static_cast<int>(i);
    }
    return -1;
  }

  // The parent's own hit test, so that a frame does not hide the fields and buttons inside it.
  QAccessibleInterface* childAt(int x, int y) const override {
    TControl* control = parent_->ControlAtPos(widget()->mapFromGlobal(QPoint(x, y)));
    if (control == nullptr) return nullptr;
    if (QWidget* w = control->FocusWidget()) return QAccessible::queryAccessibleInterface(w);
    return control->IsWindowed() ? nullptr : Of(control);
  }

 private:
  std::vector<TControl*> Graphics() const {
    std::vector<TControl*> graphics;
    for (TControl* c : parent_->Controls())
      if (!c->IsWindowed()) graphics.push_back(c);
    return graphics;
  }

  TControlParent* parent_;
};

QAccessibleInterface* ClientFactory(const QString&, QObject* object) {
  const auto it = Clients().find(object);
  if (it == Clients().end()) return nullptr;
  return new ClientAccessible(static_cast<QWidget*>(object), it->second);
}

}  // namespace

void RegisterAccessibleClient(QWidget* client, TControlParent* parent) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    QAccessible::installFactory(ClientFactory);
  }
  Clients()[client] = parent;
  QObject::connect(client, &QObject::destroyed, [client] { Clients().erase(client); });
}
