#pragma once
// The exclusive-access check of the observable values: a value that is changing (its
// observers are being told) must not be changed or assigned to, from one of its own observers
// say; that stops the program, since the caller would see the value change under its feet.
// A copy starts unmarked.
//
// An observer may destroy the value it is told about (the object holding it, say). The change
// then goes on with a copy of the value as it was when it was destroyed: the value's destructor
// leaves one to the running Scope (bequeath), the observers after that one are given the copy
// (Scope::current), and the operation touches nothing of the destroyed value (Scope::valueGone).

#include <memory>

namespace tz::detail {

class ExclusiveAccess {
public:
    class Scope {
    public:
        explicit Scope(ExclusiveAccess& access)
            : access_(&access) {
            access.require();
            access.active_ = true;
            // The scope lives on the stack and unhooks itself in its destructor; GCC's
            // optimiser cannot see that and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
            access.scope_ = this;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            if (access_) {
                access_->active_ = false;
                access_->scope_ = nullptr;
            }
        }

        // Whether an observer destroyed the value during this change.
        bool valueGone() const { return access_ == nullptr; }
        // The value observers are to be given: itself, or the copy it left.
        template <class Value>
        const Value& current(const Value* value) const {
            return heir_ ? *static_cast<const Value*>(heir_.get()) : *value;
        }

    private:
        friend class ExclusiveAccess;
        ExclusiveAccess* access_;
        std::shared_ptr<const void> heir_;
    };

    // The value's type with its article ("an Urray"), for the stop message.
    explicit ExclusiveAccess(const char* typeName)
        : typeName_(typeName) {}
    ExclusiveAccess(const ExclusiveAccess& other) noexcept
        : typeName_(other.typeName_) {}
    ExclusiveAccess& operator=(const ExclusiveAccess&) {
        require();
        return *this;
    }
    ~ExclusiveAccess() {
        if (scope_)
            scope_->access_ = nullptr;
    }

    void require() const;

    // The change under way, if any.
    const Scope* scope() const { return scope_; }

    // Called by the value's destructor: a change under way goes on with a copy of the value.
    template <class Value>
    void bequeath(const Value& dying) {
        if (scope_ && !scope_->heir_)
            scope_->heir_ = std::make_shared<const Value>(dying);
    }

private:
    const char* typeName_;
    bool active_ = false;
    Scope* scope_ = nullptr;
};

} // namespace tz::detail
