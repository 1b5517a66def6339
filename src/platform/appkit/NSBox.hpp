#pragma once
// Boxes, as far as they are used: a separator, a one-point line in the separator colour along
// the longer side of the box, centred across it. A horizontal separator (at least as wide as it
// is high) is one point high by nature, with no natural width; a vertical one one point wide.
// Other box types draw nothing of their own.

#include "platform/appkit/NSView.hpp"

namespace plat {

enum class NSBoxType { primary = 0, separator = 2, custom = 4 };

class NSBox : public NSView {
public:
    explicit NSBox(const CGRect& frame = CGRect::zero)
        : NSView(frame) {}

    NSBoxType boxType() const { return boxType_; }
    void setBoxType(NSBoxType type);

    CGSize intrinsicContentSize() const override;
    void draw(const CGRect& dirtyRect) override;

private:
    NSBoxType boxType_ = NSBoxType::primary;
};

} // namespace plat
