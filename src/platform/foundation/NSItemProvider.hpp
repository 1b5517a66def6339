#pragma once
// Item providers: in-process objects that hand content over under type identifiers. No other
// program can give this one extension items here; providers are made and filled in the process.
//
// - A provider registers representations in order: a data loader, a file (optionally to be opened
//   in place) or an item (any value: Data, URL, std::string, ...), each under a type identifier.
// - A representation answers a request for any identifier its own conforms to (the type table's
//   conformance); the first registered one that does is used.
// - Loads run on the default global queue and call their completion there, with a Progress of
//   one unit, completed when the content is delivered. A load whose progress is cancelled before
//   it runs completes with the user-cancelled error (NSCocoaErrorDomain 3072).
// - A file load hands over a temporary copy (data written to a file of the type's extension, or
//   a copy of the registered file), removed once the completion returns; an in-place load of a
//   file registered to be opened in place hands over the file itself.
// - An item load gives the registered item, the data of a data representation, or the URL of a
//   file representation.
// - A request no representation conforms to completes with NSItemProviderErrorDomain -1000
//   (item unavailable); content that cannot be turned into the requested form with -1200.

#include "platform/foundation/NSError.hpp"
#include "platform/foundation/Progress.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr const char* NSItemProviderErrorDomain = "NSItemProviderErrorDomain";
inline constexpr std::int64_t NSItemProviderItemUnavailableError = -1000;
inline constexpr std::int64_t NSItemProviderUnavailableCoercionError = -1200;
inline constexpr std::int64_t NSUserCancelledError = 3072;

enum class NSItemProviderFileOptions : unsigned { none = 0, openInPlace = 1 };

class NSItemProvider final : public std::enable_shared_from_this<NSItemProvider> {
public:
    using Options = std::map<std::string, std::any>;
    using DataCompletion = std::function<void(std::optional<Data>, std::optional<NSError>)>;
    using FileCompletion = std::function<void(std::optional<URL>, std::optional<NSError>)>;
    using InPlaceCompletion =
        std::function<void(std::optional<URL>, bool inPlace, std::optional<NSError>)>;
    using ItemCompletion = std::function<void(std::optional<std::any>, std::optional<NSError>)>;

    static std::shared_ptr<NSItemProvider> make();

    // The loader runs on a global queue; an exception it throws becomes the load's error.
    void registerDataRepresentation(std::string typeIdentifier, std::function<Data()> loader);
    void registerFileRepresentation(std::string typeIdentifier, URL file, bool openInPlace = false);
    void registerItem(std::string typeIdentifier, std::any item);

    std::vector<std::string> registeredTypeIdentifiers() const;
    std::optional<std::string> suggestedName() const;
    void setSuggestedName(std::optional<std::string> name);
    // "<NSItemProvider: 0x...> {types = (\n    \"public.png\"\n)}"
    std::string debugDescription() const;

    bool hasItemConformingToTypeIdentifier(std::string_view typeIdentifier) const;
    // With openInPlace, only files registered to be opened in place count.
    bool hasRepresentationConformingToTypeIdentifier(std::string_view typeIdentifier,
                                                     NSItemProviderFileOptions fileOptions) const;

    std::shared_ptr<Progress> loadDataRepresentation(std::string_view typeIdentifier,
                                                     DataCompletion completion);
    std::shared_ptr<Progress> loadFileRepresentation(std::string_view typeIdentifier,
                                                     FileCompletion completion);
    std::shared_ptr<Progress> loadInPlaceFileRepresentation(std::string_view typeIdentifier,
                                                            InPlaceCompletion completion);
    // Options are accepted as they are; no option changes a load here. Without a completion the
    // item is still loaded, and dropped.
    void loadItem(std::string_view typeIdentifier, const std::optional<Options>& options,
                  ItemCompletion completion);

    struct Representation {
        enum class Kind { data, file, item };
        Kind kind = Kind::item;
        std::string typeIdentifier;
        std::function<Data()> loader;
        std::optional<URL> file;
        bool openInPlace = false;
        std::any item;
    };

private:
    std::optional<Representation> find(std::string_view typeIdentifier) const;

    mutable std::mutex mutex_;
    std::vector<Representation> representations_;
    std::optional<std::string> suggestedName_;
};

} // namespace plat
