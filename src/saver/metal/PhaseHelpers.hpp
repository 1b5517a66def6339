#pragma once
// Phases of an integer k (a frame number, say) within a period: with t = c + k × b and
// r = t mod a (the sign of t), q = r / a. A period of 0, or a k × b or c + k × b that
// overflows, stops the program.

#include <cstdint>

namespace floxwyn {

// q, in 0 ... 1.
float perc(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c);
// 2 × (q − 0.5), in −1 ... 1.
float perc_n(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c);
// |2 × (q − 0.5)|: 1 → 0 → 1 over a period.
float perc_bounce(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c);
// sin(r × 2π / a) and cos(r × 2π / a), the product formed first.
float perc_sin(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c);
float perc_cos(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c);
// The same moved into 0 ... 1.
float perc_sin01(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c);
float perc_cos01(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c);
// sin(r × π / a): a half wave 0 → 1 → 0.
float perc_sin01_half(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c);
// 0.5 × cos(r × π / a) + 0.5: 1 → 0 over a period.
float perc_cos01_half(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c);

} // namespace floxwyn
