#pragma once
// The base of the component model: objects, components that belong to an owner, and a pointer to a
// component that empties itself when the component goes.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TObject {
 public:
  virtual ~TObject() = default;
};

// A component belongs to its owner, which destroys it; it carries a name and a free Tag. Others
// may ask to be told when it is destroyed.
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

  // The destroy notification: `handler` runs once when this component is destroyed, after the
  // destructors of its own classes and before its owned components go. Returns a key for
  // Unsubscribe.
  using DestroyHandler = std::function<void(TComponent*)>;
  std::size_t SubscribeDestroy(DestroyHandler handler);
  void UnsubscribeDestroy(std::size_t key);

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
  std::size_t nextKey_ = 1;
  std::vector<std::pair<std::size_t, DestroyHandler>> destroyHandlers_;
};

// A pointer to a component that becomes null when the component is destroyed.
template <class T>
class TGuardedPtr {
 public:
  TGuardedPtr() = default;
  explicit TGuardedPtr(T* p) { Reset(p); }
  ~TGuardedPtr() { Reset(nullptr); }
  TGuardedPtr(const TGuardedPtr&) = delete;
  TGuardedPtr& operator=(const TGuardedPtr&) = delete;
  TGuardedPtr& operator=(T* p) {
    Reset(p);
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  operator T*() const { return p_; }

  void Reset(T* p) {
    if (p == p_) return;
    if (p_ != nullptr) static_cast<TComponent*>(p_)->UnsubscribeDestroy(key_);
    p_ = p;
    key_ = 0;
    if (p_ != nullptr)
      key_ = static_cast<TComponent*>(p_)->SubscribeDestroy([this](TComponent*) {
        p_ = nullptr;
        key_ = 0;
      });
  }

 private:
  T* p_ = nullptr;
  std::size_t key_ = 0;
};
