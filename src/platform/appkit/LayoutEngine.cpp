/*
 * Turns layout constraints into solver constraints and solved values back into frames. Items get
 * their records on demand, and a record lives as long as constraint entries or child records count
 * a use of it. Constraint changes reach the solver at once, while new frames and invalidated sizes
 * are only queued until sync() feeds them in. Setting a frame can queue more work through
 * callbacks, so layout() alternates sync() and writeFrames() until nothing is left. Raw record
 * pointers run through the queues and the write order, which is why release() has to clean those
 * up too.
 */
#include "platform/appkit/LayoutEngine.hpp"

#include <algorithm>
#include <cmath>

#include "platform/appkit/NSLayoutGuide.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

using Attribute = NSLayoutConstraint::Attribute;
using Expression = LayoutSolver::Expression;
using SolverRelation = LayoutSolver::Relation;

// The root's size gives way to nothing below required.
constexpr double editPriority = 999.9999999;
constexpr double fittingPull = NSLayoutConstraint::priorityFittingSizeCompression;
// Without a bound, subviews that resize on every write could keep layout() looping forever.
constexpr int maxRounds = 4;

const Logger& log() {
    static const Logger l("plat.appkit", "Layout");
    return l;
}

double clampPriority(double p) {
    return std::clamp(p, 1.0, LayoutSolver::required);
}

SolverRelation solverRelation(NSLayoutConstraint::Relation r) {
    switch (r) {
    case NSLayoutConstraint::Relation::lessThanOrEqual:
        return SolverRelation::lessThanOrEqual;
    case NSLayoutConstraint::Relation::greaterThanOrEqual:
        return SolverRelation::greaterThanOrEqual;
    case NSLayoutConstraint::Relation::equal:
        break;
    }
    return SolverRelation::equal;
}

