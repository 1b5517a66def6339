// Costs per operation of the observable collections at 10,000 and 100,000 elements, each with
// one observer. Compare every figure at 100,000 with the same benchmark at 10,000: constant
// operations should stay within 2x, the linear ones (the views' insertions and updates, the
// sorted set view's insertion) within about 10x.
//
// Operations that grow the collection are timed by hand; the untimed part of each iteration
// puts the collection back, so that every timed operation meets the stated size (the sets
// and Urray by taking the new elements out again, which leaves their tables warm).
#include "tolvane/observable/FilterSet.hpp"
#include "tolvane/observable/Kerray.hpp"
#include "tolvane/observable/ObservableSet.hpp"
#include "tolvane/observable/OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet.hpp"
#include "tolvane/observable/OptionallyFilteredOptionallySortedArray_BasedOnKerray.hpp"
#include "tolvane/observable/OptionallySortedUrray.hpp"
#include "tolvane/observable/Urray.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct Entry {
    std::int64_t id = 0;
    std::int64_t rank = 0;
    std::int64_t key() const { return id; }
    // Equality looks at the id alone, so entries with different ranks can be equal. This lets a
    // benchmark name a stored entry without knowing its rank, as observableSetRemove does with
    // rank 0.
    friend bool operator==(const Entry& a, const Entry& b) { return a.id == b.id; }
};

using Kerray = tz::Kerray<Entry>;
using View = tz::OptionallyFilteredOptionallySortedArray_BasedOnKerray<Entry>;
using Urray = tz::OptionallySortedUrray<Entry>;

// A fixed sequence of ranks, the same in every run.
std::int64_t rankOf(std::int64_t id) {
    // The product is taken in 64 unsigned bits and reduced to 0 through 1,000,002. Ids 1, 2 and 3
    // give 427,799, 855,598 and 283,394, so neighbouring ids land far apart in rank order.
    // sortedViewMovingUpdate relies on this range.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(id) * 2654435761u) % 1000003u);
}

std::vector<Entry> entries(std::int64_t n) {
    std::vector<Entry> out;
    out.reserve(static_cast<std::size_t>(n));
    // The id equals the index, so ids 0 to n - 1 are taken and any id from n upwards is new. The
    // benchmarks depend on both facts.
    for (std::int64_t id = 0; id < n; ++id)
        out.push_back({id, rankOf(id)});
    return out;
}

const tz::NamedSortBlock<Entry> byRank("byRank", std::nullopt, false,
                                       [](const Entry& a, const Entry& b) {
                                           return a.rank < b.rank;
                                       });
// About half of the generated ranks pass. Benchmarks that need a certain pass set an even rank
// themselves instead of using rankOf.
const View::FilterBlock evenRank = [](const Entry& e) { return e.rank % 2 == 0; };

using Set = tz::ObservableSet<Entry>;
using SortedSetView = tz::OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet<Entry>;
using OrderedSet = tz::Urray<std::int64_t>;
using Filtered = tz::FilterSet<std::int64_t>;

// Counts the calls it gets, so that notifying is not optimized away.
struct Counter {
    std::int64_t calls = 0;
};

// The lambdas hold only a raw pointer to the counter, so it must outlive every notification. Each
// benchmark therefore keeps the returned pointer in a local until its loop is over.
std::shared_ptr<Counter> observe(Kerray& kerray) {
    auto counter = std::make_shared<Counter>();
    Counter* c = counter.get();
    kerray.observers.createNew(counter, [c](tz::KerrayObserver<Entry>& o) {
        o.inserted = [c](Kerray&, std::int64_t, const Entry&) { ++c->calls; };
        o.removed = [c](Kerray&, std::int64_t, const Entry&) { ++c->calls; };
        o.replacedContent = [c](Kerray&) { ++c->calls; };
    });
    return counter;
}

// Insertions, removals, updates and moves all add to the same count, so it shows that
// notifications arrived but not which kind.
std::shared_ptr<Counter> observe(View& view) {
    auto counter = std::make_shared<Counter>();
    Counter* c = counter.get();
    view.observers.createNew(
        counter, [c](tz::OptionallyFilteredOptionallySortedArray_BasedOnKerrayObserver<Entry>& o) {
            o.inserted = [c](View&, std::int64_t, const Entry&) { ++c->calls; };
            o.removed = [c](View&, std::int64_t, const Entry&) { ++c->calls; };
            o.updated = [c](View&, std::int64_t, const Entry&) { ++c->calls; };
            o.moved = [c](View&, std::int64_t, std::int64_t, const Entry&) { ++c->calls; };
        });
    return counter;
}

