#include "component.h"

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_ != nullptr) {
    owner_->owned_.emplace_back(this);
    loading_ = owner_->loading_;
  }
}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::AbandonComponents() {
  for (auto& c : owned_) (void)c.release();
  owned_.clear();
}

void TComponent::DestroyComponents() {
  while (!owned_.empty()) {
    std::unique_ptr<TComponent> last = std::move(owned_.back());
    owned_.pop_back();
    last->owner_ = nullptr;
  }
}
