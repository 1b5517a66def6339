#pragma once
// Static file helpers: the documents folder and named folders in it, the private documents
// folder ("Private Documents" in the user's library folder, not the "PrivateDocuments" of the
// symbolic paths), a folder test, a walk by name suffix and the size of a folder. Walks never
// follow symbolic links; a link counts with its own size.

#include "platform/foundation/URL.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tz {

class TzFileUtils final {
public:
    TzFileUtils() = delete;

    static plat::URL applicationPrivateDocumentsDirectoryUrl(bool createIfNotExist);
    static std::string applicationDocumentsDirectory();
    static std::string applicationDocumentsDirectorySubDirectoryNamed(const std::string& name,
                                                                      bool createIfNotExist);
    // True for a folder or a link to one.
    static bool isDirectory(const std::string& path);
    // Every item below the folder whose name ends with the suffix (every item without one),
    // folders included; without recursive only the direct children. Unreadable folders print
    // "Error: ..." and "at Url: '...'" and the walk goes on.
    static void operateOnFilesIn(const std::string& path, const std::optional<std::string>& suffix,
                                 bool recursive,
                                 const std::function<void(const std::string&)>& onFile);
    // The sizes of every item below the folder, each printed; 0 when it cannot be listed.
    static std::int64_t directorySize(const plat::URL& url);
};

} // namespace tz
