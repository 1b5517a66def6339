#pragma once
// The pasteboard over the X11 clipboard. NSPasteboard::general() reads the CLIPBOARD selection
// on a display connection of its own, opened from DISPLAY on first use (retried while it fails).
//
// - types(): the owner's TARGETS as type identifiers: UTF8_STRING and "text/plain;charset=utf-8"
//   give UTF-8 plain text, "text/uri-list" the file URL type, any other MIME type the identifier
//   the type table gives it; a target without an identifier keeps its atom name. TARGETS,
//   MULTIPLE, TIMESTAMP, SAVE_TARGETS, DELETE and INCR are no types; a type listed twice counts
//   once (the first target that gives it is the one read). Without a display there are no types
//   (absent); with no owner the list is empty.
// - pasteboardItems(): one item holding every type; an empty list with no owner; absent without
//   a display.
// - data(forType) converts the selection to that type's target; a transfer announced as INCR is
//   gathered in its chunks. Every request (the conversion and each chunk) waits at most a second;
//   an owner that does not answer in time, refuses, or a type not offered gives nothing. One
//   conversion (TARGETS too) brings at most transferLimits().bytes (64 MiB) and takes at most
//   transferLimits().seconds (10 s), so an owner that sends without end cannot hold the reader:
//   past either it gives nothing, with an error line, and the next read opens a connection of
//   its own, which hears nothing more of that transfer.
// - string(forType) and propertyList(forType) exist only for types that conform to public.text
//   and for the URL types, and only when the data is valid UTF-8: the text, and the text as a
//   property-list string.
// - readObjects with the URL class reads "text/uri-list" (lines not starting with "#", each a
//   URL), and otherwise a UTF-8 text that is one URL.
// - X errors while reading (an owner listing an atom that does not exist) are logged and the
//   read goes on; they never end the program.
// - The pasteboard is read-only here: nothing in this program owns a selection.
//
// Names and types are this layer's values: identifiers from the type table where one exists, our
// own otherwise. Filename and file-contents types of an extension follow one pattern:
// "NSTypedFilenamesPboardType:<ext>" and "NSTypedFileContentsPboardType:<ext>".

#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat {

using NSPasteboardType = std::string;
using NSPasteboardName = std::string;

extern const NSPasteboardType NSPasteboardTypeString;
extern const NSPasteboardType NSPasteboardTypePDF;
extern const NSPasteboardType NSPasteboardTypeTIFF;
extern const NSPasteboardType NSPasteboardTypePNG;
extern const NSPasteboardType NSPasteboardTypeRTF;
extern const NSPasteboardType NSPasteboardTypeRTFD;
extern const NSPasteboardType NSPasteboardTypeHTML;
extern const NSPasteboardType NSPasteboardTypeTabularText;
extern const NSPasteboardType NSPasteboardTypeFont;
extern const NSPasteboardType NSPasteboardTypeRuler;
extern const NSPasteboardType NSPasteboardTypeColor;
extern const NSPasteboardType NSPasteboardTypeSound;
extern const NSPasteboardType NSPasteboardTypeMultipleTextSelection;
extern const NSPasteboardType NSPasteboardTypeTextFinderOptions;
extern const NSPasteboardType NSPasteboardTypeURL;
extern const NSPasteboardType NSPasteboardTypeFileURL;
extern const NSPasteboardType NSFileContentsPboardType;

extern const NSPasteboardName NSGeneralPboard; // "CLIPBOARD"
extern const NSPasteboardName NSFontPboard;
extern const NSPasteboardName NSRulerPboard;
extern const NSPasteboardName NSFindPboard;
extern const NSPasteboardName NSDragPboard; // "XdndSelection"

NSPasteboardType NSCreateFilenamePboardType(std::string_view fileExtension);
NSPasteboardType NSCreateFileContentsPboardType(std::string_view fileExtension);

enum class NSPasteboardReadingClass { url, string };
using NSPasteboardObject = std::variant<URL, std::string>;

class NSPasteboard;

// One item of what the pasteboard holds; reads go to the pasteboard.
class NSPasteboardItem final {
public:
    NSPasteboardItem(std::shared_ptr<NSPasteboard> pasteboard, std::vector<NSPasteboardType> types)
        : pasteboard_(std::move(pasteboard))
        , types_(std::move(types)) {}

    const std::vector<NSPasteboardType>& types() const { return types_; }
    std::optional<Data> data(const NSPasteboardType& type) const;
    std::optional<std::string> string(const NSPasteboardType& type) const;
    std::optional<PropertyListValue> propertyList(const NSPasteboardType& type) const;
    // "<NSPasteboardItem: 0x...>"
    std::string description() const;

private:
    std::shared_ptr<NSPasteboard> pasteboard_;
    std::vector<NSPasteboardType> types_;
};

class NSPasteboard final : public std::enable_shared_from_this<NSPasteboard> {
public:
    static std::shared_ptr<NSPasteboard> general();
    // A pasteboard over the X11 selection of that name, with a connection of its own.
    static std::shared_ptr<NSPasteboard> withName(NSPasteboardName name);

    const NSPasteboardName& name() const { return name_; }
    std::optional<std::vector<NSPasteboardType>> types();
    std::optional<std::vector<std::shared_ptr<NSPasteboardItem>>> pasteboardItems();
    std::optional<Data> data(const NSPasteboardType& type);
    std::optional<std::string> string(const NSPasteboardType& type);
    std::optional<PropertyListValue> propertyList(const NSPasteboardType& type);
    std::optional<std::vector<NSPasteboardObject>>
    readObjects(const std::vector<NSPasteboardReadingClass>& classes);

    // Whether the type has a string and property-list form (see above).
    static bool hasTextForm(std::string_view type);

    struct TransferLimits {
        std::size_t bytes = std::size_t{64} << 20;
        double seconds = 10;
    };
    TransferLimits transferLimits();
    void setTransferLimits(TransferLimits limits);

    struct Connection;
    // Made through general() or withName() only: its items refer to it.
    struct PassKey {};
    NSPasteboard(PassKey, NSPasteboardName name);
    ~NSPasteboard();
    NSPasteboard(const NSPasteboard&) = delete;
    NSPasteboard& operator=(const NSPasteboard&) = delete;

private:
    // The types with the target each is read from; absent without a display.
    std::optional<std::vector<std::pair<NSPasteboardType, std::string>>> offeredTypes();
    // The selection converted to the target on the open connection; nothing without an owner
    // when asked so, or when the conversion fails.
    std::optional<std::vector<std::uint8_t>> convert(const std::string& target,
                                                     bool onlyWithAnOwner);

    const NSPasteboardName name_;
    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
    TransferLimits limits_;
};

} // namespace plat
