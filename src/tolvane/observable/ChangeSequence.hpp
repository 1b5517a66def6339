#pragma once
// Keeping a view in step with its base when changes nest.
//
// A closure may change the base while the base is still reporting an earlier change; the
// nested change is reported to everyone at once, so an observer placed after the changing one
// hears the later change first. The base numbers its changes (ReportedChanges), and a view
// records the number its content matches (FollowedChanges): a report that is not the next one
// makes the view rebuild from the base, and a report that rebuild already covered is dropped.

#include <cstdint>

namespace tz {

class ReportedChanges {
public:
    // Numbers a change that is about to be reported.
    std::uint64_t numberNext() { return ++made_; }
    // The number of the change whose report is being handed to the next observer.
    void reporting(std::uint64_t number) { reporting_ = number; }

    std::uint64_t made() const { return made_; }
    std::uint64_t beingReported() const { return reporting_; }

private:
    std::uint64_t made_ = 0;
    std::uint64_t reporting_ = 0;
};

class FollowedChanges {
public:
    enum class Verdict {
        apply,  // the next change: apply it to the content
        skip,   // already part of the content
        resync, // the content missed a change: rebuild it from the base
    };

    // The content now matches the base after `made` changes.
    void matchAll(std::uint64_t made) { matched_ = made; }

    Verdict receive(std::uint64_t number) {
        if (number <= matched_)
            return Verdict::skip;
        if (number == matched_ + 1) {
            matched_ = number;
            return Verdict::apply;
        }
        return Verdict::resync;
    }

    std::uint64_t matched() const { return matched_; }

private:
    std::uint64_t matched_ = 0;
};

} // namespace tz
