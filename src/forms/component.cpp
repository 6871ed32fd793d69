/*
 * Each component joins its owner's list and takes the owner's loading state. On destruction it
 * runs its destroy handlers one at a time, then destroys its owned components, last created first.
 */
#include "component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_ != nullptr) {
    owner_->owned_.emplace_back(this);
    loading_ = owner_->loading_;
  }
}

TComponent::~TComponent() {
  // Handlers may unsubscribe others while they run: take them out one at a time.
  while (!destroyHandlers_.empty()) {
    DestroyHandler handler = std::move(destroyHandlers_.front().second);
    destroyHandlers_.erase(destroyHandlers_.begin());
    if (handler) handler(this);
  }
  DestroyComponents();
}

std::size_t TComponent::SubscribeDestroy(DestroyHandler handler) {
  const std::size_t key = nextKey_++;
  destroyHandlers_.emplace_back(key, std::move(handler));
  return key;
}

void TComponent::UnsubscribeDestroy(std::size_t key) {
  destroyHandlers_.erase(std::remove_if(destroyHandlers_.begin(), destroyHandlers_.end(),
                                        [key](const auto& h) { return h.first == key; }),
                         destroyHandlers_.end());
}

void TComponent::AbandonComponents() {
  for (auto& c : owned_) (void)c.release();
  owned_.clear();
}

void TComponent::DestroyComponents() {
  while (!owned_.empty()) {
    // The child leaves the list before it is deleted at the end of the iteration, and its owner
    // pointer is cleared first.
    std::unique_ptr<TComponent> last = std::move(owned_.back());
    owned_.pop_back();
    last->owner_ = nullptr;
  }
}
