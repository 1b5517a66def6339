/*
 * Solves linear constraints with priorities by the simplex method. A row gives one basic symbol as
 * a constant plus multiples of non-basic symbols; those stand at 0, so the constant is the basic
 * symbol's value. Adding or removing a constraint rewrites the rows and then runs optimize, which
 * pivots until no cost can fall. A changed soft constant leaves the costs alone and runs
 * dualOptimize instead. The rows, their index and the columns listing each symbol's holders are
 * shared state and have to change together.
 */
#include "platform/appkit/LayoutSolver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/runtime/Fatal.hpp"

namespace plat {

namespace {

// Coefficients below this count as cancelled. In doubles 0.1 + 0.2 - 0.3 leaves about 5.6e-17,
// which would otherwise stay in a row as a false dependency and could be divided by in solveFor.
constexpr double epsilon = 1.0e-8;

bool nearZero(double value) {
    return std::abs(value) < epsilon;
}

} // namespace

// Rows ----------------------------------------------------------------------------------------

double LayoutSolver::Row::coefficientFor(Symbol symbol) const {
    // Cells are kept sorted by symbol, which the binary searches and the merges below rely on.
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol,
                               [](const Cell& c, Symbol s) { return c.symbol < s; });
    return it != cells.end() && it->symbol == symbol ? it->coefficient : 0.0;
}

// Terms on the same symbol add up, so an expression may name a variable twice; a sum that cancels
// takes its cell away.
void LayoutSolver::Row::insert(Symbol symbol, double coefficient) {
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol,
                               [](const Cell& c, Symbol s) { return c.symbol < s; });
    if (it != cells.end() && it->symbol == symbol) {
        it->coefficient += coefficient;
        if (nearZero(it->coefficient)) {
            cells.erase(it);
        }
    } else if (!nearZero(coefficient)) {
        cells.insert(it, Cell{symbol, coefficient});
    }
}

// Adds the other row times the coefficient, constant included: 4 + 2s plus 3 times (1 - t) gives 7
// + 2s - 3t. The result is built in the caller's buffer because the old cells are still being
// read, and reusing that buffer spares an allocation on each merge.
void LayoutSolver::Row::insert(const Row& other, double coefficient, std::vector<Cell>& merged) {
    constant += other.constant * coefficient;
    if (other.cells.empty()) {
        return;
    }
    // Merge the two sorted lists.
    merged.clear();
    merged.reserve(cells.size() + other.cells.size());
    auto a = cells.begin();
    auto b = other.cells.begin();
    while (a != cells.end() || b != other.cells.end()) {
        if (b == other.cells.end() || (a != cells.end() && a->symbol < b->symbol)) {
            merged.push_back(*a++);
        } else if (a == cells.end() || b->symbol < a->symbol) {
            const double c = b->coefficient * coefficient;
            if (!nearZero(c)) {
                merged.push_back(Cell{b->symbol, c});
            }
            ++b;
        } else {
            const double c = a->coefficient + b->coefficient * coefficient;
            if (!nearZero(c)) {
                merged.push_back(Cell{a->symbol, c});
            }
            ++a;
            ++b;
        }
    }
    cells.assign(merged.begin(), merged.end());
}

// Does the same merge but reports which symbols joined the row and which cancelled, so that
// substituteInto can correct the columns. A symbol that only changes its coefficient is not
// reported. Both lists are appended to, so the caller clears them first.
void LayoutSolver::Row::insertTracked(const Row& other, double coefficient,
                                      std::vector<Cell>& merged, std::vector<Symbol>& added,
                                      std::vector<Symbol>& removed) {
    constant += other.constant * coefficient;
    merged.clear();
    merged.reserve(cells.size() + other.cells.size());
    auto a = cells.begin();
    auto b = other.cells.begin();
    while (a != cells.end() || b != other.cells.end()) {
        if (b == other.cells.end() || (a != cells.end() && a->symbol < b->symbol)) {
            merged.push_back(*a++);
        } else if (a == cells.end() || b->symbol < a->symbol) {
            const double c = b->coefficient * coefficient;
            if (!nearZero(c)) {
                merged.push_back(Cell{b->symbol, c});
                added.push_back(b->symbol);
            }
            ++b;
        } else {
            const double c = a->coefficient + b->coefficient * coefficient;
            if (!nearZero(c)) {
                merged.push_back(Cell{a->symbol, c});
            } else {
                removed.push_back(a->symbol);
            }
            ++a;
            ++b;
        }
    }
    cells.assign(merged.begin(), merged.end());
}

// Touches the row alone; a caller working on a tableau row must bring column_ in line itself.
void LayoutSolver::Row::remove(Symbol symbol) {
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol,
                               [](const Cell& c, Symbol s) { return c.symbol < s; });
    if (it != cells.end() && it->symbol == symbol) {
        cells.erase(it);
    }
}

// Valid while the row stands for 0 = constant + cells, where flipping every sign leaves the
// equation true. A row already solved for a symbol would change its meaning.
void LayoutSolver::Row::reverseSign() {
    constant = -constant;
    for (Cell& c : cells) {
        c.coefficient = -c.coefficient;
    }
}

