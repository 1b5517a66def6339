#pragma once
// The layout of one view tree (a window's content view, or a detached root): its active
// constraints in one LayoutSolver, kept up to date incrementally, and the pass that writes the
// solved frames.
//
// - Items take part when a constraint names them, with every ancestor up to the root. Each has
//   four variables: the left, top, width and height of its alignment rectangle, measured from
//   the root's top-left corner, y down.
// - The root is pinned at (0, 0) with its size an edit (a window resize moves it). A translated
//   view (translatesAutoresizingMaskIntoConstraints, the default) is an input: its frame binds
//   it to its superview by required constraints, and the solver never moves it. A view with
//   translation off gets, per axis with an intrinsic size, size >= intrinsic at its compression
//   resistance and <= intrinsic at its hugging priority; the size is measured once per
//   invalidation.
// - The pass brings the inputs in and writes frames in superview coordinates, parents first,
//   edges rounded to the pixel grid, unchanged frames left alone. When frames it writes resize
//   translated subviews (their masks), it solves again with their new frames, a few rounds at
//   most (then it logs).
// - A fitting engine lays out a view's subtree on its own, the root's size free and pulled
//   toward zero at priority 50; it leaves every item and frame alone.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/appkit/LayoutSolver.hpp"
#include "platform/appkit/NSLayoutConstraint.hpp"
#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class LayoutItem;
class NSView;

class LayoutEngine {
public:
    enum class Mode { live, fitting };

    LayoutEngine(NSView& root, Mode mode);
    ~LayoutEngine();
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    // Adds every active constraint installed in the root's tree.
    void build();
    void add(NSLayoutConstraint& constraint);
    void remove(NSLayoutConstraint& constraint);
    // Its constant or priority changed.
    void constraintChanged(NSLayoutConstraint& constraint);
    // A view has a new frame; true when it is an input (a translated view or the root).
    bool itemMoved(LayoutItem& item);
    void intrinsicContentSizeInvalidated(NSView& view);

    void layout();
    bool isAmbiguous(LayoutItem& item);
    // The root's size (fitting engines).
    CGSize fittingSize();

    // Lets go of every item: the tree changed shape and a new engine will be built.
    void detach();
    bool isDetached() const { return detached_; }
    // Within layout(): frame changes it causes are taken in the same pass.
    bool isLayingOut() const { return layingOut_; }

private:
    using Variable = LayoutSolver::Variable;
    using ConstraintId = LayoutSolver::ConstraintId;

    struct Record {
        LayoutItem* item = nullptr;
        NSView* view = nullptr; // nullptr for a guide
        Record* parent = nullptr;
        int depth = 0;
        Variable left = 0, top = 0, width = 0, height = 0;
        int uses = 0;
        bool isRoot = false;
        bool translated = false;
        NSEdgeInsets insets;
        CGFloat baseline = 0;
        // Translated views: the frame the mask constraints hold.
        std::array<std::optional<ConstraintId>, 4> mask;
        CGRect maskFrame;
        // Views with translation off: width >=, width <=, height >=, height <=.
        std::array<std::optional<ConstraintId>, 4> sizing;
        std::array<double, 4> sizingPriority{};
        std::array<double, 4> sizingConstant{};
        bool dirty = false;
        // The last pass's frame edges, from the root's top-left corner, y down.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    struct Entry {
        NSLayoutConstraint* constraint = nullptr;
        Record* first = nullptr;
        Record* second = nullptr;
        Record* ancestor = nullptr;
        std::optional<ConstraintId> id;
        double priority = 0;
        bool rejected = false;
    };
    // What a solver constraint is, for the conflict report.
    struct Owner {
        const NSLayoutConstraint* constraint = nullptr;
        Record* record = nullptr;
        const char* what = "";
    };

    Record* recordFor(LayoutItem& item);
    void retain(Record* record);
    void release(Record* record);
    void addItemConstraints(Record& record);
    void removeItemConstraints(Record& record);
    void markDirty(Record& record);

    bool buildExpression(const Entry& entry, LayoutSolver::Expression& expression) const;
    void addTerms(LayoutSolver::Expression& expression, const Record& record,
                  NSLayoutConstraint::Attribute attribute, double coefficient) const;
    void tryAdd(Entry& entry);
    void reject(Entry& entry, const std::vector<ConstraintId>& conflicts, const char* why);
    std::string describe(ConstraintId id) const;

    std::array<LayoutSolver::Expression, 4> maskExpressions(const Record& record) const;
    void updateMask(Record& record);
    void updateSizing(Record& record);
    void setInternal(std::optional<ConstraintId>& slot, LayoutSolver::Expression expression,
                     LayoutSolver::Relation relation, double priority, Record& record,
                     const char* what);
    void syncRoot();
    bool sync();
    void writeFrames();
    const std::vector<Record*>& ordered();

    NSView& root_;
    Mode mode_;
    LayoutSolver solver_;
    std::unordered_map<const LayoutItem*, std::unique_ptr<Record>> records_;
    std::unordered_map<const NSLayoutConstraint*, Entry> entries_;
    std::unordered_map<ConstraintId, Owner> owners_;
    std::vector<Record*> dirty_;
    std::vector<Record*> order_;
    bool orderValid_ = false;
    std::vector<std::unique_ptr<Record>> graveyard_; // records released while writing
    Record* rootRecord_ = nullptr;
    CGSize rootSize_{-1, -1};
    bool rootDirty_ = true;
    bool writing_ = false;
    bool layingOut_ = false;
    bool building_ = false;
    bool detached_ = false;
    bool unsettledLogged_ = false;
};

} // namespace plat