using Clock = std::chrono::steady_clock;

// The result is in seconds as a double, the unit SetIterationTime expects. The steady clock cannot
// jump backwards between the two readings.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Constant-time operations ---------------------------------------------------------------------

// A run of n / 10 appends per iteration, timed together; then the Kerray is put back.
void kerrayAppend(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const auto start = entries(n);
    auto kerray = Kerray::make(start);
    const auto counter = observe(*kerray);
    // At 10,000 elements a run is 1,000 appends, so the size drifts from n to 1.1 n while the
    // clock runs. One append alone would be short beside the cost of reading the clock.
    const std::int64_t run = n / 10;
    for (auto _ : state) {
        const auto t = Clock::now();
        for (std::int64_t k = 0; k < run; ++k)
            kerray->append({n + k, k});
        // The time is read before the content is put back, so replaceContent and its notification
        // cost nothing in the figure.
        state.SetIterationTime(secondsSince(t));
        kerray->replaceContent(start);
    }
    // Counting single appends rather than runs makes the item rates at both sizes comparable,
    // although the runs differ in length.
    state.SetItemsProcessed(state.iterations() * run);
    benchmark::DoNotOptimize(counter->calls);
}
// UseManualTime makes the library report the times handed to SetIterationTime instead of the
// length of the whole loop body. Without it the restoring step would be counted too.
BENCHMARK(kerrayAppend)->Arg(10'000)->Arg(100'000)->UseManualTime();

void kerrayContains(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    auto kerray = Kerray::make(entries(n));
    const auto counter = observe(*kerray);
    // Probes fall in 0 to 2n - 1 while the ids present end at n - 1. With n = 10,000, probe 1
    // gives 427,799 % 20,000 = 7,799, a hit, and probe 2 gives 855,598 % 20,000 = 15,598, a miss.
    std::int64_t probe = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        // Half the probes are present.
        found += kerray->containsWith(rankOf(probe++) % (2 * n)) ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    // Using the tally after the loop keeps the compiler from dropping lookups whose result nobody
    // reads.
    benchmark::DoNotOptimize(found);
}
BENCHMARK(kerrayContains)->Arg(10'000)->Arg(100'000);

void urrayAppendUnsorted(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const Urray start(entries(n), std::nullopt);
    Urray urray = start;
    auto counter = std::make_shared<Counter>();
    Counter* c = counter.get();
    urray.observers.createNew(counter, [c](tz::OptionallySortedUrrayObserver<Entry>& o) {
        o.inserted = [c](const Urray&, std::int64_t, const Entry&) { ++c->calls; };
    });
    // This copy is taken after the observer is registered, so each iteration is restored from the
    // observed urray and not from the bare start.
    const Urray observed = urray;
    const std::int64_t run = n / 10;
    for (auto _ : state) {
        const auto t = Clock::now();
        for (std::int64_t k = 0; k < run; ++k)
            urray.append({n + k, k});
        state.SetIterationTime(secondsSince(t));
        // Assigning the copy discards the whole run of appends at once. It comes after the time is
        // taken, because copying n elements would swamp the appends.
        urray = observed;
    }
    state.SetItemsProcessed(state.iterations() * run);
    benchmark::DoNotOptimize(counter->calls);
}
BENCHMARK(urrayAppendUnsorted)->Arg(10'000)->Arg(100'000)->UseManualTime();

std::shared_ptr<Counter> observe(Set& set) {
    auto counter = std::make_shared<Counter>();
    Counter* c = counter.get();
    set.observers.createNew(counter, [c](tz::ObservableSetObserver<Entry>& o) {
        o.inserted = [c](Set&, const Entry&) { ++c->calls; };
        o.removed = [c](Set&, const Entry&) { ++c->calls; };
    });
    return counter;
}

// A run of n / 10 insertions per iteration, timed together; then they are taken out again.
void observableSetInsert(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    auto set = Set::make(entries(n));
    const auto counter = observe(*set);
    const std::int64_t run = n / 10;
    for (auto _ : state) {
        const auto t = Clock::now();
        // The ids from n upwards are not in the set, so each call is a real insertion. The loop
        // below must take out the same ids, or the next iteration would time duplicates.
        for (std::int64_t k = 0; k < run; ++k)
            set->insert({n + k, k});
        state.SetIterationTime(secondsSince(t));
        for (std::int64_t k = 0; k < run; ++k)
            set->remove({n + k, k});
    }
    state.SetItemsProcessed(state.iterations() * run);
    benchmark::DoNotOptimize(counter->calls);
}
BENCHMARK(observableSetInsert)->Arg(10'000)->Arg(100'000)->UseManualTime();

