#pragma once
// Drag-and-drop as values: operations, pasteboards, dragged items and the dragging information
// a destination is asked with. Nothing here starts or tracks a drag on screen.
//
// - Pasteboards are the platform's (NSPasteboard.hpp); a drag names the one it carries.
// - A dragging item's object is any NSObject; URLs travel as NSURL objects. Enumerating the
//   items with a class list gives the items whose object is of one of the classes (none given:
//   every item), in order, with their index.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/appkit/NSPasteboard.hpp"
#include "platform/foundation/NSObject.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/NSImage.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

struct NSDragOperation {
    std::uint64_t rawValue = 0;
    static constexpr std::uint64_t none = 0;
    static constexpr std::uint64_t copy = 1;
    static constexpr std::uint64_t link = 2;
    static constexpr std::uint64_t generic = 4;
    static constexpr std::uint64_t private_ = 8;
    static constexpr std::uint64_t move = 16;
    static constexpr std::uint64_t delete_ = 32;
    static constexpr std::uint64_t every = ~std::uint64_t{0};
    bool contains(std::uint64_t bits) const { return (rawValue & bits) == bits; }
    friend bool operator==(const NSDragOperation&, const NSDragOperation&) = default;
};

using NSPasteboardRef = std::shared_ptr<NSPasteboard>;
// "<NSPasteboard: name>"
std::string describePasteboard(const NSPasteboard& pasteboard);

// A URL as an object, as pasteboards and dragging items carry it.
class NSURL final : public NSObject {
public:
    explicit NSURL(URL url)
        : url_(std::move(url)) {}
    const URL& url() const { return url_; }
    // The URL itself for a file URL, nothing otherwise.
    std::optional<URL> filePathURL() const;
    std::string description() const override { return url_.absoluteString(); }

private:
    URL url_;
};

class NSDraggingImageComponent final : public NSObject {
public:
    explicit NSDraggingImageComponent(std::string key)
        : key_(std::move(key)) {}
    const std::string& key() const { return key_; }
    const NSImageRef& contents() const { return contents_; }
    void setContents(NSImageRef image) { contents_ = std::move(image); }
    const CGRect& frame() const { return frame_; }
    void setFrame(const CGRect& frame) { frame_ = frame; }

private:
    std::string key_;
    NSImageRef contents_;
    CGRect frame_;
};

class NSDraggingItem final : public NSObject {
public:
    explicit NSDraggingItem(NSObjectRef item)
        : item_(std::move(item)) {}
    const NSObjectRef& item() const { return item_; }
    const CGRect& draggingFrame() const { return draggingFrame_; }
    void setDraggingFrame(const CGRect& frame) { draggingFrame_ = frame; }
    // "<NSDraggingItem: item>"
    std::string description() const override;

private:
    NSObjectRef item_;
    CGRect draggingFrame_;
};

using NSDraggingItemRef = std::shared_ptr<NSDraggingItem>;

// What a drag destination is told of the drag.
class NSDraggingInfo {
public:
    virtual ~NSDraggingInfo() = default;
    // The source as it describes itself, or nothing.
    virtual NSObjectRef draggingSource() const = 0;
    virtual std::int64_t draggingSequenceNumber() const = 0;
    virtual NSPasteboardRef draggingPasteboard() const = 0;
    virtual std::int64_t numberOfValidItemsForDrop() const = 0;
    virtual NSDragOperation draggingSourceOperationMask() const = 0;
    // The block gets each matching item and its index; setting stop ends the walk.
    using ItemBlock = std::function<void(const NSDraggingItem&, std::int64_t, bool& stop)>;
    virtual void enumerateDraggingItems(const std::vector<std::type_index>& classes,
                                        const ItemBlock& block) const = 0;
};

// A dragging info made of values, for tests and for views that simulate drops.
class NSDraggingInfoValue final : public NSDraggingInfo {
public:
    NSDraggingInfoValue(NSObjectRef source, std::int64_t sequenceNumber, NSPasteboardRef pasteboard,
                        std::vector<NSDraggingItemRef> items,
                        NSDragOperation operations = {NSDragOperation::every})
        : source_(std::move(source))
        , sequenceNumber_(sequenceNumber)
        , pasteboard_(std::move(pasteboard))
        , items_(std::move(items))
        , operations_(operations) {}

    NSObjectRef draggingSource() const override { return source_; }
    std::int64_t draggingSequenceNumber() const override { return sequenceNumber_; }
    NSPasteboardRef draggingPasteboard() const override { return pasteboard_; }
    std::int64_t numberOfValidItemsForDrop() const override {
        return static_cast<std::int64_t>(items_.size());
    }
    NSDragOperation draggingSourceOperationMask() const override { return operations_; }
    void enumerateDraggingItems(const std::vector<std::type_index>& classes,
                                const ItemBlock& block) const override;

private:
    NSObjectRef source_;
    std::int64_t sequenceNumber_;
    NSPasteboardRef pasteboard_;
    std::vector<NSDraggingItemRef> items_;
    NSDragOperation operations_;
};

} // namespace plat
