#pragma once
// Uniform type identifiers over a built-in registry: the platform's named types with their
// published hierarchy, and descriptions, file-name extensions and MIME types from the
// freedesktop.org shared MIME database (see tools/gen_uti_table.py).
//
// - Identifiers compare without regard to ASCII case; tags of the extension and MIME classes too.
// - A type conforms to itself and to every ancestor of its declared parents.
// - The registry holds no pasteboard types and no OSTypes: tags of those classes, and any tag no
//   type declares (or none that conforms to the asked type), get a dynamic identifier: "dyn."
//   followed by a lower-case base-32 code of the tag class, the tag and the asked type. The same
//   tag always gives the same identifier; it carries that one tag and conforms only to the asked
//   type (and to itself). Extension and MIME tags are lower-cased first.
// - Nothing declares a bundle: the declaring bundle is always absent.

#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/uti/UTCoreTypes.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr std::string_view kUTTagClassFilenameExtension = "public.filename-extension";
inline constexpr std::string_view kUTTagClassMIMEType = "public.mime-type";
inline constexpr std::string_view kUTTagClassNSPboardType = "com.apple.nspboard-type";
inline constexpr std::string_view kUTTagClassOSType = "com.apple.ostype";

// The first declared type with the tag that conforms to `conformingTo`, else a dynamic one.
std::string UTTypeCreatePreferredIdentifierForTag(std::string_view tagClass, std::string_view tag,
                                                  std::optional<std::string_view> conformingTo);
// Every such type in declaration order, or the one dynamic identifier; absent for an empty tag
// class or tag.
std::optional<std::vector<std::string>>
UTTypeCreateAllIdentifiersForTag(std::string_view tagClass, std::string_view tag,
                                 std::optional<std::string_view> conformingTo);
// Absent when the type has no tag of the class.
std::optional<std::string> UTTypeCopyPreferredTagWithClass(std::string_view identifier,
                                                           std::string_view tagClass);
std::optional<std::vector<std::string>> UTTypeCopyAllTagsWithClass(std::string_view identifier,
                                                                   std::string_view tagClass);
bool UTTypeConformsTo(std::string_view identifier, std::string_view conformsToIdentifier);
bool UTTypeEqual(std::string_view a, std::string_view b);
std::optional<std::string> UTTypeCopyDescription(std::string_view identifier);
// A dictionary: "UTTypeIdentifier", and where there are any "UTTypeConformsTo" (the parents),
// "UTTypeDescription" and "UTTypeTagSpecification" (tag class to the list of its tags).
// Absent for an identifier that is neither declared nor dynamic.
std::optional<PropertyListValue> UTTypeCopyDeclaration(std::string_view identifier);
std::optional<URL> UTTypeCopyDeclaringBundleURL(std::string_view identifier);
bool UTTypeIsDynamic(std::string_view identifier);

} // namespace plat
