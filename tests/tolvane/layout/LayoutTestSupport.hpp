/*
 * Gives each fixture-based test a flipped 400 × 300 root with five children ready for constraints,
 * and turns constraints back into text by looking up their items in a map of names. A test
 * registers further items with name, builds its constraints and compares what spell returns with
 * an expected string. expectBuilders takes a table along the same path: it calls a row's builder
 * once, spells the list and checks the active flags. The map is keyed by raw address, so SetUp
 * clears it whenever it replaces the views.
 */
#pragma once
// What the layout vocabulary's tests share: a receiver with named subviews, and constraints
// spelt out in the notation of their contracts ("a.right == b.left - 8", "x @250" for a
// priority below required), so a table row shows items, attributes, relation, multiplier and
// signed constant at a glance.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSView.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"

namespace tz::testing {

class FlippedView : public plat::NSView {
public:
    using plat::NSView::NSView;
    // With y growing downwards, a top inset of 10 puts a child at y = 10; in a plain NSView y
    // counts from the bottom.
    bool isFlipped() const override { return true; }
};

// A stand-in control of a fixed intrinsic size (and, when given, first baseline).
class StandIn : public plat::NSView {
public:
    explicit StandIn(plat::CGSize size, plat::CGFloat baseline = 0)
        : size_(size)
        , baseline_(baseline) {}
    plat::CGSize intrinsicContentSize() const override { return size_; }
    plat::CGFloat firstBaselineOffsetFromTop() const override { return baseline_; }

private:
    plat::CGSize size_;
    plat::CGFloat baseline_;
};

inline std::string number(double value) {
    // %g drops trailing zeros, so 5.0 prints as 5 and 0.5 stays 0.5, as the expected strings have
    // it.
    return plat::format("%g", value);
}

// One row of a builder table: what it makes, and whether it comes active.
struct BuilderCase {
    const char* name;
    std::function<LayoutConstraints()> build;
    std::vector<std::string> expected;
    bool active;
};

class LayoutVocabularyTest : public ::testing::Test {
protected:
    // Some tests call this again between table rows, so it has to rebuild the whole state and not
    // rely on a new fixture object.
    void SetUp() override {
        views.clear();
        names.clear();
        self = std::make_shared<FlippedView>(plat::CGRect(0, 0, 400, 300));
        name(self, "self");
        for (const char* n : {"a", "b", "c", "d", "e"}) {
            auto v = std::make_shared<plat::NSView>();
            v->setTranslatesAutoresizingMaskIntoConstraints(false);
            self->addSubview(v);
            name(v, n);
            views.push_back(v);
        }
        a = views[0], b = views[1], c = views[2], d = views[3], e = views[4];
    }

    void name(const std::shared_ptr<plat::LayoutItem>& item, std::string text) {
        names[item.get()] = std::move(text);
    }

    std::string spell(const LayoutConstraint& k) const {
        const char* relations[] = {"<=", "==", ">="};
        auto itemName = [&](const std::shared_ptr<plat::LayoutItem>& item) {
            auto it = names.find(item.get());
            return it == names.end() ? std::string("?") : it->second;
        };
        std::string text = itemName(k->firstItem()) + "." +
                           plat::attributeName(k->firstAttribute()) + " " +
                           relations[static_cast<int>(k->relation()) + 1] + " ";
        if (k->secondItem()) {
            text += itemName(k->secondItem()) + "." + plat::attributeName(k->secondAttribute());
            if (k->multiplier() != 1) {
                text += " × " + number(k->multiplier());
            }
            if (k->constant() != 0) {
                // The sign becomes the operator and the number is printed without it: -3 gives " -
                // 3".
                text += (k->constant() < 0 ? " - " : " + ") + number(std::abs(k->constant()));
            }
        } else {
            // With no second item the constant stands alone, zero included, and the multiplier is
            // not shown.
            text += number(k->constant());
        }
        if (k->priority() != 1000) {
            text += " @" + number(k->priority());
        }
        return text;
    }

    std::vector<std::string> spell(const LayoutConstraints& list) const {
        std::vector<std::string> texts;
        for (const auto& k : list) {
            texts.push_back(spell(k));
        }
        return texts;
    }

    // An empty list passes for either state, so a builder row that makes nothing is checked only
    // by its empty text list.
    static bool allActive(const LayoutConstraints& list, bool active) {
        for (const auto& k : list) {
            if (k->isActive() != active) {
                return false;
            }
        }
        return true;
    }

    template <class Cases>
    void expectBuilders(const Cases& cases) {
        for (const auto& c : cases) {
            const LayoutConstraints list = c.build();
            EXPECT_EQ(spell(list), c.expected) << c.name;
            EXPECT_TRUE(allActive(list, c.active))
                << c.name << (c.active ? ": not all active" : ": not all inactive");
        }
    }

    std::shared_ptr<plat::NSView> self;
    std::vector<plat::NSViewRef> views;
    plat::NSViewRef a, b, c, d, e;
    std::map<const plat::LayoutItem*, std::string> names;
};

} // namespace tz::testing