// A measured length: none when negative or not finite.
std::optional<double> metric(CGFloat value) {
    if (!std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

LayoutEngine::LayoutEngine(NSView& root, Mode mode)
    : root_(root)
    , mode_(mode) {
    // The root's record has to come first: the walk up in recordFor() ends at it, and syncRoot()
    // needs the edit variables that making it registers.
    rootRecord_ = recordFor(root_);
    rootRecord_->uses = 1; // the root stays while the engine does
    syncRoot();
}

LayoutEngine::~LayoutEngine() {
    detach();
}

// Repeated calls do nothing. The records themselves stay until the engine is destroyed, so a
// writeFrames() that is still running can finish its loop over them.
void LayoutEngine::detach() {
    if (detached_) {
        return;
    }
    detached_ = true;
    // Only a live engine sets the back pointers. A fitting engine that cleared them would cut the
    // items off from their live engine.
    if (mode_ == Mode::live) {
        for (auto& [item, record] : records_) {
            record->item->engine_ = nullptr;
        }
    }
}

// Items -----------------------------------------------------------------------------------------

LayoutEngine::Record* LayoutEngine::recordFor(LayoutItem& item) {
    // Finds the item's record or makes it, with any missing ancestors first through the recursion.
    // A new record starts with no uses, so the caller has to retain it or release() will not get
    // to free it.
    if (auto it = records_.find(&item); it != records_.end()) {
        return it->second.get();
    }
    auto record = std::make_unique<Record>();
    record->item = &item;
    record->view = item.asView();
    if (record->view == &root_) {
        record->isRoot = true;
    } else {
        LayoutItem* parent = nullptr;
        if (record->view) {
            parent = record->view->parent_;
        } else {
            parent = item.layoutNode();
        }
        if (!parent) {
            // The walk ran out of parents without meeting the root, so the item belongs to another
            // tree and has no coordinates here.
            fatalError("LayoutEngine: " + item.description() + " is not in the laid-out tree");
        }
        record->parent = recordFor(*parent);
        // A child counts as a use of its parent, so the ancestors a position depends on outlive
        // it. release() gives this use back.
        ++record->parent->uses;
        record->depth = record->parent->depth + 1;
    }
    record->left = solver_.makeVariable();
    record->top = solver_.makeVariable();
    record->width = solver_.makeVariable();
    record->height = solver_.makeVariable();
    if (record->view) {
        record->insets = record->view->alignmentRectInsets();
        const CGFloat b = record->view->firstBaselineOffsetFromTop();
        record->baseline = std::isfinite(b) ? b : 0;
        // The flag is read only here, as are the insets above; the record keeps both for its whole
        // life.
        record->translated =
            !record->isRoot && record->view->translatesAutoresizingMaskIntoConstraints();
    }
    // The record lives on the heap, so this pointer holds even when the map rehashes.
    Record* raw = record.get();
    records_.emplace(&item, std::move(record));
    if (mode_ == Mode::live) {
        item.engine_ = this;
    }
    orderValid_ = false;
    addItemConstraints(*raw);
    return raw;
}

void LayoutEngine::retain(Record* record) {
    if (record) {
        ++record->uses;
    }
}

// Drops one use, and on reaching zero frees the record and goes on to drop the parent's use. With
// a child at 1 and its parent at 2, the child goes and the parent stops at 1. The root keeps the
// use the constructor gave it. A null record is ignored, which lets remove() pass an entry's
// absent second item.
void LayoutEngine::release(Record* record) {
    while (record && --record->uses == 0) {
        Record* parent = record->parent;
        // The constraints go while the variables they mention still exist.
        removeItemConstraints(*record);
        solver_.releaseVariable(record->left);
        solver_.releaseVariable(record->top);
        solver_.releaseVariable(record->width);
        solver_.releaseVariable(record->height);
        if (mode_ == Mode::live) {
            record->item->engine_ = nullptr;
        }
        // The queue holds raw pointers, so a record that is freed must not stay in it.
        std::erase(dirty_, record);
        orderValid_ = false;
        auto it = records_.find(record->item);
        // writeFrames() is looping over raw pointers, so the record is parked until that loop
        // ends. Its count of zero tells the loop to skip it.
        if (writing_) {
            graveyard_.push_back(std::move(it->second));
        }
        records_.erase(it);
        record = parent;
    }
}

void LayoutEngine::addItemConstraints(Record& record) {
    if (record.isRoot) {
        const NSEdgeInsets& in = record.insets;
        // The variables describe the alignment rectangle, so the frame's corner lands on 0 when
        // left equals the left inset: an inset of 3 gives left - 3 = 0.
        setInternal(record.mask[0], Expression{{{record.left, 1}}, -in.left}, SolverRelation::equal,
                    LayoutSolver::required, record, "origin");
        setInternal(record.mask[1], Expression{{{record.top, 1}}, -in.top}, SolverRelation::equal,
                    LayoutSolver::required, record, "origin");
        if (mode_ == Mode::live) {
            // As edit variables, the width and height can be moved by suggestValue() on a window
            // resize without rebuilding any constraint.
            solver_.addEditVariable(record.width, editPriority);
            solver_.addEditVariable(record.height, editPriority);
        } else {
            // A weak pull toward zero makes the solver pick the smallest size that the stronger
            // constraints allow.
            setInternal(record.mask[2], Expression{{{record.width, 1}}, 0}, SolverRelation::equal,
                        fittingPull, record, "fitting size");
            setInternal(record.mask[3], Expression{{{record.height, 1}}, 0}, SolverRelation::equal,
                        fittingPull, record, "fitting size");
            updateSizing(record);
        }
    } else if (record.translated) {
        updateMask(record);
    } else if (record.view) {
        if (building_) {
            markDirty(record); // measured after the structure is in
        } else {
            updateSizing(record);
        }
    }
}

void LayoutEngine::removeItemConstraints(Record& record) {
    // Both sets are cleared, because a fitting root can fill slots in each.
    for (auto* slots : {&record.mask, &record.sizing}) {
        for (auto& slot : *slots) {
            if (slot) {
                owners_.erase(*slot);
                solver_.removeConstraint(*slot);
                slot.reset();
            }
        }
    }
    if (record.isRoot && mode_ == Mode::live) {
        solver_.removeEditVariable(record.width);
        solver_.removeEditVariable(record.height);
    }
}

void LayoutEngine::markDirty(Record& record) {
    // The flag keeps a record from being queued twice; sync() clears it when it takes the record
    // out.
    if (!record.dirty) {
        record.dirty = true;
        dirty_.push_back(&record);
    }
}

// Creates the constraint for an empty slot, or changes only the constant of an existing one.
// Terms, relation and priority are ignored in the second case, so a caller that needs a different
// priority must empty the slot first, as updateSizing() does. On a conflict the slot ends up empty
// and the conflict is logged.
void LayoutEngine::setInternal(std::optional<ConstraintId>& slot, Expression expression,
                               SolverRelation relation, double priority, Record& record,
                               const char* what) {
    std::vector<ConstraintId> conflicts;
    if (slot) {
        // After a failure the id is only forgotten and not passed to removeConstraint();
        // constraintChanged() treats a failed setConstant() the same way.
        if (solver_.setConstant(*slot, expression.constant, &conflicts)) {
            return;
        }
        owners_.erase(*slot);
        slot.reset();
    } else if (auto id =
                   solver_.addConstraint(std::move(expression), relation, priority, &conflicts)) {
        slot = id;
        owners_[*id] = Owner{nullptr, &record, what};
        return;
    }
    std::string others;
    for (ConstraintId c : conflicts) {
        others += (others.empty() ? "" : ", ") + describe(c);
    }
    log().error("Unable to satisfy the %{public}s of %{public}s, which conflicts with "
                "%{public}s; it is left out of the layout",
                what, record.item->description(), others);
}

std::array<Expression, 4> LayoutEngine::maskExpressions(const Record& record) const {
    const CGRect f = record.view->frame();
    const Record& p = *record.parent;
    const NSEdgeInsets& in = record.insets;
    const NSEdgeInsets& pin = p.insets;
    std::array<Expression, 4> e;
    // Frames are relative to the superview's frame, variables to alignment rectangles, so both
    // insets come in. With x = 20, an own left inset of 2 and a parent's of 5, left = parent left
    // + 17.
    e[0] = Expression{{{record.left, 1}, {p.left, -1}}, -(f.origin.x + in.left - pin.left)};
    // In an unflipped superview 100 high, without insets, a frame at y = 10 with height 30 has its
    // top 100 - 10 - 30 = 60 below the superview's top. The superview's height is a variable here,
    // so the view keeps its distance from the bottom edge while that height is being solved.
    if (p.view && p.view->isFlipped()) {
        e[1] = Expression{{{record.top, 1}, {p.top, -1}}, -(f.origin.y + in.top - pin.top)};
    } else {
        // The superview's y runs up: the frame's top lies its height above its bottom.
        e[1] = Expression{{{record.top, 1}, {p.top, -1}, {p.height, -1}},
                          -(in.top + pin.bottom - f.origin.y - f.size.height)};
    }
    e[2] = Expression{{{record.width, 1}}, -(f.size.width - in.left - in.right)};
    e[3] = Expression{{{record.height, 1}}, -(f.size.height - in.top - in.bottom)};
    return e;
}

void LayoutEngine::updateMask(Record& record) {
    const CGRect f = record.view->frame();
    const bool complete = std::all_of(record.mask.begin(), record.mask.end(),
                                      [](const auto& s) { return s.has_value(); });
    // A slot that a conflict left empty makes this incomplete, so the view is tried again at the
    // next update even with the same frame.
    if (complete && f.origin == record.maskFrame.origin && f.size == record.maskFrame.size) {
        return;
    }
    const auto e = maskExpressions(record);
    for (std::size_t i = 0; i < 4; ++i) {
        setInternal(record.mask[i], e[i], SolverRelation::equal, LayoutSolver::required, record,
                    "autoresizing mask");
    }
    record.maskFrame = f;
}

// Measures the view again and touches the solver only where a constant or priority differs from
// the last time. The four arrays below follow the order of the sizing slots: width at least, width
// at most, height at least, height at most.
void LayoutEngine::updateSizing(Record& record) {
    NSView& view = *record.view;
    // One measurement per invalidation: the size and the baseline come from the same one.
    const CGSize intrinsic = view.intrinsicContentSize();
    const CGFloat baseline = view.firstBaselineOffsetFromTop();
    const std::optional<double> width = metric(intrinsic.width);
    const std::optional<double> height = metric(intrinsic.height);
    using O = NSLayoutConstraint::Orientation;
    const double priorities[4] = {
        clampPriority(view.contentCompressionResistancePriority(O::horizontal)),
        clampPriority(view.contentHuggingPriority(O::horizontal)),
        clampPriority(view.contentCompressionResistancePriority(O::vertical)),
        clampPriority(view.contentHuggingPriority(O::vertical))};
    const std::optional<double> values[4] = {width, width, height, height};
    const Variable vars[4] = {record.width, record.width, record.height, record.height};
    const NSEdgeInsets& in = record.insets;
    const double insets[4] = {in.left + in.right, in.left + in.right, in.top + in.bottom,
                              in.top + in.bottom};
    // An intrinsic width of 50 with insets of 2 and 3 gives width >= 45 and width <= 45, each at
    // its own priority, so resisting compression and resisting growth can yield separately.
    const SolverRelation relations[4] = {
        SolverRelation::greaterThanOrEqual, SolverRelation::lessThanOrEqual,
        SolverRelation::greaterThanOrEqual, SolverRelation::lessThanOrEqual};
    for (std::size_t i = 0; i < 4; ++i) {
        auto& slot = record.sizing[i];
        // A priority cannot be changed in place, so the constraint is taken out and added again
        // below. It also goes when the view no longer has an intrinsic size on this axis.
        if (slot && (!values[i] || record.sizingPriority[i] != priorities[i])) {
            owners_.erase(*slot);
            solver_.removeConstraint(*slot);
            slot.reset();
        }
        if (!values[i]) {
            continue;
        }
        // The intrinsic size is the content's; the alignment rectangle may be smaller.
        const double constant = *values[i] - insets[i];
        if (slot && record.sizingConstant[i] == constant) {
            continue;
        }
        // These are stored even if the add below fails; the empty slot then makes the next update
        // try again.
        record.sizingPriority[i] = priorities[i];
        record.sizingConstant[i] = constant;
        setInternal(slot, Expression{{{vars[i], 1}}, -constant}, relations[i], priorities[i],
                    record, i < 2 ? "intrinsic width" : "intrinsic height");
    }
    // The baseline is part of the constants of the constraints that use it, so those have to be
    // worked out again. The new value is stored first because addTerms() reads it from the record.
    if (std::isfinite(baseline) && baseline != record.baseline) {
        record.baseline = baseline;
        std::vector<NSLayoutConstraint*> affected;
        for (auto& [c, entry] : entries_) {
            if ((entry.first == &record && c->firstAttribute() == Attribute::firstBaseline) ||
                (entry.second == &record && c->secondAttribute() == Attribute::firstBaseline)) {
                affected.push_back(entry.constraint);
            }
        }
        for (NSLayoutConstraint* c : affected) {
            constraintChanged(*c);
        }
    }
}

// Constraints -----------------------------------------------------------------------------------

void LayoutEngine::addTerms(Expression& e, const Record& r, Attribute attribute, double k) const {
    // Writes k times the attribute in terms of the four variables: trailing with k = -2 adds -2
    // left and -2 width. Leading and trailing are taken as left and right, with no mirroring.
    switch (attribute) {
    case Attribute::left:
    case Attribute::leading:
        e.terms.push_back({r.left, k});
        break;
    case Attribute::right:
    case Attribute::trailing:
        e.terms.push_back({r.left, k});
        e.terms.push_back({r.width, k});
        break;
    case Attribute::centerX:
        e.terms.push_back({r.left, k});
        e.terms.push_back({r.width, k / 2});
        break;
    case Attribute::width:
        e.terms.push_back({r.width, k});
        break;
    case Attribute::top:
        e.terms.push_back({r.top, k});
        break;
    case Attribute::bottom:
        e.terms.push_back({r.top, k});
        e.terms.push_back({r.height, k});
        break;
    case Attribute::centerY:
        e.terms.push_back({r.top, k});
        e.terms.push_back({r.height, k / 2});
        break;
    case Attribute::height:
        e.terms.push_back({r.height, k});
        break;
    case Attribute::firstBaseline:
        e.terms.push_back({r.top, k});
        // The baseline is a measured offset below the top and not a variable, so it goes into the
        // constant: k = -1 and a baseline of 12 add -12.
        e.constant += k * r.baseline;
        break;
    case Attribute::notAnAttribute:
        break;
    }
}

// first − multiplier × second − constant, locations measured from the ancestor's top-left:
// (A − N) − m (B − N) − c = A − m B + (m − 1) N − c.
bool LayoutEngine::buildExpression(const Entry& entry, Expression& e) const {
    const NSLayoutConstraint& c = *entry.constraint;
    const double m = c.multiplier();
    addTerms(e, *entry.first, c.firstAttribute(), 1);
    if (entry.second) {
        addTerms(e, *entry.second, c.secondAttribute(), -m);
    }
    // For m = 1 the ancestor cancels out, and sizes do not depend on an origin. Otherwise take an
    // ancestor from 100 to 300 and left = 0.5 × its right: the right edge is 200 from the
    // ancestor's own left, so left must be 100 from it, at 200. The terms agree: A - 150 - 50 = 0.
    if (!isSizeAttribute(c.firstAttribute()) && m != 1) {
        const Record& n = *entry.ancestor;
        if (isHorizontal(c.firstAttribute())) {
            e.terms.push_back({n.left, m - 1});
            e.constant -= (m - 1) * n.insets.left;
        } else {
            e.terms.push_back({n.top, m - 1});
            e.constant -= (m - 1) * n.insets.top;
        }
    }
    e.constant -= c.constant();
    return std::isfinite(e.constant);
}

// Adding a constraint twice, or to a detached engine, does nothing. The first item and the view it
// is installed on are dereferenced without a check, so both must be set.
void LayoutEngine::add(NSLayoutConstraint& constraint) {
    if (detached_ || entries_.count(&constraint)) {
        return;
    }
    Entry entry;
    entry.constraint = &constraint;
    entry.first = recordFor(*constraint.firstItemPointer());
    // Each of the three roles counts its own use, even when they name the same record: a width
    // constraint installed on its own view counts two. remove() releases the same three.
    retain(entry.first);
    if (LayoutItem* second = constraint.secondItemPointer()) {
        entry.second = recordFor(*second);
        retain(entry.second);
    }
    entry.ancestor = recordFor(*constraint.installedOn());
    retain(entry.ancestor);
    // tryAdd() gets the stored entry and not the local one, because it writes the solver id and
    // the rejected flag into it.
    tryAdd(entries_.emplace(&constraint, entry).first->second);
}

void LayoutEngine::tryAdd(Entry& entry) {
    entry.rejected = false;
    entry.id.reset();
    const NSLayoutConstraint& c = *entry.constraint;
    Expression e;
    if (!std::isfinite(c.constant()) || !std::isfinite(c.multiplier()) ||
        !std::isfinite(c.priority()) || !buildExpression(entry, e)) {
        reject(entry, {}, "its constant or multiplier is not finite");
        return;
    }
    // The clamped value is kept so that constraintChanged() can tell a real priority change from
    // one that clamps to the same number.
    entry.priority = clampPriority(c.priority());
    std::vector<ConstraintId> conflicts;
    if (auto id =
            solver_.addConstraint(e, solverRelation(c.relation()), entry.priority, &conflicts)) {
        entry.id = id;
        owners_[*id] = Owner{&c, nullptr, ""};
    } else {
        reject(entry, conflicts, nullptr);
    }
}

void LayoutEngine::reject(Entry& entry, const std::vector<ConstraintId>& conflicts,
                          const char* why) {
    // A rejected entry stays in the map with its uses counted. A later change can then try it
    // again, and remove() still balances the counts.
    entry.rejected = true;
    entry.id.reset();
    const std::string self = entry.constraint->description();
    if (why) {
        log().error("Unable to lay out %{public}s: %{public}s; it is left out of the layout "
                    "until it is activated again",
                    self, why);
        return;
    }
    std::string others;
    for (ConstraintId c : conflicts) {
        others += (others.empty() ? "" : ", ") + describe(c);
    }
    log().error("Unable to satisfy %{public}s, which conflicts with %{public}s; it is left out "
                "of the layout until it is activated again",
                self, others.empty() ? std::string("the required constraints") : others);
}

std::string LayoutEngine::describe(ConstraintId id) const {
    auto it = owners_.find(id);
    if (it == owners_.end()) {
        return "a constraint of the layout";
    }
    // An owner is either a caller's constraint or one the engine made itself, which is named by
    // its kind and item, such as "the intrinsic width of" a view.
    if (it->second.constraint) {
        return it->second.constraint->description();
    }
    return std::string("the ") + it->second.what + " of " + it->second.record->item->description();
}

void LayoutEngine::remove(NSLayoutConstraint& constraint) {
    auto it = entries_.find(&constraint);
    if (it == entries_.end()) {
        return;
    }
    // A copy, because erasing destroys the stored entry while its id and records are still needed.
    Entry entry = it->second;
    entries_.erase(it);
    // A rejected entry has no id and nothing in the solver. The others must leave it before the
    // releases below, which can free the variables they mention.
    if (entry.id) {
        owners_.erase(*entry.id);
        solver_.removeConstraint(*entry.id);
    }
    release(entry.first);
    release(entry.second);
    release(entry.ancestor);
}

void LayoutEngine::constraintChanged(NSLayoutConstraint& constraint) {
    auto it = entries_.find(&constraint);
    if (it == entries_.end()) {
        return;
    }
    Entry& entry = it->second;
    // The new values may have removed the conflict, so the constraint gets another chance from
    // scratch.
    if (entry.rejected) {
        tryAdd(entry);
        return;
    }
    Expression e;
    const bool finite = std::isfinite(constraint.constant()) &&
                        std::isfinite(constraint.priority()) && buildExpression(entry, e);
    // A new constant can be changed in place, but a new priority needs the constraint removed and
    // added again. Values that are not finite take the same route, and tryAdd() then rejects them
    // with a logged reason.
    if (!finite || clampPriority(constraint.priority()) != entry.priority) {
        owners_.erase(*entry.id);
        solver_.removeConstraint(*entry.id);
        tryAdd(entry);
        return;
    }
    std::vector<ConstraintId> conflicts;
    if (!solver_.setConstant(*entry.id, e.constant, &conflicts)) {
        owners_.erase(*entry.id);
        reject(entry, conflicts, nullptr);
    }
}

bool LayoutEngine::itemMoved(LayoutItem& item) {
    auto it = records_.find(&item);
    if (it == records_.end()) {
        return false;
    }
    Record& record = *it->second;
    // Nothing is solved here: the new frame is read when sync() next runs, so several moves before
    // a pass cost one update.
    if (record.isRoot) {
        rootDirty_ = true;
        return true;
    }
    if (record.translated) {
        markDirty(record);
        return true;
    }
    return false;
}

void LayoutEngine::intrinsicContentSizeInvalidated(NSView& view) {
    auto it = records_.find(&view);
    if (it == records_.end()) {
        return;
    }
    Record& record = *it->second;
    // A translated view and a live root take their size from their frame, so a new intrinsic size
    // changes nothing for them. A fitting root's size is free, so its own measurement counts.
    if (!record.translated && (!record.isRoot || mode_ == Mode::fitting)) {
        markDirty(record);
    }
}

// Passes ----------------------------------------------------------------------------------------

void LayoutEngine::build() {
    // The required constraints first, then the soft ones, then the intrinsic sizes: the
    // tableau stays sparser that way.
    std::vector<NSLayoutConstraintRef> hard, soft;
    std::vector<NSView*> pending{&root_};
    while (!pending.empty()) {
        NSView* v = pending.back();
        pending.pop_back();
        for (const auto& c : v->constraints_) {
            (c->priority() >= NSLayoutConstraint::priorityRequired ? hard : soft).push_back(c);
        }
        // Pushed in reverse so that the stack gives back the first subview first.
        for (auto it = v->subviews_.rbegin(); it != v->subviews_.rend(); ++it) {
            pending.push_back(it->get());
        }
    }
    // While this is set, new views that are not translated are only queued for measuring; the
    // sync() at the end measures them once all constraints are in.
    building_ = true;
    for (const auto& c : hard) {
        add(*c);
    }
    for (const auto& c : soft) {
        add(*c);
    }
    building_ = false;
    sync();
}

void LayoutEngine::syncRoot() {
    rootDirty_ = false;
    if (mode_ != Mode::live) {
        return;
    }
    const CGSize size = root_.frame().size;
    // The stored size starts at (-1, -1), so an ordinary first size, even an empty one, counts as
    // a change and reaches the solver.
    if (size == rootSize_) {
        return;
    }
    rootSize_ = size;
    const NSEdgeInsets& in = rootRecord_->insets;
    // The solver holds the alignment size: a frame 300 wide with insets of 4 on both sides
    // suggests 292.
    solver_.suggestValue(rootRecord_->width, size.width - in.left - in.right);
    solver_.suggestValue(rootRecord_->height, size.height - in.top - in.bottom);
}

bool LayoutEngine::sync() {
    bool changed = false;
    if (rootDirty_) {
        syncRoot();
        changed = true;
    }
    while (!dirty_.empty()) {
        Record* record = dirty_.back();
        dirty_.pop_back();
        // Cleared before the update, so a record invalidated again while it is being measured goes
        // back in the queue, and this loop takes it too.
        record->dirty = false;
        if (record->translated) {
            updateMask(*record);
        } else if (record->view) {
            updateSizing(*record);
        }
        changed = true;
    }
    return changed;
}

const std::vector<LayoutEngine::Record*>& LayoutEngine::ordered() {
    if (!orderValid_) {
        order_.clear();
        for (auto& [item, record] : records_) {
            order_.push_back(record.get());
        }
        // A parent's depth is one less than its child's, so parents come first, as writeFrames()
        // needs. The order among records of equal depth is unspecified.
        std::sort(order_.begin(), order_.end(),
                  [](const Record* a, const Record* b) { return a->depth < b->depth; });
        orderValid_ = true;
    }
    return order_;
}

void LayoutEngine::writeFrames() {
    double scale = 1;
    if (auto window = root_.window()) {
        scale = window->backingScaleFactor();
    }
    // At scale 2, 10.3 becomes round(20.6) / 2 = 10.5. Edges are rounded rather than sizes, so two
    // views that share an edge still meet without a gap or overlap.
    auto pixel = [scale](double v) { return std::round(v * scale) / scale; };
    // A copy, because a callback from setFrame() can add or release records and so cause the
    // cached order to be rebuilt.
    const std::vector<Record*> order = ordered();
    writing_ = true;
    for (Record* r : order) {
        // A frame change's callback can detach the engine; the remaining frames are then left as
        // they are.
        if (detached_) {
            break;
        }
        if (r->uses <= 0) {
            continue; // released by a frame change's callback
        }
        const double l = solver_.value(r->left), t = solver_.value(r->top);
        const double w = solver_.value(r->width), h = solver_.value(r->height);
        // Growing the solved alignment rectangle by the insets gives the frame's edges. They are
        // stored for inputs as well, since the children's frames are measured from them.
        r->x0 = l - r->insets.left;
        r->y0 = t - r->insets.top;
        r->x1 = l + w + r->insets.right;
        r->y1 = t + h + r->insets.bottom;
        if (r->isRoot || r->translated) {
            continue; // inputs: their frames are theirs
        }
        r->x0 = pixel(r->x0);
        r->y0 = pixel(r->y0);
        r->x1 = pixel(r->x1);
        r->y1 = pixel(r->y1);
        // The parent's edges already belong to this pass, because parents come first.
        const Record& p = *r->parent;
        const bool flipped = p.view && p.view->isFlipped();
        // In an unflipped parent, y is the distance between the two bottom edges: a parent ending
        // at 100 and a child ending at 40 give y = 60.
        const CGRect frame(r->x0 - p.x0, flipped ? r->y0 - p.y0 : p.y1 - r->y1, r->x1 - r->x0,
                           r->y1 - r->y0);
        if (r->view) {
            const CGRect& current = r->view->frame();
            // Setting an unchanged frame would only set off callbacks, which could queue work and
            // keep the layout from settling.
            if (!(current.origin == frame.origin && current.size == frame.size)) {
                r->view->setFrame(frame);
            }
        } else {
            static_cast<NSLayoutGuide*>(r->item)->frame_ = frame;
        }
    }
    writing_ = false;
    graveyard_.clear();
}

void LayoutEngine::layout() {
    if (detached_ || mode_ != Mode::live) {
        return;
    }
    layingOut_ = true;
    bool settled = false;
    // A round that resizes a superview can queue its translated subviews; the next round feeds in
    // their new frames, and if its writes queue nothing more, the layout has settled.
    for (int round = 0; round < maxRounds && !settled && !detached_; ++round) {
        sync();
        writeFrames();
        settled = !rootDirty_ && dirty_.empty();
    }
    layingOut_ = false;
    if (settled || detached_) {
        // Arms the message again, so a layout that keeps failing logs once until a pass settles.
        unsettledLogged_ = false;
        return;
    }
    if (!unsettledLogged_) {
        unsettledLogged_ = true;
        log().error("The layout of %{public}s did not settle in %d rounds: the translated "
                    "subviews still move with their superviews' new sizes",
                    root_.description(), maxRounds);
    }
}

bool LayoutEngine::isAmbiguous(LayoutItem& item) {
    auto it = records_.find(&item);
    if (it == records_.end() || detached_) {
        return false;
    }
    const Record& r = *it->second;
    // One undetermined variable is enough. An item that no constraint involves has no record and
    // counts as not ambiguous.
    return solver_.isAmbiguous(r.left) || solver_.isAmbiguous(r.top) ||
           solver_.isAmbiguous(r.width) || solver_.isAmbiguous(r.height);
}

CGSize LayoutEngine::fittingSize() {
    // Brings in sizes queued since build(), which would otherwise be missing from the result.
    sync();
    double scale = 1;
    if (auto window = root_.window()) {
        scale = window->backingScaleFactor();
    }
    const NSEdgeInsets& in = rootRecord_->insets;
    // The insets turn the solved alignment size back into a frame size. Rounding is to the nearest
    // pixel and can go down: at scale 2, 61.3 gives 61.5 and 61.2 gives 61.
    const double w = solver_.value(rootRecord_->width) + in.left + in.right;
    const double h = solver_.value(rootRecord_->height) + in.top + in.bottom;
    return CGSize{std::round(w * scale) / scale, std::round(h * scale) / scale};
}

} // namespace plat
