#pragma once
// Keyed archives of colours: a binary property list with the archiver's frame ("$archiver",
// "$version", "$top" naming the root, "$objects" with "$null" first) whose root object is a
// colour with its class record. Object references are integer indices into "$objects". Only
// colours are archived; a colour of any model and its components survive exactly.

#include <stdexcept>
#include <string>

#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Data.hpp"

namespace plat {

class NSKeyedArchiverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NSKeyedArchiver final {
public:
    NSKeyedArchiver() = delete;
    // requiringSecureCoding is accepted for the callers' sake; colours always archive.
    static Data archivedData(const NSColor& rootObject, bool requiringSecureCoding = false);
};

class NSKeyedUnarchiver final {
public:
    NSKeyedUnarchiver() = delete;
    // The root colour; nullptr when the root object is of another class. Throws
    // NSKeyedArchiverError when the data is no keyed archive or the colour record is damaged.
    static NSColorRef unarchivedColor(const Data& data);
    // The class name of the archive's root object; throws as above.
    static std::string rootClassName(const Data& data);
};

} // namespace plat
