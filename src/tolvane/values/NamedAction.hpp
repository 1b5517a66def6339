#pragma once
// Parameterless actions with a name, or with a code and a title, and sections of named actions
// with optional header and footer texts. A copy of an action shares the closure of the original
// (and whatever it captured), as closures are references; setting a new action on one copy
// leaves the other alone.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tz {

using ActionClosure = std::function<void()>;

class NamedAction {
public:
    NamedAction(std::string name, ActionClosure action)
        : name_(std::move(name))
        , action_(std::make_shared<const ActionClosure>(std::move(action))) {}

    const std::string& name() const { return name_; }
    const std::string& id() const { return name_; }
    const ActionClosure& action() const { return *action_; }
    void setAction(ActionClosure action) {
        action_ = std::make_shared<const ActionClosure>(std::move(action));
    }

private:
    std::string name_;
    std::shared_ptr<const ActionClosure> action_;
};

class TitledAction {
public:
    TitledAction(std::string code, std::string title, ActionClosure action)
        : code_(std::move(code))
        , title_(std::move(title))
        , action_(std::make_shared<const ActionClosure>(std::move(action))) {}
    // The text serves as code and title.
    TitledAction(const std::string& codeAndTitle, ActionClosure action)
        : TitledAction(codeAndTitle, codeAndTitle, std::move(action)) {}

    const std::string& code() const { return code_; }
    const std::string& title() const { return title_; }
    const std::string& id() const { return code_; }
    const ActionClosure& action() const { return *action_; }
    void setAction(ActionClosure action) {
        action_ = std::make_shared<const ActionClosure>(std::move(action));
    }

    // Only the codes count.
    friend bool operator==(const TitledAction& a, const TitledAction& b) {
        return a.code_ == b.code_;
    }

private:
    std::string code_;
    std::string title_;
    std::shared_ptr<const ActionClosure> action_;
};

class NamedSection final {
public:
    static std::shared_ptr<NamedSection> make(std::string code, std::optional<std::string> header,
                                              std::optional<std::string> footer,
                                              std::vector<NamedAction> actions) {
        return std::shared_ptr<NamedSection>(new NamedSection(
            std::move(code), std::move(header), std::move(footer), std::move(actions)));
    }

    std::string code;
    std::optional<std::string> headerText;
    std::optional<std::string> footerText;
    std::vector<NamedAction> namedActions;

    const std::string& id() const { return code; }

private:
    NamedSection(std::string code, std::optional<std::string> header,
                 std::optional<std::string> footer, std::vector<NamedAction> actions)
        : code(std::move(code))
        , headerText(std::move(header))
        , footerText(std::move(footer))
        , namedActions(std::move(actions)) {}
};

} // namespace tz