// Reads the row as 0 = constant + cells and solves it for the symbol: 0 = 10 + 2x - s has the
// factor -0.5 and becomes x = -5 + 0.5s. The symbol's own cell goes, since the row now defines it.
void LayoutSolver::Row::solveFor(Symbol symbol) {
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol,
                               [](const Cell& c, Symbol s) { return c.symbol < s; });
    precondition(it != cells.end() && it->symbol == symbol, "LayoutSolver: solving for a symbol "
                                                            "the row does not hold");
    const double factor = -1.0 / it->coefficient;
    cells.erase(it);
    constant *= factor;
    for (Cell& c : cells) {
        c.coefficient *= factor;
    }
}

// Here the row means lhs = constant + cells. Moving lhs across as a -1 cell makes it an equation
// with 0, which the other overload can solve: s = 6 - 2t becomes t = 3 - 0.5s.
void LayoutSolver::Row::solveFor(Symbol lhs, Symbol rhs) {
    insert(lhs, -1.0);
    solveFor(rhs);
}

bool LayoutSolver::Row::substitute(Symbol symbol, const Row& row, std::vector<Cell>& scratch) {
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol,
                               [](const Cell& c, Symbol s) { return c.symbol < s; });
    if (it == cells.end() || it->symbol != symbol) {
        return false;
    }
    // Read before the erase, which invalidates the iterator.
    const double coefficient = it->coefficient;
    cells.erase(it);
    insert(row, coefficient, scratch);
    return true;
}

// Bookkeeping --------------------------------------------------------------------------------

LayoutSolver::LayoutSolver() = default;
LayoutSolver::~LayoutSolver() = default;

// A new symbol is non-basic and held by no row. Released numbers are used again, so each
// per-symbol array has to be reset here.
LayoutSolver::Symbol LayoutSolver::makeSymbol(SymbolType type) {
    if (!freeSymbols_.empty()) {
        const Symbol s = freeSymbols_.back();
        freeSymbols_.pop_back();
        symbols_[s] = type;
        ownerOf_[s] = noConstraint;
        rowIndex_[s] = -1;
        column_[s].clear();
        costMark_[s] = 0;
        return s;
    }
    const auto s = static_cast<Symbol>(symbols_.size());
    symbols_.push_back(type);
    ownerOf_.push_back(noConstraint);
    rowIndex_.push_back(-1);
    column_.emplace_back();
    costMark_.push_back(0);
    return s;
}

// The symbol must have left the rows and objectives by now, because its number can be handed out
// again. It may still be listed in changedCosts_; the cleared mark makes enteringSymbol pass over
// it.
void LayoutSolver::releaseSymbol(Symbol symbol) {
    if (symbol == noSymbol) {
        return;
    }
    symbols_[symbol] = SymbolType::invalid;
    ownerOf_[symbol] = noConstraint;
    costMark_[symbol] = 0;
    freeSymbols_.push_back(symbol);
}

// The pointer leads into rows_ and holds only until a row is added or taken out.
LayoutSolver::Row* LayoutSolver::rowFor(Symbol symbol) {
    if (symbol == noSymbol) {
        return nullptr;
    }
    const std::int32_t i = rowIndex_[symbol];
    return i < 0 ? nullptr : &rows_[static_cast<std::size_t>(i)];
}

const LayoutSolver::Row* LayoutSolver::rowFor(Symbol symbol) const {
    if (symbol == noSymbol) {
        return nullptr;
    }
    const std::int32_t i = rowIndex_[symbol];
    return i < 0 ? nullptr : &rows_[static_cast<std::size_t>(i)];
}

// The row's cells must be non-basic symbols, and the new basic must already be replaced in the
// other rows, which is why callers run substitute first.
void LayoutSolver::setRow(Symbol basic, Row row) {
    for (const Cell& c : row.cells) {
        column_[c.symbol].push_back(basic);
    }
    rowIndex_[basic] = static_cast<std::int32_t>(rows_.size());
    rows_.push_back(std::move(row));
    basics_.push_back(basic);
}

// Removes the row together with its entries in the columns, so no column names a basic that has no
// row.
LayoutSolver::Row LayoutSolver::takeRow(Symbol basic) {
    Row row = detachRow(basic);
    for (const Cell& c : row.cells) {
        unlinkColumn(c.symbol, basic);
    }
    return row;
}

// Fills the gap with the last row and corrects that row's index, so removal needs no shifting; the
// order of rows has no meaning. The columns still name the old basic afterwards: takeRow unlinks
// it, while pivot puts the entering symbol in its place.
LayoutSolver::Row LayoutSolver::detachRow(Symbol basic) {
    const auto i = static_cast<std::size_t>(rowIndex_[basic]);
    Row row = std::move(rows_[i]);
    const std::size_t last = rows_.size() - 1;
    if (i != last) {
        rows_[i] = std::move(rows_[last]);
        basics_[i] = basics_[last];
        rowIndex_[basics_[i]] = static_cast<std::int32_t>(i);
    }
    rows_.pop_back();
    basics_.pop_back();
    rowIndex_[basic] = -1;
    return row;
}

