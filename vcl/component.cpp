/*
 * Keeps two relations between components. Ownership: each component joins its owner's list when
 * constructed, and an owner deletes what it owns when it is destroyed, last created first.
 * Free-notification: pairs are stored in both components' lists, so whichever is destroyed first
 * tells the other. Notification carries Insert and Remove news down through every owned component.
 */
#include "vcl/component.h"

#include <algorithm>

namespace vcl {

Component::Component(Component* owner) : owner_(owner) {
    if (owner_) {
        owner_->components_.push_back(this);
        // The owner's base Notification passes this on to all it owns, including the new component
        // itself.
        owner_->Notification(this, Operation::Insert);
    }
}

Component::~Component() {
    destroying_ = true;
    // Copied, since each Notification removes entries from these lists while the loop runs.
    const auto listeners = free_notifies_;
    for (Component* other : listeners) {
        Erase(other->free_notifies_, this);
        other->Notification(this, Operation::Remove);
    }
    while (!components_.empty()) delete components_.back();
    if (owner_) owner_->RemoveOwned(this);
}

void Component::RemoveOwned(Component* component) {
    Erase(components_, component);
    component->owner_ = nullptr;
    Notification(component, Operation::Remove);
}

void Component::ChangeOwner(Component* owner) {
    // Refuses to own itself; on a real move no Notification is sent.
    if (owner == owner_ || owner == this) return;
    if (owner_) Erase(owner_->components_, this);
    owner_ = owner;
    if (owner_) owner_->components_.push_back(this);
}

void Component::FreeNotification(Component* other) {
    if (!other || other == this) return;
    // Duplicates are ignored; the link is stored in both lists so either side's destructor can
    // reach the other.
    if (std::find(free_notifies_.begin(), free_notifies_.end(), other) == free_notifies_.end()) {
        free_notifies_.push_back(other);
        other->free_notifies_.push_back(this);
    }
}

void Component::RemoveFreeNotification(Component* other) {
    Erase(free_notifies_, other);
    if (other) Erase(other->free_notifies_, this);
}

void Component::Notification(Component* component, Operation operation) {
    // A removed component's free-notification link is dropped here so no list keeps a pointer to
    // it.
    if (operation == Operation::Remove) RemoveFreeNotification(component);
    // Copied because a handler may create or free owned components while the news is passed on.
    const auto owned = components_;
    for (Component* c : owned) c->Notification(component, operation);
}

void Component::Erase(std::vector<Component*>& list, Component* component) {
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

}  // namespace vcl
