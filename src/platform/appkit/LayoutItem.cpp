/*
 * Anchors the class here by defining its virtual destructor out of line.
 */
#include "platform/appkit/LayoutItem.hpp"

namespace plat {

LayoutItem::~LayoutItem() = default;

} // namespace plat
