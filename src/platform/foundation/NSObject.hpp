#pragma once
// The root of the reference types that take part in target/action: controls and menu items send
// an action (a Selector) to a target (an NSObject), found by identity and described by text.
//
// A Selector is a method name ("okAction:") with the member function it stands for. Two
// selectors are equal when their names are: a menu item's action compares with another's by
// name, as on the platform. Performing one on a target calls the member function when the
// target is of the function's class (dynamic_cast), and answers false otherwise; the sender is
// handed over cast to the parameter's type (nullptr when it is of another type).

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace plat {

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    virtual ~NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    virtual std::string description() const;
};

using NSObjectRef = std::shared_ptr<NSObject>;

class Selector {
public:
    // No action.
    Selector() = default;
    // A name without a method: performs on no target, but compares by its name.
    explicit Selector(std::string name)
        : name_(std::move(name)) {}
    template <class T, class S>
    Selector(std::string name, void (T::*method)(const std::shared_ptr<S>& sender))
        : name_(std::move(name))
        , call_([method](NSObject& target, const NSObjectRef& sender) {
            auto* receiver = dynamic_cast<T*>(&target);
            if (!receiver) {
                return false;
            }
            (receiver->*method)(std::dynamic_pointer_cast<S>(sender));
            return true;
        })
        , responds_([](const NSObject& target) { return dynamic_cast<const T*>(&target); }) {}

    const std::string& name() const { return name_; }
    bool isEmpty() const { return name_.empty(); }
    explicit operator bool() const { return !name_.empty(); }
    bool isRespondedBy(const NSObject& target) const { return responds_ && responds_(target); }
    bool perform(NSObject& target, const NSObjectRef& sender) const {
        return call_ && call_(target, sender);
    }

    friend bool operator==(const Selector& a, const Selector& b) { return a.name_ == b.name_; }

private:
    std::string name_;
    std::function<bool(NSObject&, const NSObjectRef&)> call_;
    std::function<bool(const NSObject&)> responds_;
};

} // namespace plat
