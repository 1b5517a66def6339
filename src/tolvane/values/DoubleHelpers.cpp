/*
 * Rounds by scaling up, rounding to a whole number and scaling back, while the text functions
 * leave rounding to the format.
 */
#include "tolvane/values/DoubleHelpers.hpp"

#include "platform/runtime/TextForms.hpp"

#include <cmath>

namespace tz {

double roundedTo2f(double value) {
    // The product decides: 1.005 * 100 falls just below 100.5, so the result is 1.0, not 1.01.
    return std::round(value * 100) / 100;
}
void roundTo2f(double& value) {
    value = roundedTo2f(value);
}
double roundedTo3f(double value) {
    return std::round(value * 1000) / 1000;
}
void roundTo3f(double& value) {
    value = roundedTo3f(value);
}

double roundedToPlaces(double value, std::int64_t places) {
    // With places -2 the factor is 0.01: 1234 becomes 12.34, rounds to 12 and returns as 1200.
    const double factor = std::pow(10.0, static_cast<double>(places));
    return std::round(value * factor) / factor;
}

void roundToPlaces(double& value, std::int64_t places) {
    value = roundedToPlaces(value, places);
}

std::string qNice(double value) {
    return plat::format("%.2f", value);
}
std::string qNice0(double value) {
    return plat::format("%.0f", value);
}
std::string qNice1(double value) {
    return plat::format("%.1f", value);
}
std::string qNice2(double value) {
    return plat::format("%.2f", value);
}
std::string qNice3(double value) {
    return plat::format("%.3f", value);
}
std::string qNice10(double value) {
    return plat::format("%.10f", value);
}

} // namespace tz
