/*
 * Turns type identifier enumeration values into identifier texts and puts them to item providers,
 * either one provider at a time or across the attachments of extension items. The searches over a
 * list first flatten it into one list of providers and then test each with the same option-free
 * representation check. Loading from an extension item instead uses the item conformance check and
 * starts a load for each identifier the attachment registered. The diagnostic half builds plain
 * text lines and adds the optional prefix last, so that it reaches headers and footers too. No
 * state is kept between calls.
 */
#include "tolvane/system/ItemProviderTolvane.hpp"

#include "platform/foundation/CharacterSet.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include <cstdio>

namespace tz {

namespace {

// Splits at spaces and line breaks and joins the pieces again with nothing between them, so "a b\n
// c" becomes "abc". This keeps a description that spans several lines on one diagnostic line.
std::string withoutWhitespace(std::string_view text) {
    std::string out;
    for (auto piece : splitSeparatorSet(text, plat::CharacterSet::whitespacesAndNewlines()))
        out += piece;
    return out;
}

// Builds a label from the object's address, padded to 16 hex digits. It tells apart objects that
// live at the same time, but an address can be reused after an object is destroyed, so it is no
// lasting key.
std::string identity(const void* object) {
    // The text takes 36 characters, 19 before the digits, 16 digits and the closing parenthesis,
    // plus the terminating zero, so 48 leaves room.
    char text[48];
    std::snprintf(text, sizeof text, "ObjectIdentifier(0x%016llx)",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object)));
    return text;
}

// The one test behind both provider searches and the availability lines, so these agree on what
// counts as conforming.
bool conformsWithoutOptions(const plat::NSItemProvider& p, TypeIdentifierEnum type) {
    return hasRepresentationConforming(p, type, plat::NSItemProviderFileOptions::none);
}

} // namespace

bool hasItemConformingToTypeIdentifier(const plat::NSItemProvider& provider,
                                       TypeIdentifierEnum type) {
    return provider.hasItemConformingToTypeIdentifier(value(type));
}

bool hasRepresentationConforming(const plat::NSItemProvider& provider, TypeIdentifierEnum type,
                                 plat::NSItemProviderFileOptions fileOptions) {
    return provider.hasRepresentationConformingToTypeIdentifier(value(type), fileOptions);
}

// The returned progress is the one the provider gives for this load. The completion is moved on,
// not kept here.
std::shared_ptr<plat::Progress>
loadDataRepresentation(plat::NSItemProvider& provider, TypeIdentifierEnum type,
                       plat::NSItemProvider::DataCompletion completionHandler) {
    return provider.loadDataRepresentation(value(type), std::move(completionHandler));
}

std::shared_ptr<plat::Progress>
loadFileRepresentation(plat::NSItemProvider& provider, TypeIdentifierEnum type,
                       plat::NSItemProvider::FileCompletion completionHandler) {
    return provider.loadFileRepresentation(value(type), std::move(completionHandler));
}

std::shared_ptr<plat::Progress>
loadInPlaceFileRepresentation(plat::NSItemProvider& provider, TypeIdentifierEnum type,
                              plat::NSItemProvider::InPlaceCompletion completionHandler) {
    return provider.loadInPlaceFileRepresentation(value(type), std::move(completionHandler));
}

void loadItem(plat::NSItemProvider& provider, TypeIdentifierEnum type,
              const std::optional<plat::NSItemProvider::Options>& options,
              plat::NSItemProvider::ItemCompletion completionHandler) {
    provider.loadItem(value(type), options, std::move(completionHandler));
}

// Items without an attachment list add nothing, and a provider attached twice appears twice. The
// result shares ownership of the providers, so they outlive the items if need be.
std::vector<ItemProviderPtr> itemProviders(const std::vector<ExtensionItemPtr>& items) {
    std::vector<ItemProviderPtr> providers;
    for (const auto& item : items)
        if (item->attachments)
            providers.insert(providers.end(), item->attachments->begin(), item->attachments->end());
    return providers;
}

ItemProviderPtr
firstItemProviderWithRepresentationConfirming(const std::vector<ExtensionItemPtr>& items,
                                              TypeIdentifierEnum type) {
    // The one-argument overload builds the whole list before the first test. The list lives until
    // the loop ends, and returning copies the shared pointer out of it.
    for (const auto& p : itemProviders(items))
        if (conformsWithoutOptions(*p, type))
            return p;
    return nullptr;
}

// Keeps the order and any duplicates of the flattened list. The inner call has one argument and so
// picks the other overload; it is not a recursion.
std::vector<ItemProviderPtr> itemProviders(const std::vector<ExtensionItemPtr>& items,
                                           TypeIdentifierEnum type) {
    std::vector<ItemProviderPtr> providers;
    for (const auto& p : itemProviders(items))
        if (conformsWithoutOptions(*p, type))
            providers.push_back(p);
    return providers;
}