// A run of n / 10 removals of members per iteration; then they are put back.
void observableSetRemove(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    auto set = Set::make(entries(n));
    const auto counter = observe(*set);
    const std::int64_t run = n / 10;
    std::int64_t first = 0;
    for (auto _ : state) {
        const auto t = Clock::now();
        // Rank 0 is only a filler here, since entries are equal by id. The loop that puts them
        // back needs rankOf to restore the original ranks.
        for (std::int64_t k = 0; k < run; ++k)
            set->remove({first + k, 0});
        state.SetIterationTime(secondsSince(t));
        for (std::int64_t k = 0; k < run; ++k)
            set->insert({first + k, rankOf(first + k)});
        // The window of removed ids moves on each time and wraps before it can pass the end. With
        // n = 10,000 it starts at 0, 1,000 and so on up to 8,000, then 9,000 % 9,000 returns it to
        // 0. Every id removed is thus a member.
        first = (first + run) % (n - run);
    }
    state.SetItemsProcessed(state.iterations() * run);
    benchmark::DoNotOptimize(counter->calls);
}
BENCHMARK(observableSetRemove)->Arg(10'000)->Arg(100'000)->UseManualTime();

// Each value equals its index, so numbers from n upwards are absent at the start.
std::vector<std::int64_t> numbers(std::int64_t n) {
    std::vector<std::int64_t> out(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k)
        out[static_cast<std::size_t>(k)] = k;
    return out;
}

void urrayAppend(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    OrderedSet urray(numbers(n));
    auto counter = std::make_shared<Counter>();
    Counter* c = counter.get();
    urray.observers.createNew(counter, [c](tz::UrrayObserver<std::int64_t>& o) {
        o.inserted = [c](const OrderedSet&, std::int64_t, const std::int64_t&) { ++c->calls; };
    });
    const std::int64_t run = n / 10;
    for (auto _ : state) {
        const auto t = Clock::now();
        for (std::int64_t k = 0; k < run; ++k)
            urray.append(n + k);
        state.SetIterationTime(secondsSince(t));
        // The appended numbers sit at the end, from index n on. Each removal at n brings the next
        // one down to the same index, so a run of removals there leaves exactly the first n
        // numbers.
        for (std::int64_t k = 0; k < run; ++k)
            urray.removeElementAtIndex(n);
    }
    state.SetItemsProcessed(state.iterations() * run);
    benchmark::DoNotOptimize(counter->calls);
}
BENCHMARK(urrayAppend)->Arg(10'000)->Arg(100'000)->UseManualTime();

void filterSetInsert(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    // Of the numbers offered, n + k is even for every other k, so at n = 10,000 the filter accepts
    // 500 of 1,000. The time per item is an average over accepted and refused insertions.
    Filtered set(numbers(n), [](const std::int64_t& v) { return v % 2 == 0; });
    auto counter = std::make_shared<Counter>();
    Counter* c = counter.get();
    set.observers.createNew(counter, [c](tz::FilterSetObserver<std::int64_t>& o) {
        o.inserted = [c](const Filtered&, const std::int64_t&) { ++c->calls; };
    });
    const std::int64_t run = n / 10;
    for (auto _ : state) {
        const auto t = Clock::now();
        for (std::int64_t k = 0; k < run; ++k)
            set.insert(n + k);
        state.SetIterationTime(secondsSince(t));
        for (std::int64_t k = 0; k < run; ++k)
            set.remove(n + k);
    }
    state.SetItemsProcessed(state.iterations() * run);
    benchmark::DoNotOptimize(counter->calls);
}
BENCHMARK(filterSetInsert)->Arg(10'000)->Arg(100'000)->UseManualTime();

// Linear operations of the views: one timed operation per iteration -------------------------

struct Viewed {
    std::shared_ptr<Kerray> base;
    std::shared_ptr<View> view;
    std::shared_ptr<Counter> counter;
    Viewed(std::int64_t n, View::FilterBlock filter, std::optional<tz::NamedSortBlock<Entry>> sort)
        : base(Kerray::make(entries(n)))
        , view(View::make(base, std::move(filter), std::move(sort)))
        , counter(observe(*view)) {}
};

