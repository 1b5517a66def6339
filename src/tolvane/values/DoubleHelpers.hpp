#pragma once
// Rounding of doubles to a few decimals (halves away from zero, on the binary product) and
// the fixed-decimal texts of doubles and floats (printf formats, no locale).

#include <cstdint>
#include <string>

namespace tz {

double roundedTo2f(double value);
void roundTo2f(double& value);
double roundedTo3f(double value);
void roundTo3f(double& value);
// Negative places round to tens, hundreds, ...
double roundedToPlaces(double value, std::int64_t places);
void roundToPlaces(double& value, std::int64_t places);

// A float is formatted as the double it converts to exactly.
std::string qNice(double value);   // "%.2f"
std::string qNice0(double value);  // "%.0f"
std::string qNice1(double value);  // "%.1f"
std::string qNice2(double value);  // "%.2f"
std::string qNice3(double value);  // "%.3f"
std::string qNice10(double value); // "%.10f"

} // namespace tz