// Levels run from the highest priority down, the order in which costs are compared. Priorities
// match exactly, so 250 and 250.5 are two levels and no amount of error at 250 outweighs any at
// 250.5. A new level has no users until the caller counts itself.
LayoutSolver::Level& LayoutSolver::levelFor(double priority) {
    auto it = std::lower_bound(levels_.begin(), levels_.end(), priority,
                               [](const Level& l, double p) { return l.priority > p; });
    if (it == levels_.end() || it->priority != priority) {
        it = levels_.insert(it, Level{priority, Row{}, 0});
    }
    return *it;
}

const LayoutSolver::Level* LayoutSolver::findLevel(double priority) const {
    auto it = std::lower_bound(levels_.begin(), levels_.end(), priority,
                               [](const Level& l, double p) { return l.priority > p; });
    return it != levels_.end() && it->priority == priority ? &*it : nullptr;
}

// Each soft constraint counts as one user, however many error symbols it has.
void LayoutSolver::releaseLevel(double priority) {
    auto it = std::lower_bound(levels_.begin(), levels_.end(), priority,
                               [](const Level& l, double p) { return l.priority > p; });
    if (it != levels_.end() && it->priority == priority && --it->users <= 0) {
        // What this level decided, a lower one may decide now.
        markCosts(it->row);
        levels_.erase(it);
    }
}

// Can grow entries_, so a reference to an entry may be taken only after this call. A reused entry
// was reset when it was freed.
LayoutSolver::ConstraintId LayoutSolver::makeEntry() {
    if (!freeEntries_.empty()) {
        const ConstraintId id = freeEntries_.back();
        freeEntries_.pop_back();
        return id;
    }
    entries_.emplace_back();
    return static_cast<ConstraintId>(entries_.size() - 1);
}

// Variables -----------------------------------------------------------------------------------

LayoutSolver::Variable LayoutSolver::makeVariable() {
    return makeSymbol(SymbolType::external);
}

void LayoutSolver::releaseVariable(Variable variable) {
    precondition(variable < symbols_.size() && typeOf(variable) == SymbolType::external,
                 "LayoutSolver: no such variable");
    // The edit is a constraint on this variable, so it has to go while the symbol still exists.
    if (hasEditVariable(variable)) {
        removeEditVariable(variable);
    }
    dropSymbol(variable);
    releaseSymbol(variable);
}

double LayoutSolver::value(Variable variable) const {
    const Row* row = rowFor(variable);
    // A variable without a row is non-basic and therefore 0, as is one that no constraint has
    // touched yet.
    return row ? row->constant : 0.0;
}

// Constraints ---------------------------------------------------------------------------------

std::optional<LayoutSolver::ConstraintId>
LayoutSolver::addConstraint(Expression expression, Relation relation, double priority,
                            std::vector<ConstraintId>* conflicts) {
    const ConstraintId id = makeEntry();
    Entry& entry = entries_[id];
    entry = Entry{};
    entry.expression = std::move(expression);
    entry.inequality = relation != Relation::equal;
    entry.sign = relation == Relation::lessThanOrEqual ? -1.0 : 1.0;
    // Turns x - 100 <= 0 into 100 - x >= 0, so the rows know only one kind of inequality. The sign
    // is kept because setConstant must turn later constants the same way.
    if (entry.sign < 0) {
        entry.expression.constant = -entry.expression.constant;
        for (Term& t : entry.expression.terms) {
            t.coefficient = -t.coefficient;
        }
    }
    // Everything from required upwards is equally hard; such constraints get no error symbols and
    // no level.
    entry.hard = priority >= required;
    entry.priority = entry.hard ? required : priority;
    if (!addEntry(id, conflicts)) {
        entries_[id] = Entry{};
        freeEntries_.push_back(id);
        return std::nullopt;
    }
    return id;
}

bool LayoutSolver::hasConstraint(ConstraintId id) const {
    return id < entries_.size() && entries_[id].live;
}

void LayoutSolver::removeConstraint(ConstraintId id) {
    precondition(hasConstraint(id), "LayoutSolver: no such constraint");
    removeEntry(id);
    entries_[id] = Entry{};
    freeEntries_.push_back(id);
}

