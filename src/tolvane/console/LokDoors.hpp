#pragma once
// Object-lifetime logging: objects report entering (doorIn) and leaving (doorOut) to a LokDoors,
// which writes one unified-log entry per call and, in debug mode, keeps a registry of the
// objects still alive for a leak check. Objects are named by type and an identity tag: an emoji
// chosen by bits 4 to 7 of the hash of their address, "-", and the address in hexadecimal.
//
// Not locked: use one LokDoors from one thread at a time.

#include "platform/log/Logger.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <typeinfo>
#include <vector>

namespace tz {

// "🐸-7ffd5e2a1c40"
std::string identityTag(const void* address);
// The type's unqualified name followed by the identity tag.
std::string doorDescriptor(const std::type_info& type, const void* address);

class LokDoors {
public:
    LokDoors(plat::Logger logger, plat::LogLevel logType, bool debugMode)
        : logger_(std::move(logger))
        , logType_(logType)
        , debugMode_(debugMode) {}
    virtual ~LokDoors() = default;

    const plat::Logger& logger() const { return logger_; }
    void setLogger(plat::Logger logger) { logger_ = std::move(logger); }
    plat::LogLevel logType() const { return logType_; }
    void setLogType(plat::LogLevel level) { logType_ = level; }
    bool debugMode() const { return debugMode_; }
    void setDebugMode(bool debugMode) { debugMode_ = debugMode; }
    const std::vector<std::string>& livingClassDescriptions() const { return living_; }

    template <class T>
    void doorIn(const T& object, std::optional<std::string> text = std::nullopt,
                std::source_location where = std::source_location::current()) {
        doorIn(typeid(object), &object, std::move(text), where.file_name(), where.function_name(),
               where.line());
    }
    template <class T>
    void doorOut(const T& object, std::optional<std::string> text = std::nullopt,
                 std::source_location where = std::source_location::current()) {
        doorOut(typeid(object), &object, std::move(text), where.file_name(), where.function_name(),
                where.line());
    }

    virtual void doorIn(const std::type_info& type, const void* address,
                        std::optional<std::string> text, std::string_view file,
                        std::string_view function, unsigned long line);
    virtual void doorOut(const std::type_info& type, const void* address,
                         std::optional<std::string> text, std::string_view file,
                         std::string_view function, unsigned long line);
    // Writes the count and the sorted registry; true when some object is still registered.
    virtual bool hasLivingClasses();

private:
    plat::Logger logger_;
    plat::LogLevel logType_;
    bool debugMode_;
    std::vector<std::string> living_;
};

// The process's door logger, absent unless a caller sets it.
std::shared_ptr<LokDoors>& LDC();

// A test object that keeps itself alive through its own block, so the leak check lists it.
class SelfReferencingClass_LDC {
public:
    static std::shared_ptr<SelfReferencingClass_LDC>
    make(std::source_location where = std::source_location::current());
    virtual ~SelfReferencingClass_LDC() = default;

    std::function<void()> block;
    static std::shared_ptr<SelfReferencingClass_LDC> retainedPointer;

    std::string description() const;

private:
    SelfReferencingClass_LDC() = default;
};

} // namespace tz