void sortedViewInsert(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    Viewed v(n, nullptr, byRank);
    std::int64_t next = n;
    for (auto _ : state) {
        const auto t = Clock::now();
        // The append goes to the base, and the timed cost includes the view's reaction to it. New
        // ranks vary the place in the view: at n = 10,000, id 10,000 has rank 977,169, near the
        // end, and id 10,001 has 404,965, nearer the middle.
        v.base->append({next, rankOf(next)});
        state.SetIterationTime(secondsSince(t));
        // The new entry was appended at index n of the base, so removing that index restores the
        // original n entries.
        v.base->removeAtIndex(n);
        ++next;
    }
    benchmark::DoNotOptimize(v.counter->calls);
}
BENCHMARK(sortedViewInsert)->Arg(10'000)->Arg(100'000)->UseManualTime();

void filteredViewInsert(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    Viewed v(n, evenRank, std::nullopt);
    std::int64_t next = n;
    for (auto _ : state) {
        const auto t = Clock::now();
        // Doubling the id always gives an even rank. With rankOf some iterations would time an
        // entry the filter refuses, such as id 10,001 with its odd rank 404,965.
        v.base->append({next, 2 * next}); // passes the filter
        state.SetIterationTime(secondsSince(t));
        v.base->removeAtIndex(n);
        ++next;
    }
    benchmark::DoNotOptimize(v.counter->calls);
}
BENCHMARK(filteredViewInsert)->Arg(10'000)->Arg(100'000)->UseManualTime();

// An element in the middle of the base that stays in the view.
void filteredViewUpdate(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    auto start = entries(n);
    // The entry must be in the view before the first update, or that update would be an insertion.
    // Its generated rank will not do: at n = 100,000, id 50,000 has rank 885,833, which is odd.
    start[static_cast<std::size_t>(n / 2)].rank = 0;
    // The view starts on an empty base and is filled through replaceContent, because the
    // constructor of Viewed would use the unmodified entries.
    Viewed v(0, evenRank, std::nullopt);
    v.base->replaceContent(start);
    std::int64_t rank = 0;
    for (auto _ : state) {
        // Steps of two keep the rank even, so the entry passes the filter before and after, while
        // each update still carries a new value. Nothing has to be put back, so the library's own
        // timing serves.
        rank += 2;
        v.base->update({n / 2, rank});
    }
    benchmark::DoNotOptimize(v.counter->calls);
}
BENCHMARK(filteredViewUpdate)->Arg(10'000)->Arg(100'000);

// An element in the middle of the base that moves from the front of the sorted view to its end.
void sortedViewMovingUpdate(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    Viewed v(n, nullptr, byRank);
    const std::int64_t id = n / 2;
    for (auto _ : state) {
        // Generated ranks run from 0 to 1,000,002, so -1 sorts before every other entry and
        // 2,000,000 after. This untimed update brings the entry back to the front, giving each
        // timed one the full length of the view to cross.
        v.base->update({id, -1});
        const auto t = Clock::now();
        v.base->update({id, 2'000'000});
        state.SetIterationTime(secondsSince(t));
    }
    benchmark::DoNotOptimize(v.counter->calls);
}
BENCHMARK(sortedViewMovingUpdate)->Arg(10'000)->Arg(100'000)->UseManualTime();

// The sorted view of an ObservableSet: binary search for the place, then one shift.
void sortedSetViewInsert(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    auto base = Set::make(entries(n));
    auto view = SortedSetView::make(base, nullptr, byRank);
    auto counter = std::make_shared<Counter>();
    Counter* c = counter.get();
    view->observers.createNew(
        counter,
        [c](tz::OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetObserver<Entry>& o) {
            o.inserted = [c](SortedSetView&, std::int64_t, const Entry&) { ++c->calls; };
        });
    std::int64_t next = n;
    for (auto _ : state) {
        // The entry is built before the clock starts, and the same one is used to remove it
        // afterwards, so the set returns to n members.
        const Entry e{next, rankOf(next)};
        const auto t = Clock::now();
        base->insert(e);
        state.SetIterationTime(secondsSince(t));
        base->remove(e);
        ++next;
    }
    benchmark::DoNotOptimize(counter->calls);
}
BENCHMARK(sortedSetViewInsert)->Arg(10'000)->Arg(100'000)->UseManualTime();

} // namespace

// This expands to the program's main, which runs the benchmarks registered above. An executable
// can hold only one.
BENCHMARK_MAIN();
