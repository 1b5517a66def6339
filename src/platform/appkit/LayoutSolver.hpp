#pragma once
// An incremental Cassowary solver: the simplex method of Badros, Borning and Stuckey for linear
// equalities and inequalities over real variables, kept optimal after every change.
//
// - A constraint is an expression (terms plus a constant) related to 0 at a priority. At
//   `required` (1000) or above it is hard: it holds, or adding it fails and changes nothing.
//   Below, it is soft: its error (how far it misses) is minimised at its priority level.
// - Levels compare strictly (symbolic weights): no sum of errors at lower levels outweighs any
//   error at a higher one. Within a level, errors add up.
// - Edit variables are soft equalities whose value the caller moves (suggestValue); changing the
//   constant of any soft constraint re-solves incrementally with the dual simplex. Changing the
//   constant of a hard one removes and adds it again, which can fail.
// - A failed addition names the hard constraints it conflicts with.
// - Values: a variable that no constraint determines is 0; isAmbiguous says whether another
//   optimal solution gives it another value.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plat {

class LayoutSolver {
public:
    using Variable = std::uint32_t;
    using ConstraintId = std::uint32_t;

    static constexpr double required = 1000;

    struct Term {
        Variable variable;
        double coefficient;
    };
    struct Expression {
        std::vector<Term> terms;
        double constant = 0;
    };
    enum class Relation { lessThanOrEqual, equal, greaterThanOrEqual };

    LayoutSolver();
    ~LayoutSolver();
    LayoutSolver(const LayoutSolver&) = delete;
    LayoutSolver& operator=(const LayoutSolver&) = delete;

    Variable makeVariable();
    // The variable must be in no constraint any more; its handle may be given out again.
    void releaseVariable(Variable variable);

    // Adds expression (relation) 0. Nothing when the constraint is hard and cannot hold with the
    // others; conflicts, when given, then receives the hard constraints it contradicts.
    std::optional<ConstraintId> addConstraint(Expression expression, Relation relation,
                                              double priority,
                                              std::vector<ConstraintId>* conflicts = nullptr);
    void removeConstraint(ConstraintId id);
    bool hasConstraint(ConstraintId id) const;
    // A new constant for the constraint's expression. False when the constraint is hard and can
    // no longer hold: it is then removed (conflicts as for addConstraint).
    bool setConstant(ConstraintId id, double constant,
                     std::vector<ConstraintId>* conflicts = nullptr);

    // An edit starts at the variable's current value; the priority must be soft.
    void addEditVariable(Variable variable, double priority);
    void removeEditVariable(Variable variable);
    bool hasEditVariable(Variable variable) const;
    void suggestValue(Variable variable, double value);

    double value(Variable variable) const;
    bool isAmbiguous(Variable variable) const;

    std::size_t constraintCount() const { return liveConstraints_; }

private:
    using Symbol = std::uint32_t;
    enum class SymbolType : std::uint8_t { invalid, external, slack, error, dummy };
    static constexpr Symbol noSymbol = 0xffffffffu;
    static constexpr ConstraintId noConstraint = 0xffffffffu;

    struct Cell {
        Symbol symbol;
        double coefficient;
    };
    // basic = constant + sum of coefficient × symbol, cells sorted by symbol.
    struct Row {
        std::vector<Cell> cells;
        double constant = 0;