// Builds 0 = expression - marker + other, written in non-basic symbols only, and creates the
// symbols for the constraint's kind. For a soft constraint it also puts the errors into the
// objective and counts the level's user.
LayoutSolver::Row LayoutSolver::createRow(Entry& entry) {
    Row row;
    row.cells.reserve(16); // rows grow by substitution; fewer reallocations
    row.constant = entry.expression.constant;
    for (const Term& term : entry.expression.terms) {
        if (nearZero(term.coefficient)) {
            continue;
        }
        // A basic variable is replaced by its row, since a tableau row must not mention another
        // row's basic.
        if (const Row* basic = rowFor(term.variable)) {
            row.insert(*basic, term.coefficient, scratch_);
        } else {
            row.insert(term.variable, term.coefficient);
        }
    }
    // Markers enter with -1 and the second error with +1, so that a new constant can be pushed
    // through the tableau the same way for every kind (setConstant).
    if (entry.inequality) {
        entry.marker = makeSymbol(SymbolType::slack);
        row.insert(entry.marker, -1.0);
        // Only the shortfall costs. For a soft x >= 100 with x at 80, the row reads 80 - 100 - 0 +
        // 20 = 0, so the error is 20; with x at 130 the slack takes up 30 for free.
        if (!entry.hard) {
            entry.other = makeSymbol(SymbolType::error);
            row.insert(entry.other, 1.0);
            Level& level = levelFor(entry.priority);
            level.row.insert(entry.other, 1.0);
            ++level.users;
        }
    } else if (entry.hard) {
        entry.marker = makeSymbol(SymbolType::dummy);
        row.insert(entry.marker, -1.0);
    } else {
        // Both directions cost here: for a soft x = 100, x at 130 puts 30 into the marker and x at
        // 80 puts 20 into the second error.
        entry.marker = makeSymbol(SymbolType::error);
        entry.other = makeSymbol(SymbolType::error);
        row.insert(entry.marker, -1.0);
        row.insert(entry.other, 1.0);
        Level& level = levelFor(entry.priority);
        // The symbols are new and in no row, so they can enter the objective directly. A cost of
        // +1 gives no reason to raise them, hence no markCost.
        level.row.insert(entry.marker, 1.0);
        level.row.insert(entry.other, 1.0);
        ++level.users;
    }
    // With the constant at 0 or more, solving for a symbol with a negative coefficient gives it a
    // value of 0 or more, which slacks and errors need. The artificial variable relies on this
    // too.
    if (row.constant < 0.0) {
        row.reverseSign();
    }
    return row;
}

// Picks the symbol the new row is solved for, or noSymbol when none can take it without breaking a
// restriction.
LayoutSolver::Symbol LayoutSolver::chooseSubject(const Row& row, const Entry& entry) const {
    // An unrestricted variable; the one the fewest rows hold, so the substitution is cheap and
    // the tableau stays sparse.
    Symbol best = noSymbol;
    for (const Cell& c : row.cells) {
        if (typeOf(c.symbol) == SymbolType::external &&
            (best == noSymbol || column_[c.symbol].size() < column_[best].size())) {
            best = c.symbol;
        }
    }
    if (best != noSymbol) {
        return best;
    }
    // These may not go below 0, so only a negative coefficient will do: 0 = 20 - s gives s = 20,
    // while 0 = 20 + s would give -20. In a soft row the marker and the second error have opposite
    // signs, so one of them fits.
    for (Symbol s : {entry.marker, entry.other}) {
        if (s != noSymbol && (typeOf(s) == SymbolType::slack || typeOf(s) == SymbolType::error) &&
            row.coefficientFor(s) < 0.0) {
            return s;
        }
    }
    return noSymbol;
}

// Brings the constraint into the tableau and optimizes again. On failure the symbols are released
// and the entry is not live; the caller resets it and frees its id.
bool LayoutSolver::addEntry(ConstraintId id, std::vector<ConstraintId>* conflicts) {
    Entry& entry = entries_[id];
    Row row = createRow(entry);
    ownerOf_[entry.marker] = id;
    if (entry.other != noSymbol) {
        ownerOf_[entry.other] = id;
    }
    Symbol subject = chooseSubject(row, entry);
    if (subject == noSymbol && std::all_of(row.cells.begin(), row.cells.end(), [&](const Cell& c) {
            return typeOf(c.symbol) == SymbolType::dummy;
        })) {
        if (!nearZero(row.constant)) {
            // Only hard equalities hold it: they contradict it.
            noteConflicts(row, entry.marker, conflicts);
            releaseSymbol(entry.marker);
            return false;
        }
        // The constraint repeats what hard equalities already say. Its dummy becomes basic at 0,
        // so the redundant row is kept and can be removed later like the others.
        subject = entry.marker;
    }
    if (subject == noSymbol) {
        // Only hard constraints come here, as a soft one finds a subject among its own symbols. So
        // on failure there is just the marker to clear up, and no level to release.
        if (!addWithArtificialVariable(std::move(row), entry, conflicts)) {
            dropSymbol(entry.marker);
            releaseSymbol(entry.marker);
            // The search for a feasible point pivoted by the artificial objective alone, so the
            // real costs may no longer be at their best.
            optimize(nullptr);
            return false;
        }
    } else {
        // The order matters: the row is solved first, then replaces the subject in the other rows
        // and objectives, and only then joins the tableau under that subject.
        row.solveFor(subject);
        substitute(subject, row);
        setRow(subject, std::move(row));
    }
    optimize(nullptr);
    entry.live = true;
    ++liveConstraints_;
    return true;
}

