#pragma once
// Numbers read from the text of the dialogs' fields.

#include <cstdint>
#include <optional>

#include <QString>

namespace vex {

// A whole number read from a field: optional sign, then digits. Nothing for
// anything else, or for a value past the 64-bit range.
std::optional<int64_t> ParseWholeNumber(const QString& text, bool allowSign);
// A decimal number that is finite and not negative.
std::optional<double> ParseSize(const QString& text);

} // namespace vex
