/*
 * Declares free functions that take a provider or extension item as their first argument, with
 * overloads separating the two and the single item from the list. The load functions hand results
 * to completions, and the typed load builds on the same helper as the untyped one, turning each
 * outcome into a success or an exception pointer. That helper is declared here because the
 * template needs it, while its body stays out of the header.
 */
#pragma once
// Item providers and extension items asked by the library's type identifier enumeration, the
// providers of a list of extension items, and extension items as text lines for diagnostics.

#include "platform/foundation/NSExtensionItem.hpp"
#include "platform/foundation/NSItemProvider.hpp"
#include "platform/runtime/Result.hpp"
#include "tolvane/system/TypeIdentifierEnum.hpp"

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tz {

using ItemProviderPtr = std::shared_ptr<plat::NSItemProvider>;
using ExtensionItemPtr = std::shared_ptr<plat::NSExtensionItem>;

// Asks about the item as such, without file options; the extension item loads rely on this test.
bool hasItemConformingToTypeIdentifier(const plat::NSItemProvider& provider,
                                       TypeIdentifierEnum type);
bool hasRepresentationConforming(const plat::NSItemProvider& provider, TypeIdentifierEnum type,
                                 plat::NSItemProviderFileOptions fileOptions);
std::shared_ptr<plat::Progress>
loadDataRepresentation(plat::NSItemProvider& provider, TypeIdentifierEnum type,
                       plat::NSItemProvider::DataCompletion completionHandler);
std::shared_ptr<plat::Progress>
loadFileRepresentation(plat::NSItemProvider& provider, TypeIdentifierEnum type,
                       plat::NSItemProvider::FileCompletion completionHandler);
std::shared_ptr<plat::Progress>
loadInPlaceFileRepresentation(plat::NSItemProvider& provider, TypeIdentifierEnum type,
                              plat::NSItemProvider::InPlaceCompletion completionHandler);
// Gives no progress object, unlike the data and file loads; the completion is the only way to
// learn the outcome.
void loadItem(plat::NSItemProvider& provider, TypeIdentifierEnum type,
              const std::optional<plat::NSItemProvider::Options>& options,
              plat::NSItemProvider::ItemCompletion completionHandler);

// Every item's attachments, in order.
std::vector<ItemProviderPtr> itemProviders(const std::vector<ExtensionItemPtr>& items);
// Null when no provider conforms, so test the result before using it.
ItemProviderPtr
firstItemProviderWithRepresentationConfirming(const std::vector<ExtensionItemPtr>& items,
                                              TypeIdentifierEnum type);
std::vector<ItemProviderPtr> itemProviders(const std::vector<ExtensionItemPtr>& items,
                                           TypeIdentifierEnum type);
// "Item <i>, attachment <j> has representation \"<identifier>\"" per conforming type.
std::vector<std::string>
renderAvailabilityOf(const std::vector<ExtensionItemPtr>& items,
                     const std::vector<TypeIdentifierEnum>& typeIdentifiers,
                     const std::optional<std::string>& note = std::nullopt);

// A prefix, when given, goes in front of each line, the first and the closing one included.
std::vector<std::string> render(const plat::NSExtensionItem& item,
                                const std::optional<std::string>& prefix);

// An error the typed load reports: an item of another type, or neither item nor error.
class ItemLoadError : public std::exception {
public:
    explicit ItemLoadError(std::string message)
        : message_(std::move(message)) {}
    // The pointer stays valid only as long as this exception object exists.
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

namespace detail {
// True once one attachment conforms, even if its loads later report errors.
bool loadEachRegistered(const plat::NSExtensionItem& item, TypeIdentifierEnum type,
                        const std::optional<plat::NSItemProvider::Options>& options,
                        const plat::NSItemProvider::ItemCompletion& completion);
}

// One load per registered identifier of every conforming attachment; the completion runs once
// per load, on the loading threads. False, calling nothing, when no attachment conforms.
template <class T>
bool loadItem(const plat::NSExtensionItem& item, TypeIdentifierEnum type,
              std::function<void(plat::Result<T, std::exception_ptr>)> completionHandler) {
    using R = plat::Result<T, std::exception_ptr>;
    // T cannot be deduced from a lambda, so callers passing one name it, as in
    // loadItem<std::string>(item, type, handler). The handler must hold a callable, since it is
    // called without a test, and it must cope with several calls.
    return detail::loadEachRegistered(
        item, type, std::nullopt,
        [completionHandler](std::optional<std::any> loaded, std::optional<plat::NSError> error) {
            // The item is looked at first, so if an item and an error arrive together, the error
            // is dropped.
            if (loaded) {
                // The pointer form of any_cast gives null on a mismatch instead of throwing inside
                // the completion. The stored type must be exactly T: a stored const char* does not
                // count as std::string.
                if (const T* value = std::any_cast<T>(&*loaded))
                    return completionHandler(R::success(*value));
                return completionHandler(R::failure(std::make_exception_ptr(
                    ItemLoadError("the loaded item is not of the requested type"))));
            }
            // Keeps the error's own type, so rethrowing the pointer lets a handler catch
            // plat::NSError, apart from ItemLoadError.
            if (error)
                return completionHandler(R::failure(std::make_exception_ptr(*error)));
            completionHandler(
                R::failure(std::make_exception_ptr(ItemLoadError("neither an item nor an error"))));
        });
}

// Passes item and error on unconverted, and accepts an empty handler.
bool loadItem(const plat::NSExtensionItem& item, TypeIdentifierEnum type,
              const std::optional<plat::NSItemProvider::Options>& options,
              plat::NSItemProvider::ItemCompletion completionHandler);

// Leaves the given lines untouched and returns a changed copy; the next function works in place.
std::vector<std::string> prefixingLinesWith(const std::vector<std::string>& lines,
                                            const std::optional<std::string>& prefix);
void prefixLinesWith(std::vector<std::string>& lines, const std::optional<std::string>& prefix);

} // namespace tz