// Lets an extra symbol stand for the row's value and minimizes it; the constraint can hold only if
// that reaches 0. With a hard w <= 100 the tableau has w = 100 - s1. Adding w >= 120 gives -20 -
// s1 - s2, reversed to 20 + s1 + s2. No cost is negative, so the minimum stays 20, the constraint
// fails, and s1 names the conflict.
bool LayoutSolver::addWithArtificialVariable(Row row, const Entry& entry,
                                             std::vector<ConstraintId>* conflicts) {
    const Symbol art = makeSymbol(SymbolType::slack);
    // A copy, because the tableau's row changes with each pivot while the objective must follow on
    // its own; artificial_ lets substitute rewrite it.
    Row artificial = row;
    setRow(art, std::move(row));
    artificial_ = &artificial;
    optimize(&artificial);
    artificial_ = nullptr;
    const bool success = nearZero(artificial.constant);
    if (!success) {
        // The artificial objective's row is the proof: the hard markers it holds are the
        // constraints that keep this one from holding.
        noteConflicts(artificial, entry.marker, conflicts);
        // Making the symbol basic again lets dropSymbol take out its whole row, and with it the
        // equation that cannot hold.
        if (!rowFor(art)) {
            const Symbol leaving = markerLeavingSymbol(art);
            if (leaving != noSymbol) {
                pivot(leaving, art);
            }
        }
        dropSymbol(art);
        releaseSymbol(art);
        return false;
    }
    // The symbol can be basic with the value 0. It is then swapped for a slack or an error; the
    // sign of the coefficient does not matter, as the constant is about 0 and no value moves.
    if (rowFor(art)) {
        Row artRow = takeRow(art);
        if (!artRow.cells.empty()) {
            Symbol entering = noSymbol;
            for (const Cell& c : artRow.cells) {
                if (typeOf(c.symbol) == SymbolType::slack ||
                    typeOf(c.symbol) == SymbolType::error) {
                    entering = c.symbol;
                    break;
                }
            }
            if (entering == noSymbol) {
                dropSymbol(art);
                releaseSymbol(art);
                return false;
            }
            artRow.solveFor(art, entering);
            substitute(entering, artRow);
            setRow(entering, std::move(artRow));
        }
    }
    dropSymbol(art);
    releaseSymbol(art);
    return true;
}

// Adds to the caller's list without repeating an id. Errors are passed over because soft
// constraints can give way, and a soft inequality's slack is ruled out by the test for hard.
void LayoutSolver::noteConflicts(const Row& row, Symbol self,
                                 std::vector<ConstraintId>* conflicts) const {
    if (!conflicts) {
        return;
    }
    for (const Cell& c : row.cells) {
        if (c.symbol == self) {
            continue;
        }
        const SymbolType type = typeOf(c.symbol);
        if (type != SymbolType::slack && type != SymbolType::dummy) {
            continue;
        }
        const ConstraintId owner = ownerOf_[c.symbol];
        if (owner == noConstraint || !entries_[owner].live || !entries_[owner].hard) {
            continue;
        }
        if (std::find(conflicts->begin(), conflicts->end(), owner) == conflicts->end()) {
            conflicts->push_back(owner);
        }
    }
}

// Takes a basic symbol out together with its equation. A non-basic one is struck from rows and
// objectives; as it stands at 0, no constant changes.
void LayoutSolver::dropSymbol(Symbol symbol) {
    if (symbol == noSymbol) {
        return;
    }
    if (rowFor(symbol)) {
        takeRow(symbol);
        return;
    }
    for (Symbol basic : column_[symbol]) {
        rowFor(basic)->remove(symbol);
    }
    column_[symbol].clear();
    for (Level& l : levels_) {
        l.row.remove(symbol);
    }
}

// Takes the constraint's costs, row and symbols out, then optimizes, since what it held back may
// now improve. The expression and priority stay in the entry, so setConstant can add it again.
void LayoutSolver::removeEntry(ConstraintId id) {
    Entry& entry = entries_[id];
    // Take the errors out of the objective first.
    if (!entry.hard) {
        Level& level = levelFor(entry.priority);
        for (Symbol s : {entry.marker, entry.other}) {
            if (s == noSymbol || typeOf(s) != SymbolType::error) {
                continue;
            }
            // A basic error is present in the objective only as its row, so that row is
            // subtracted; a non-basic one appears as itself. This needs the rows as they are,
            // hence before any is taken out.
            if (const Row* r = rowFor(s)) {
                level.row.insert(*r, -1.0, scratch_);
                markCosts(*r);
            } else {
                level.row.insert(s, -1.0);
                markCost(s);
            }
        }
    }
    // The marker came in with this constraint alone, so the row it is basic in carries the
    // constraint and can simply go.
    if (rowFor(entry.marker)) {
        takeRow(entry.marker);
    } else {
        const Symbol leaving = markerLeavingSymbol(entry.marker);
        precondition(leaving != noSymbol, "LayoutSolver: a marker without a leaving row");
        // Otherwise the marker is made basic first. The solved row replaces it everywhere else and
        // is then discarded instead of being stored, which removes the constraint from the
        // tableau.
        Row row = takeRow(leaving);
        row.solveFor(leaving, entry.marker);
        substitute(entry.marker, row);
    }
    // The second error means nothing without the constraint: remove its column too.
    dropSymbol(entry.other);
    releaseSymbol(entry.marker);
    releaseSymbol(entry.other);
    if (!entry.hard) {
        releaseLevel(entry.priority);
    }
    entry.marker = entry.other = noSymbol;
    entry.live = false;
    --liveConstraints_;
    optimize(nullptr);
}

