#pragma once
// Developer aids: drag-and-drop, highlight states and the responder chain as readable lines,
// drag image components in one call, and screen utilities. Printers write plain lines to
// standard output. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSCollectionViewLayout.hpp"
#include "platform/appkit/NSDragging.hpp"
#include "platform/appkit/NSResponder.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/graphics/NSImage.hpp"

namespace tzmac {

std::string tzDescription(plat::NSCollectionViewItemHighlightState state);

std::vector<std::string> tzRender(plat::NSDragOperation operation);
void tzDebugPrint(plat::NSDragOperation operation);

// NSDraggingImageComponent(key:image:frame:)
std::shared_ptr<plat::NSDraggingImageComponent>
draggingImageComponent(const std::string& key, const plat::NSImageRef& image,
                       const plat::CGRect& frame);

std::vector<std::string> tzRender(const plat::NSDraggingInfo& info);

void tzPrintAll(const plat::NSResponder& responder);

bool isRetina(const plat::NSScreen& screen);
std::shared_ptr<plat::NSScreen> menuBarScreen();
// The whole screen in points; nothing (with a printed line) when it cannot be read.
std::optional<plat::NSImageRef> capture(const plat::NSScreen& screen);

} // namespace tzmac
