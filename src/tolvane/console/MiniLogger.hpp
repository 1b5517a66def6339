#pragma once
// Two tiny loggers writing six kinds of message, each marked by an emoji and a four-letter tag:
// MiniLogger prints to standard output only, MiniOsLogger writes to the unified log only.

#include "tolvane/system/Error.hpp"

#include "platform/log/Logger.hpp"

#include <string>
#include <string_view>
#include <typeinfo>

namespace tz {

class MiniLogger {
public:
    explicit MiniLogger(std::string name)
        : name_(std::move(name)) {}
    // Named after the type's unqualified name.
    explicit MiniLogger(const std::type_info& type)
        : name_(simpleTypeName(type)) {}
    virtual ~MiniLogger() = default;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    virtual void erro(std::string_view message) const;
    virtual void warn(std::string_view message) const;
    virtual void succ(std::string_view message) const;
    virtual void debu(std::string_view message) const;
    virtual void info(std::string_view message) const;
    virtual void plai(std::string_view message) const;

private:
    std::string name_;
};

class MiniOsLogger {
public:
    // Subsystem and name are the text, the category "gnrl".
    explicit MiniOsLogger(std::string name);
    explicit MiniOsLogger(const std::type_info& type)
        : MiniOsLogger(simpleTypeName(type)) {}
    virtual ~MiniOsLogger() = default;

    const plat::Logger& l() const { return l_; }
    const std::string& name() const { return name_; }

    virtual void erro(std::string_view message) const;
    virtual void warn(std::string_view message) const;
    virtual void succ(std::string_view message) const;
    virtual void debu(std::string_view message) const;
    virtual void info(std::string_view message) const;
    virtual void plai(std::string_view message) const;

private:
    const plat::Logger l_;
    const std::string name_;
};

} // namespace tz
