#pragma once
// Stored values come back from the settings as they were stored, whatever the line's range: a
// hand-edited or damaged file may hold anything. A view factory passes each slider value
// through these before the saver sees it. A value beyond the line's range becomes the nearer
// end, a non-finite one the line's default, and a list shorter than the line's count is filled
// with the line's defaults (longer lists are cut). Each line that needed mending gets one error
// line naming its key; values in range pass silently.
//
// The range is the line's slider bounds, or for an element slider the smallest and largest
// element value. A line without a range keeps its values (only filled to the count).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "saver/settings/SettingsLine.hpp"

namespace floxwyn {

double clampedToLine(const SettingsLine& line, double value);
std::int64_t clampedToLine(const SettingsLine& line, std::int64_t value);
std::vector<double> clampedToLine(const SettingsLine& line, const std::vector<double>& values,
                                  std::size_t count);
std::vector<std::int64_t> clampedToLine(const SettingsLine& line,
                                        const std::vector<std::int64_t>& values, std::size_t count);
// Booleans have no range: only the count is mended, from the line's checkbox defaults.
std::vector<bool> clampedToLine(const SettingsLine& line, const std::vector<bool>& values,
                                std::size_t count);

} // namespace floxwyn