// Lines are ordered by item, then attachment, then the order of typeIdentifiers; a type listed
// twice gives its line twice.
std::vector<std::string>
renderAvailabilityOf(const std::vector<ExtensionItemPtr>& items,
                     const std::vector<TypeIdentifierEnum>& typeIdentifiers,
                     const std::optional<std::string>&) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Skipped items still use up an index, so the numbers match positions in the caller's
        // list. With a first item without attachments and a second whose second attachment
        // conforms, the line starts "Item 1, attachment 1".
        if (!items[i]->attachments)
            continue;
        const auto& attachments = *items[i]->attachments;
        for (std::size_t j = 0; j < attachments.size(); ++j)
            for (auto t : typeIdentifiers)
                if (conformsWithoutOptions(*attachments[j], t))
                    lines.push_back("Item " + std::to_string(i) + ", attachment " +
                                    std::to_string(j) + " has representation \"" + value(t) + "\"");
    }
    return lines;
}

std::vector<std::string> render(const plat::NSExtensionItem& item,
                                const std::optional<std::string>& prefix) {
    std::vector<std::string> lines;
    // The same label goes into the first and last line, so that the blocks of several items can be
    // told apart in a log.
    const std::string id = identity(&item);
    lines.push_back("NSExtensionItem " + id + " ---------------------------:");
    // An absent list writes no line at all, while a present but empty one writes "(count=0)".
    if (item.attachments) {
        lines.push_back("-> .attachments (count=" + std::to_string(item.attachments->size()) +
                        "):");
        for (std::size_t k = 0; k < item.attachments->size(); ++k) {
            const auto& a = (*item.attachments)[k];
            // Joins the registered identifiers with ", "; the separator is left out as long as
            // nothing has been added.
            std::string types;
            for (const auto& t : a->registeredTypeIdentifiers())
                types += (types.empty() ? "" : ", ") + t;
            lines.push_back("    #" + std::to_string(k) + " " + types + ": " +
                            withoutWhitespace(a->debugDescription()) +
                            " suggestedName:" + a->suggestedName().value_or("nil"));
        }
    }
    if (item.attributedTitle)
        lines.push_back("-> .attributedTitle: \"" + item.attributedTitle->string() + "\"");
    if (item.attributedContentText)
        lines.push_back("-> .attributedContentText: \"" + item.attributedContentText->string() +
                        "\"");
    // The info is fetched once and kept for the loop; an absent and an empty dictionary both write
    // nothing.
    if (auto info = item.userInfo(); info && !info->empty()) {
        lines.push_back("-> .userInfo dictionary (" + std::to_string(info->size()) + " entries):");
        // Only the attachments entry loses its whitespace. Other values are printed as they are
        // and may contain line breaks.
        for (const auto& [key, printed] : *info)
            lines.push_back("    " + key + ": " +
                            (key == plat::NSExtensionItemAttachmentsKey ? withoutWhitespace(printed)
                                                                        : printed));
    }
    lines.push_back("/\\ -- END " + id + " ----------------------------------");
    return prefixingLinesWith(lines, prefix);
}

namespace detail {

// Backs both public loads from an extension item. The result tells whether an attachment
// conformed, not whether a load succeeded, since outcomes reach only the completion.
bool loadEachRegistered(const plat::NSExtensionItem& item, TypeIdentifierEnum type,
                        const std::optional<plat::NSItemProvider::Options>& options,
                        const plat::NSItemProvider::ItemCompletion& completion) {
    if (!item.attachments || item.attachments->empty())
        return false;
    bool any = false;
    const std::string asked = value(type);
    for (const auto& a : *item.attachments) {
        if (!a->hasItemConformingToTypeIdentifier(asked))
            continue;
        any = true;
        // The conformance test decides about the whole attachment, and then everything it
        // registered is loaded, not just the type asked for. An attachment with three registered
        // identifiers starts three loads with the same completion.
        for (const auto& registered : a->registeredTypeIdentifiers())
            a->loadItem(registered, options, completion);
    }
    return any;
}

} // namespace detail

bool loadItem(const plat::NSExtensionItem& item, TypeIdentifierEnum type,
              const std::optional<plat::NSItemProvider::Options>& options,
              plat::NSItemProvider::ItemCompletion completionHandler) {
    return detail::loadEachRegistered(
        item, type, options,
        [completionHandler](std::optional<std::any> loaded, std::optional<plat::NSError> error) {
            if (completionHandler)
                completionHandler(std::move(loaded), std::move(error));
        });
}

std::vector<std::string> prefixingLinesWith(const std::vector<std::string>& lines,
                                            const std::optional<std::string>& prefix) {
    auto copy = lines;
    prefixLinesWith(copy, prefix);
    return copy;
}

// Changes the lines in place, empty lines included, and a second call puts its prefix in front of
// the first. Without a prefix nothing changes.
void prefixLinesWith(std::vector<std::string>& lines, const std::optional<std::string>& prefix) {
    if (!prefix)
        return;
    for (auto& line : lines)
        line = *prefix + line;
}

} // namespace tz
