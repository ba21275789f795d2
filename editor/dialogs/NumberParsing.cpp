/*
 * Parses field text into whole numbers or non-negative decimal sizes, returning nothing for
 * malformed or out-of-range input.
 */
#include "editor/dialogs/NumberParsing.h"

#include <cmath>
#include <limits>

namespace vex {

std::optional<int64_t> ParseWholeNumber(const QString& text, bool allowSign)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // A lone sign such as "-" leaves nothing after it and is rejected by the next check, just like
    // an empty text.
    if (allowSign && i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
    if (i == t.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        // isDigit also accepts non-ASCII digits, so the code-point test rejects them.
        if (!t[i].isDigit() || t[i].unicode() > 0x7F) return std::nullopt;
        // Refuses before multiplying whenever value * 10 + 9 could pass the 64-bit maximum, so no
        // overflow ever happens.
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) return std::nullopt;
        value = value * 10 + (t[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

std::optional<double> ParseSize(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Rejects NaN, infinities and negatives; "-0" is accepted, since it is not less than 0.
    if (!ok || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

} // namespace vex
