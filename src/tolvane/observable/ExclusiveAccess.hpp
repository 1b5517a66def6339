#pragma once
// The exclusive-access check of the observable values: a value that is changing (its
// observers are being told) must not be changed or assigned to, from one of its own observers
// say; that stops the program, since the caller would see the value change under its feet.
// A copy starts unmarked.

namespace tz::detail {

class ExclusiveAccess {
public:
    class Scope {
    public:
        explicit Scope(ExclusiveAccess& access)
            : access_(access) {
            access_.require();
            access_.active_ = true;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { access_.active_ = false; }

    private:
        ExclusiveAccess& access_;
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

    void require() const;

private:
    const char* typeName_;
    bool active_ = false;
};

} // namespace tz::detail