        double coefficientFor(Symbol symbol) const;
        void insert(Symbol symbol, double coefficient);
        // scratch: any list, to keep allocations down.
        void insert(const Row& other, double coefficient, std::vector<Cell>& scratch);
        void remove(Symbol symbol);
        void reverseSign();
        void solveFor(Symbol symbol);
        void solveFor(Symbol lhs, Symbol rhs);
        bool substitute(Symbol symbol, const Row& row, std::vector<Cell>& scratch);
        // insert(other, coefficient), telling which symbols came in and which cancelled out.
        void insertTracked(const Row& other, double coefficient, std::vector<Cell>& scratch,
                           std::vector<Symbol>& added, std::vector<Symbol>& removed);
    };
    struct Level {
        double priority;
        Row row;
        int users = 0;
    };
    struct Entry {
        bool live = false;
        Expression expression; // normalized: relation equal or greaterThanOrEqual
        bool inequality = false;
        double sign = 1; // -1 when a <= was turned into a >=
        double priority = 0;
        bool hard = false;
        Symbol marker = noSymbol;
        Symbol other = noSymbol;
    };
    struct Edit {
        ConstraintId constraint;
        double value;
    };

    Symbol makeSymbol(SymbolType type);
    void releaseSymbol(Symbol symbol);
    SymbolType typeOf(Symbol symbol) const { return symbols_[symbol]; }
    bool isRestricted(Symbol symbol) const { return typeOf(symbol) != SymbolType::external; }

    Row* rowFor(Symbol symbol);
    const Row* rowFor(Symbol symbol) const;
    void setRow(Symbol basic, Row row);
    Row takeRow(Symbol basic);
    // takeRow, the columns left as they are.
    Row detachRow(Symbol basic);

    Level& levelFor(double priority);
    const Level* findLevel(double priority) const;
    void releaseLevel(double priority);

    ConstraintId makeEntry();
    bool addEntry(ConstraintId id, std::vector<ConstraintId>* conflicts);
    void removeEntry(ConstraintId id);
    Row createRow(Entry& entry);
    Symbol chooseSubject(const Row& row, const Entry& entry) const;
    bool addWithArtificialVariable(Row row, const Entry& entry,
                                   std::vector<ConstraintId>* conflicts);
    void dropSymbol(Symbol symbol);
    void noteConflicts(const Row& row, Symbol self, std::vector<ConstraintId>* conflicts) const;

    void substitute(Symbol symbol, const Row& row);
    void substituteInto(Symbol basic, Symbol symbol, const Row& row);
    void unlinkColumn(Symbol symbol, Symbol basic);
    void markCost(Symbol symbol);
    void markCosts(const Row& row);
    void pivot(Symbol leaving, Symbol entering);
    struct Entering {
        Symbol symbol = noSymbol;
        double direction = 1.0;
    };
    void optimize(const Row* artificial);
    Entering enteringSymbol(const Row* artificial);
    Symbol leavingSymbol(const Entering& entering) const;
    void dualOptimize();
    Symbol dualEnteringSymbol(const Row& row) const;
    Symbol markerLeavingSymbol(Symbol marker) const;
    bool hasZeroCost(Symbol symbol) const;
    bool canMove(Symbol symbol, double direction) const;

    std::vector<SymbolType> symbols_;
    std::vector<Symbol> freeSymbols_;
    std::vector<ConstraintId> ownerOf_;  // constraint of a marker or error symbol
    std::vector<std::int32_t> rowIndex_; // per symbol: index into rows_, or -1
    std::vector<Row> rows_;
    std::vector<Symbol> basics_; // parallel to rows_
    // Per symbol: the basics whose rows hold it, so a substitution visits only those rows.
    std::vector<std::vector<Symbol>> column_;
    // Symbols whose cost changed since optimize last looked: only they can have become
    // negative. Per symbol: 0 clean, 1 listed, 2 kept during a scan.
    std::vector<std::uint8_t> costMark_;
    std::vector<Symbol> changedCosts_;
    std::vector<Symbol> added_, removed_; // scratch of substituteInto
    std::vector<Cell> scratch_;
    std::vector<Symbol> holders_;
    std::vector<Level> levels_; // highest priority first
    Row* artificial_ = nullptr;
    std::vector<Symbol> infeasible_;
    std::vector<Entry> entries_;
    std::vector<ConstraintId> freeEntries_;
    std::size_t liveConstraints_ = 0;
    std::unordered_map<Variable, Edit> edits_;
};

} // namespace plat
