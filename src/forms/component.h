#pragma once
// The base of the component model: objects, owned components, events and errors.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler bound to a control's event; it gets the control that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// An error raised by the component layer (or by a handler) inside an event.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

 private:
  QString message_;
};

// A component belongs to its owner, which destroys it; it carries a name and a free Tag.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  std::int32_t Tag() const { return tag_; }
  void SetTag(std::int32_t tag) { tag_ = tag; }

  // True while the owner's layout is being read: settings apply, change events stay quiet.
  bool Loading() const { return loading_; }
  void BeginLoading() { loading_ = true; }
  // Ends loading; components complete themselves here (a label measures its caption).
  virtual void Loaded() { loading_ = false; }

  int ComponentCount() const { return static_cast<int>(owned_.size()); }
  TComponent* Components(int i) const { return owned_.at(static_cast<std::size_t>(i)).get(); }

 protected:
  // Destroys the owned components, last created first.
  void DestroyComponents();
  // Lets go of the owned components without destroying them: the process is ending under them.
  void AbandonComponents();

 private:
  TComponent* owner_;
  QString name_;
  std::int32_t tag_ = 0;
  bool loading_ = false;
  std::vector<std::unique_ptr<TComponent>> owned_;
};
