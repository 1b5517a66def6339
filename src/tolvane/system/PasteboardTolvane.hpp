#pragma once
// Developer dumps of the pasteboard (its constants; what it holds, secrets included: that is the
// dump's job, and nothing in the saver calls it), cookies by name, and index path and index set
// conversions.

#include "platform/appkit/NSPasteboard.hpp"
#include "platform/foundation/HTTPCookieStorage.hpp"
#include "platform/foundation/IndexPath.hpp"
#include "platform/foundation/URL.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tz {

// The types the contents dump leaves out of its types section.
const std::vector<std::string>& ignoredTypes();
const plat::NSPasteboardType& fileURL_backwardsCompatible10_12();

// 59 lines on standard output.
void tzPrintConstantValues();
void printDebugInfoAboutTypes(plat::NSPasteboard& pasteboard, bool hide);

std::optional<plat::HTTPCookie> cookie(const plat::HTTPCookieStorage& store,
                                       const std::string& name);
void deleteCookie(plat::HTTPCookieStorage& store, const std::string& name);

// "(section,item)"
std::string tzDescription(const plat::IndexPath& indexPath);
plat::IndexPath tzAdvanceItemBy(const plat::IndexPath& indexPath, std::int64_t itemOffset,
                                std::int64_t sectionOffset);
// From "NSIndexPath://<section>-<item>".
std::optional<plat::IndexPath> indexPathFromUrl(const plat::URL& url);

plat::IndexSet indexSetFromIntIndexes(const std::vector<std::int64_t>& indexes);
std::vector<std::int64_t> arrayOfIntIndexes(const plat::IndexSet& set);
std::set<std::int64_t> setOfIntIndexes(const plat::IndexSet& set);

} // namespace tz