// Returns false only for a hard constraint that no longer fits; that constraint is then gone and
// its id is free for reuse.
bool LayoutSolver::setConstant(ConstraintId id, double constant,
                               std::vector<ConstraintId>* conflicts) {
    precondition(hasConstraint(id), "LayoutSolver: no such constraint");
    Entry& entry = entries_[id];
    const double normalized = entry.sign * constant;
    const double delta = normalized - entry.expression.constant;
    if (delta == 0.0) {
        return true;
    }
    entry.expression.constant = normalized;
    // A hard constraint may contradict others at its new constant, so it is removed and added
    // again, which also finds the conflicts.
    if (entry.hard) {
        removeEntry(id);
        if (!addEntry(id, conflicts)) {
            entries_[id] = Entry{};
            freeEntries_.push_back(id);
            return false;
        }
        return true;
    }
    // The marker (or the second error) absorbs the change; else every row that holds the marker
    // moves by its coefficient.
    if (Row* r = rowFor(entry.marker)) {
        r->constant += delta;
        if (r->constant < 0.0) {
            infeasible_.push_back(entry.marker);
        }
    } else if (Row* o = rowFor(entry.other)) {
        o->constant -= delta;
        if (o->constant < 0.0) {
            infeasible_.push_back(entry.other);
        }
    } else {
        // The shift is carried by the marker: with x = 100 + m - e for a soft x = 100, moving the
        // target to 120 makes the delta -20, and 100 - 1 * -20 gives 120. The objectives'
        // constants can stay, since only their coefficients are read.
        for (Symbol basic : column_[entry.marker]) {
            Row& row = *rowFor(basic);
            row.constant -= row.coefficientFor(entry.marker) * delta;
            if (row.constant < 0.0 && isRestricted(basic)) {
                infeasible_.push_back(basic);
            }
        }
    }
    // The costs are untouched and still optimal; only values that fell below 0 need repair.
    dualOptimize();
    return true;
}

// Edits ---------------------------------------------------------------------------------------

void LayoutSolver::addEditVariable(Variable variable, double priority) {
    precondition(priority < required, "LayoutSolver: an edit must be soft");
    precondition(!hasEditVariable(variable), "LayoutSolver: the variable is edited already");
    // The edit starts at the present value, so adding it does not move the variable. Being soft,
    // it cannot be refused, so the id can be read without a test.
    const double current = value(variable);
    auto id = addConstraint(Expression{{Term{variable, 1.0}}, -current}, Relation::equal, priority);
    edits_[variable] = Edit{*id, current};
}

void LayoutSolver::removeEditVariable(Variable variable) {
    auto it = edits_.find(variable);
    precondition(it != edits_.end(), "LayoutSolver: the variable is not edited");
    const ConstraintId id = it->second.constraint;
    edits_.erase(it);
    removeConstraint(id);
}

bool LayoutSolver::hasEditVariable(Variable variable) const {
    return edits_.count(variable) != 0;
}

void LayoutSolver::suggestValue(Variable variable, double value) {
    auto it = edits_.find(variable);
    precondition(it != edits_.end(), "LayoutSolver: the variable is not edited");
    // Compares with the last suggestion, not with the solved value, which stronger constraints may
    // hold elsewhere.
    if (it->second.value == value) {
        return;
    }
    it->second.value = value;
    // The edit stands for variable - value = 0, hence the minus sign.
    setConstant(it->second.constraint, -value);
}

// Simplex -------------------------------------------------------------------------------------

void LayoutSolver::unlinkColumn(Symbol symbol, Symbol basic) {
    // Columns are unordered, so the last holder can fill the gap.
    auto& holders = column_[symbol];
    auto it = std::find(holders.begin(), holders.end(), basic);
    if (it != holders.end()) {
        *it = holders.back();
        holders.pop_back();
    }
}

void LayoutSolver::markCost(Symbol symbol) {
    // The mark is 0 for a symbol not listed and 1 for one waiting to be looked at, which keeps
    // repeated changes from lengthening the list.
    if (costMark_[symbol] == 0) {
        costMark_[symbol] = 1;
        changedCosts_.push_back(symbol);
    }
}

void LayoutSolver::markCosts(const Row& row) {
    for (const Cell& c : row.cells) {
        markCost(c.symbol);
    }
}

// Replaces the symbol in one row: a = 4 + 2s with s = 3 - t becomes a = 10 - 2t. The columns then
// gain t and lose whatever cancelled. A restricted basic that falls below 0 is queued for
// dualOptimize.
void LayoutSolver::substituteInto(Symbol basic, Symbol symbol, const Row& row) {
    Row& r = *rowFor(basic);
    const double coefficient = r.coefficientFor(symbol);
    r.remove(symbol); // the caller empties the symbol's column
    added_.clear();
    removed_.clear();
    r.insertTracked(row, coefficient, scratch_, added_, removed_);
    for (Symbol s : added_) {
        column_[s].push_back(basic);
    }
    for (Symbol s : removed_) {
        unlinkColumn(s, basic);
    }
    if (isRestricted(basic) && r.constant < 0.0) {
        infeasible_.push_back(basic);
    }
}

// The given row must not hold the symbol itself, or the symbol would come straight back. The swap
// leaves its column empty and gives a list that stays still while substituteInto edits other
// columns.
void LayoutSolver::substitute(Symbol symbol, const Row& row) {
    // Only the rows that hold the symbol change; afterwards none does.
    holders_.swap(column_[symbol]);
    for (Symbol basic : holders_) {
        substituteInto(basic, symbol, row);
    }
    holders_.clear();
    for (Level& l : levels_) {
        if (l.row.substitute(symbol, row, scratch_)) {
            markCosts(row);
        }
    }
    if (artificial_) {
        artificial_->substitute(symbol, row, scratch_);
    }
}

