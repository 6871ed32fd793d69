#include "accessible.h"

#include "application.h"
#include "bevel.h"
#include "buttons.h"
#include "form.h"
#include "formwidgets.h"
#include "label.h"

#include <QAccessibleWidget>

#include <unordered_map>
#include <vector>

namespace {

// Accessible objects of graphic controls, made when first asked for, kept until the control goes.
std::unordered_map<const TGraphicControl*, QAccessible::Id>& Registry() {
  static std::unordered_map<const TGraphicControl*, QAccessible::Id> registry;
  return registry;
}

class GraphicControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit GraphicControlAccessible(TGraphicControl* control) : control_(control) {}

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
    if (auto* label = dynamic_cast<TLabel*>(control_)) return label->DisplayText();
    return control_->Hint();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (Client() == nullptr) return QRect();
    const QRect bounds = control_->BoundsRect();
    return QRect(Client()->mapToGlobal(bounds.topLeft()), bounds.size());
  }

  QAccessible::Role role() const override {
    if (dynamic_cast<TLabel*>(control_) != nullptr) return QAccessible::StaticText;
    if (dynamic_cast<TSpeedButton*>(control_) != nullptr) return QAccessible::Button;
    if (dynamic_cast<TBevel*>(control_) != nullptr) return QAccessible::Grouping;
    return QAccessible::Client;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = Client() == nullptr || !Client()->isVisible();
    s.disabled = !control_->Enabled();
    if (auto* button = SpeedButton()) {
      s.checkable = true;
      s.checked = button->Down();
      s.pressed = button->Pressing();
    }
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface && SpeedButton() != nullptr)
      return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // The speed button has no keyboard focus; a screen reader's press action clicks it.
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    TSpeedButton* button = SpeedButton();
    if (name != pressAction() || button == nullptr || !button->Enabled()) return;
    Application->SafeCall([button] { button->Click(); });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  TSpeedButton* SpeedButton() const { return dynamic_cast<TSpeedButton*>(control_); }
  QWidget* Client() const {
    return control_->Parent() != nullptr ? control_->Parent()->ClientWidget() : nullptr;
  }

  TGraphicControl* control_;
};

// The client area: its widgets as Qt lists them, then the graphic controls in creation order.
class FormClientAccessible : public QAccessibleWidget {
 public:
  explicit FormClientAccessible(FormClient* client)
      : QAccessibleWidget(client, QAccessible::Client), client_(client) {}

  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(Graphics().size());
  }

  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const std::vector<TGraphicControl*> graphics = Graphics();
    if (index - widgets >= static_cast<int>(graphics.size())) return nullptr;
    return Of(graphics[index - widgets]);
  }

  int indexOfChild(const QAccessibleInterface* iface) const override {
    if (iface == nullptr) return -1;
    if (iface->object() != nullptr) return QAccessibleWidget::indexOfChild(iface);
    const std::vector<TGraphicControl*> graphics = Graphics();
    for (std::size_t i = 0; i < graphics.size(); ++i) {
      const auto it = Registry().find(graphics[i]);
      if (it != Registry().end() && QAccessible::accessibleInterface(it->second) == iface)
        return QAccessibleWidget::childCount() + static_cast<int>(i);
    }
    return -1;
  }

  // The form's own hit test, so that a frame does not hide the fields and buttons inside it.
  QAccessibleInterface* childAt(int x, int y) const override {
    TControl* control = client_->Form()->ControlAtPos(client_->mapFromGlobal(QPoint(x, y)));
    if (auto* graphic = dynamic_cast<TGraphicControl*>(control)) return Of(graphic);
    if (auto* windowed = dynamic_cast<TWinControl*>(control))
      return QAccessible::queryAccessibleInterface(windowed->Widget());
    return nullptr;
  }

 private:
  std::vector<TGraphicControl*> Graphics() const {
    std::vector<TGraphicControl*> graphics;
    for (TControl* c : client_->Form()->Controls())
      if (auto* g = dynamic_cast<TGraphicControl*>(c)) graphics.push_back(g);
    return graphics;
  }

  QAccessibleInterface* Of(TGraphicControl* control) const {
    auto& registry = Registry();
    const auto it = registry.find(control);
    if (it != registry.end()) return QAccessible::accessibleInterface(it->second);
    auto* iface = new GraphicControlAccessible(control);
    registry[control] = QAccessible::registerAccessibleInterface(iface);  // Qt's cache owns it
    return iface;
  }

  FormClient* client_;
};

QAccessibleInterface* FormClientFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("FormClient"))
    if (auto* client = qobject_cast<FormClient*>(object)) return new FormClientAccessible(client);
  return nullptr;
}

}  // namespace

void InstallFormAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(FormClientFactory);
}

void GraphicControlDestroyed(TGraphicControl* control) {
  auto& registry = Registry();
  const auto it = registry.find(control);
  if (it == registry.end()) return;
  const QAccessible::Id id = it->second;
  registry.erase(it);
  QAccessible::deleteAccessibleInterface(id);
}
