/*
 * Lays out subviews by setting frames directly and prints facts about a view tree. The tree
 * printouts are recursive: a view's own line is written before its subviews are visited, so the
 * output reads top down. Apart from the flow, which moves subviews, these functions only read the
 * views and write text through print.
 */
#include "tolvane/layout/ViewLayoutDiagnostics.hpp"

#include <cstdio>
#include <typeinfo>

#include "platform/runtime/TextForms.hpp"

namespace tz {

namespace {

void print(const std::string& text) {
    // The length is passed, so a zero byte inside a description does not cut the text short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

void tzFlowLayoutSubviews(plat::NSView& self) {
    const auto subviews = self.subviews();
    plat::CGFloat x = 0, y = 0;
    for (const auto& v : subviews) {
        const plat::CGSize size = v->bounds().size;
        // With a width of 100 and subviews 60×20 and 50×30, 60 + 50 exceeds 100, so the second
        // goes to (0, 30).
        if (x + size.width > self.frame().size.width) {
            y += size.height;
            x = 0;
        }
        v->setFrame(plat::CGRect(plat::CGPoint{x, y}, v->frame().size));
        x += v->frame().size.width;
    }
}

void tzPrintRecursiveDescription(
    plat::NSView& self, int depth,
    const std::function<std::optional<std::string>(plat::NSView&)>& descriptionAdderBlock) {
    // A negative depth gives no dashes instead of turning into a huge unsigned count. The
    // recursion still counts up from it: from -1, both the root and its children print without
    // dashes.
    std::string line(static_cast<std::size_t>(depth > 0 ? depth : 0), '-');
    line += plat::objectClassName(&self, typeid(self)) + "(" +
            plat::format("%p", static_cast<const void*>(&self)) +
            "):" + plat::describe(self.frame()) + ", " + plat::describe(self.bounds().origin);
    if (descriptionAdderBlock) {
        if (auto extra = descriptionAdderBlock(self)) {
            line += *extra;
        }
    }
    print(line + "\n");
    const auto subviews = self.subviews();
    for (const auto& v : subviews) {
        tzPrintRecursiveDescription(*v, depth + 1, descriptionAdderBlock);
    }
}

void tzRecursiveDescription(plat::NSView& self, int depth) {
    tzPrintRecursiveDescription(self, depth, nullptr);
}

void tzPrintIntrinsicContentSize(plat::NSView& self) {
    using O = plat::NSLayoutConstraint::Orientation;
    print("ics = " + plat::describe(self.intrinsicContentSize()) + ", chp-H" +
          plat::describe(self.contentHuggingPriority(O::horizontal)) + ", chp-V" +
          plat::describe(self.contentHuggingPriority(O::vertical)) + ", ccr-H" +
          plat::describe(self.contentCompressionResistancePriority(O::horizontal)) + ", ccr-V" +
          plat::describe(self.contentCompressionResistancePriority(O::vertical)) + "\n");
}

void testAmbiguity(plat::NSView& self) {
    if (self.hasAmbiguousLayout()) {
        print("hasAmbiguousLayout view " + self.description() +
              " (frame=" + plat::describe(self.frame()) + ")\n");
    }
    const auto subviews = self.subviews();
    for (const auto& v : subviews) {
        testAmbiguity(*v);
    }
}

} // namespace tz