// Exchanges a basic and a non-basic symbol without changing what the equations say. The row has to
// hold the entering symbol, or solveFor stops.
void LayoutSolver::pivot(Symbol leaving, Symbol entering) {
    // The row keeps its symbols: in their columns the entering symbol takes the leaving one's
    // place, the entering one leaves its own column and the leaving one joins.
    Row row = detachRow(leaving);
    for (const Cell& c : row.cells) {
        if (c.symbol != entering) {
            auto& holders = column_[c.symbol];
            *std::find(holders.begin(), holders.end(), leaving) = entering;
        }
    }
    unlinkColumn(entering, leaving);
    row.solveFor(leaving, entering);
    substitute(entering, row);
    rowIndex_[entering] = static_cast<std::int32_t>(rows_.size());
    rows_.push_back(std::move(row));
    basics_.push_back(entering);
    // The leaving symbol is now a cell of this row. Rows changed by substitute have listed
    // themselves already, but this one was outside the tableau then.
    column_[leaving].push_back(entering);
}

// The first symbol (lowest number) whose cost vector is lexicographically negative, to move up;
// an unrestricted one also when its cost is positive, to move down.
LayoutSolver::Entering LayoutSolver::enteringSymbol(const Row* artificial) {
    Entering best;
    auto consider = [&](Symbol s, double c) {
        const SymbolType type = typeOf(s);
        // Dummies must stay at 0 and may not enter. Taking the lowest number rather than the
        // steepest cost is Bland's rule, which guards against cycling through the same bases.
        if (type == SymbolType::dummy || s >= best.symbol) {
            return;
        }
        if (c < -epsilon) {
            best = Entering{s, 1.0};
        } else if (type == SymbolType::external && c > epsilon) {
            best = Entering{s, -1.0};
        }
    };
    if (artificial) {
        for (const Cell& c : artificial->cells) {
            consider(c.symbol, c.coefficient);
        }
        return best;
    }
    // Only a symbol whose cost changed since the last look can have turned negative; those
    // that did not stay listed.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < changedCosts_.size(); ++i) {
        const Symbol s = changedCosts_[i];
        if (costMark_[s] != 1) {
            continue; // released, or listed twice
        }
        double decisive = 0;
        // A basic symbol is not in the objectives, so its cost stays 0 and it drops off the list.
        if (typeOf(s) != SymbolType::invalid && rowIndex_[s] < 0) {
            // The first level with a non-zero cost decides: (0, -1) is worth entering, but (1,
            // -50) is not, as it would harm the higher priority.
            for (const Level& l : levels_) {
                decisive = l.row.coefficientFor(s);
                if (decisive != 0.0) {
                    break;
                }
            }
        }
        consider(s, decisive);
        const bool candidate =
            typeOf(s) != SymbolType::dummy &&
            (decisive < -epsilon || (typeOf(s) == SymbolType::external && decisive > epsilon));
        if (candidate) {
            // Only one symbol enters per call, so the other candidates have to stay listed. The 2
            // shows that this one was handled, so a second listing in the same pass is skipped; it
            // goes back to 1 below.
            costMark_[s] = 2;
            changedCosts_[kept++] = s;
        } else {
            costMark_[s] = 0;
        }
    }
    changedCosts_.resize(kept);
    for (Symbol s : changedCosts_) {
        costMark_[s] = 1;
    }
    return best;
}

// The restricted basic that reaches 0 first as the entering symbol moves (lowest number on a
// tie).
LayoutSolver::Symbol LayoutSolver::leavingSymbol(const Entering& entering) const {
    Symbol found = noSymbol;
    double ratio = std::numeric_limits<double>::max();
    for (Symbol basic : column_[entering.symbol]) {
        if (!isRestricted(basic)) {
            continue;
        }
        // With a = 10 - 2t and b = 6 - t, raising t brings a to 0 at 5 and b at 6, so a leaves.
        // Choosing b would put a at -2. Rows that grow set no limit, and moving down flips the
        // signs.
        const Row& row = *rowFor(basic);
        const double c = row.coefficientFor(entering.symbol) * entering.direction;
        if (c >= 0.0) {
            continue;
        }
        const double r = -row.constant / c;
        if (r < ratio || (r == ratio && basic < found)) {
            ratio = r;
            found = basic;
        }
    }
    return found;
}

// Minimizes the artificial row when one is given, otherwise the levels. It expects restricted
// basics at 0 or more and keeps them there through the choice of the leaving symbol.
void LayoutSolver::optimize(const Row* artificial) {
    for (;;) {
        const Entering entering = enteringSymbol(artificial);
        if (entering.symbol == noSymbol) {
            return;
        }
        const Symbol leaving = leavingSymbol(entering);
        // The objectives are sums of non-negative errors: never unbounded.
        precondition(leaving != noSymbol, "LayoutSolver: the objective is unbounded");
        pivot(leaving, entering.symbol);
    }
}

