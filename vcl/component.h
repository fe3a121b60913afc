// Components: an owner frees what it owns (last created first) and everyone who
// asked is told when a component goes away.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace vcl {

// Errors raised inside the library; the message is the text shown to users.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Operation { Insert, Remove };

class Component {
public:
    explicit Component(Component* owner);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Component* Owner() const { return owner_; }
    const std::vector<Component*>& Components() const { return components_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // Set while a form description fills the component; Loaded() ends it.
    bool Loading() const { return loading_; }
    void BeginLoading() { loading_ = true; }
    virtual void Loaded() { loading_ = false; }
    bool Destroying() const { return destroying_; }

    // The component that holds this one in a form description (a store for its
    // items). Assigning it at run time re-homes the component.
    virtual Component* ParentComponent() const { return nullptr; }
    virtual void SetParentComponent(Component*) {}
    // The same, from a form description while the component is being read.
    virtual void ReadParent(Component* parent) { SetParentComponent(parent); }

    // `other` hears of this component's removal although it does not own it.
    void FreeNotification(Component* other);
    void RemoveFreeNotification(Component* other);

protected:
    // Hands the component to another owner (a store that holds its items); no one
    // is told, as nothing went away.
    void ChangeOwner(Component* owner);
    // Told about components of the same owner, and about free-notified ones.
    // Overrides call the base, which passes the news to owned components.
    virtual void Notification(Component* component, Operation operation);

private:
    void RemoveOwned(Component* component);
    static void Erase(std::vector<Component*>& list, Component* component);

    Component* owner_;
    std::string name_;
    std::vector<Component*> components_;
    std::vector<Component*> free_notifies_;
    bool loading_ = false;
    bool destroying_ = false;
};

}  // namespace vcl
