#pragma once
// The XML form of property lists, read and written by our own code (as the binary form is, in
// PropertyListBinary.hpp): its reader takes integers in decimal, files with a byte-order mark
// and malformed values as damage the way other readers of the format do, and its writer writes
// only well-formed XML.
// Numbers are read and written without the C library, so the locale never changes them.
// Used by PropertyList.cpp only.

#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.hpp"

namespace plat {
class Logger;
}

namespace plat::property_list {

const Logger& propertyListLog();

// Reads the XML form (after an optional UTF-8 byte-order mark); throws
// PropertyListSerialization::Error for anything else.
PropertyListValue readXml(std::string_view text);

// Writes the XML form; throws PropertyListSerialization::Error for a value it cannot hold.
std::string writeXml(const PropertyListValue& value);

// Whether the XML form can hold every character of the text.
bool xmlCanHoldText(std::string_view text);

// A date beyond the years 1 to 9999 becomes the nearest end of that range, with a line ("read"
// or "written" as action); one that is no number is refused.
double withinDateRange(double time, const char* action);

} // namespace plat::property_list