// Finds the symbol that can lift a negative basic to 0 while keeping the costs optimal. It needs a
// positive coefficient: -4 + 2s reaches 0 at s = 2. The lowest cost per coefficient wins. With
// costs 3 and 4 and coefficients 1 and 2, the ratios are 3 and 2; taking the second leaves the
// first a cost of 1, while the reverse would leave -2.
LayoutSolver::Symbol LayoutSolver::dualEnteringSymbol(const Row& row) const {
    Symbol best = noSymbol;
    double bestCoefficient = 0;
    for (const Cell& cell : row.cells) {
        if (cell.coefficient <= 0.0 || typeOf(cell.symbol) == SymbolType::dummy) {
            continue;
        }
        if (best == noSymbol) {
            best = cell.symbol;
            bestCoefficient = cell.coefficient;
            continue;
        }
        // Compare cost / coefficient level by level.
        int order = 0;
        for (const Level& l : levels_) {
            const double a = l.row.coefficientFor(cell.symbol) / cell.coefficient;
            const double b = l.row.coefficientFor(best) / bestCoefficient;
            if (std::abs(a - b) > epsilon) {
                order = a < b ? -1 : 1;
                break;
            }
        }
        if (order < 0 || (order == 0 && cell.symbol < best)) {
            best = cell.symbol;
            bestCoefficient = cell.coefficient;
        }
    }
    return best;
}

// Works off the queue until no restricted basic is below 0; a pivot can add more through
// substituteInto.
void LayoutSolver::dualOptimize() {
    while (!infeasible_.empty()) {
        const Symbol leaving = infeasible_.back();
        infeasible_.pop_back();
        const Row* row = rowFor(leaving);
        // Entries can be out of date: the symbol may have lost its row or risen again since it was
        // queued, and tiny negatives count as 0.
        if (!row || nearZero(row->constant) || row->constant >= 0.0) {
            continue;
        }
        const Symbol entering = dualEnteringSymbol(*row);
        // Only soft constraints change their constants here; their errors always make room.
        precondition(entering != noSymbol, "LayoutSolver: the dual simplex found no way out");
        pivot(leaving, entering);
    }
}

// Chooses the row to give up so that the marker can become basic and go, leaving the other
// restricted basics at 0 or more. Rows that shrink as the marker rises come first, then growing
// ones, then unrestricted basics.
LayoutSolver::Symbol LayoutSolver::markerLeavingSymbol(Symbol marker) const {
    const double max = std::numeric_limits<double>::max();
    double r1 = max, r2 = max;
    Symbol first = noSymbol, second = noSymbol, third = noSymbol;
    for (Symbol basic : column_[marker]) {
        const Row& row = *rowFor(basic);
        const double c = row.coefficientFor(marker);
        if (c == 0.0) {
            continue;
        }
        if (!isRestricted(basic)) {
            if (third == noSymbol || basic < third) {
                third = basic;
            }
        } else if (c < 0.0) {
            const double r = -row.constant / c;
            if (r < r1 || (r == r1 && basic < first)) {
                r1 = r;
                first = basic;
            }
        } else {
            // The marker goes negative here, which is harmless as its row is discarded. With a = 6
            // + 2m and b = 5 + m the ratios are 3 and 5; a leaves, m becomes -3 + 0.5a, and b
            // becomes 2 + 0.5a.
            const double r = row.constant / c;
            if (r < r2 || (r == r2 && basic < second)) {
                r2 = r;
                second = basic;
            }
        }
    }
    return first != noSymbol ? first : second != noSymbol ? second : third;
}

// Ambiguity -----------------------------------------------------------------------------------

bool LayoutSolver::hasZeroCost(Symbol symbol) const {
    return std::all_of(levels_.begin(), levels_.end(),
                       [&](const Level& l) { return l.row.coefficientFor(symbol) == 0.0; });
}

// Whether the symbol can leave 0 in the direction without pushing a restricted basic that is
// at 0 below it.
bool LayoutSolver::canMove(Symbol symbol, double direction) const {
    for (Symbol basic : column_[symbol]) {
        if (!isRestricted(basic)) {
            continue;
        }
        const Row& row = *rowFor(basic);
        const double c = row.coefficientFor(symbol) * direction;
        // With a = 0 - s, raising s would push a below 0 at once; with a = 5 - s there is room.
        if (c < 0.0 && nearZero(row.constant)) {
            return false;
        }
    }
    return true;
}

// Asks whether the variable could take another value at the same cost. For x = 10 + s, where s
// costs nothing and can rise, 11 is as good as 10, so x is ambiguous. The answer is about the
// present optimum, so pending changes must be solved first.
bool LayoutSolver::isAmbiguous(Variable variable) const {
    auto free = [&](Symbol s) {
        const SymbolType type = typeOf(s);
        if (type == SymbolType::dummy || !hasZeroCost(s)) {
            return false;
        }
        // An unrestricted symbol may move either way from 0; slacks and errors can only rise.
        if (type == SymbolType::external) {
            return canMove(s, 1.0) || canMove(s, -1.0);
        }
        return canMove(s, 1.0);
    };
    const Row* row = rowFor(variable);
    if (!row) {
        return free(variable);
    }
    // A basic variable moves only when a symbol in its row does, so one free symbol is enough.
    return std::any_of(row->cells.begin(), row->cells.end(),
                       [&](const Cell& c) { return free(c.symbol); });
}

} // namespace plat
