/*
 * Reads and sets named options of one open scanner through the loaded library's entry points.
 * Every accessor first resolves a name with Find, which walks option descriptors by number until
 * the library returns none. It then checks the descriptor's type and size before calling
 * controlOption, so the buffer passed matches what the device declared. Text options go through a
 * buffer with room for a terminator; number options are whole or fixed-point words converted to
 * double and back.
 */
#include "platform/SaneDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vex {
namespace {

// Option descriptions name no more options than this; a device that claims
// more is not believed.
constexpr SANE_Int kMaxOptions = 4096;
// Text options are short names; a larger size is not believed either.
constexpr SANE_Int kMaxTextOption = 4096;

} // namespace

std::optional<std::pair<SANE_Int, const SANE_Option_Descriptor*>> SaneDevice::Find(const char* name) const
{
    // Numbering starts at 1 because SANE keeps option 0 for the option count; only active options
    // match, so an inactive option is treated as absent.
    for (SANE_Int i = 1; i < kMaxOptions; ++i) {
        const SANE_Option_Descriptor* d = api_.getOptionDescriptor(handle_, i);
        if (!d) break;
        if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap))
            return std::make_pair(i, d);
    }
    return std::nullopt;
}

std::optional<std::string> SaneDevice::TextOption(const char* name) const
{
    const auto found = Find(name);
    if (!found || found->second->type != SANE_TYPE_STRING || found->second->size <= 0 ||
        found->second->size > kMaxTextOption)
        return std::nullopt;
    // The extra byte, overwritten with a terminator after the read, keeps the string bounded even
    // when the device fills every declared byte.
    std::vector<char> value(size_t(found->second->size) + 1, '\0');
    if (api_.controlOption(handle_, found->first, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    value.back() = '\0';
    return std::string(value.data());
}

std::vector<std::string> SaneDevice::TextChoices(const char* name) const
{
    std::vector<std::string> choices;
    const auto found = Find(name);
    if (!found || found->second->type != SANE_TYPE_STRING ||
        found->second->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return choices;
    const SANE_String_Const* list = found->second->constraint.string_list;
    // The list ends at a null entry; kMaxOptions bounds the walk if no null entry comes.
    for (SANE_Int i = 0; list && list[i] && i < kMaxOptions; ++i) choices.emplace_back(list[i]);
    return choices;
}

bool SaneDevice::SetTextOption(const char* name, const std::string& value)
{
    const auto found = Find(name);
    // The value plus its terminator must fit the declared size: a 4-byte option takes at most 3
    // characters.
    if (!found || found->second->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(found->second->cap) ||
        found->second->size <= 0 || found->second->size > kMaxTextOption || value.size() >= size_t(found->second->size))
        return false;
    // The buffer has the full declared size with zero padding, since the library may read all of
    // it.
    std::vector<char> buffer(size_t(found->second->size), '\0');
    std::memcpy(buffer.data(), value.data(), value.size());
    return api_.controlOption(handle_, found->first, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) ==
           SANE_STATUS_GOOD;
}

int SaneDevice::Resolution() const
{
    const auto found = Find("resolution");
    if (!found || found->second->size != SANE_Int(sizeof(SANE_Word))) return 0;
    const SANE_Value_Type type = found->second->type;
    if (type != SANE_TYPE_INT && type != SANE_TYPE_FIXED) return 0;
    SANE_Word value = 0;
    if (api_.controlOption(handle_, found->first, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD) return 0;
    // A fixed-point value is unfixed, so 300 stored as 300 << 16 reads as 300; results outside 1
    // to 1e6 give 0.
    const double dpi = type == SANE_TYPE_FIXED ? SANE_UNFIX(value) : double(value);
    return dpi >= 1 && dpi <= 1e6 ? int(std::lround(dpi)) : 0;
}

SaneNumber SaneDevice::Number(const char* name) const
{
    SaneNumber number;
    const auto found = Find(name);
    if (!found) return number;
    const SANE_Option_Descriptor& d = *found->second;
    if ((d.type != SANE_TYPE_INT && d.type != SANE_TYPE_FIXED) || d.size != SANE_Int(sizeof(SANE_Word)))
        return number;
    const auto toDouble = [&d](SANE_Word w) { return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
    SANE_Word value = 0;
    if (api_.controlOption(handle_, found->first, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
        return number;
    number.present = true;
    number.settable = SANE_OPTION_IS_SETTABLE(d.cap);
    number.value = toDouble(value);
    number.unit = d.unit;
    // With no usable constraint, min and max both equal the current value.
    number.min = number.max = number.value;
    if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range) {
        number.min = toDouble(d.constraint.range->min);
        number.max = toDouble(d.constraint.range->max);
        number.step = toDouble(d.constraint.range->quant);
    } else if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list) {
        // The first word counts the values that follow.
        const SANE_Word count = std::min<SANE_Word>(d.constraint.word_list[0], kMaxOptions);
        // Example: a word list {3, 75, 150, 300} gives choices 75, 150, 300, then min 75 and max
        // 300.
        for (SANE_Word i = 1; i <= count; ++i) number.choices.push_back(toDouble(d.constraint.word_list[i]));
        if (!number.choices.empty()) {
            number.min = *std::min_element(number.choices.begin(), number.choices.end());
            number.max = *std::max_element(number.choices.begin(), number.choices.end());
        }
    } else if (d.constraint_type == SANE_CONSTRAINT_NONE) {
        // An unconstrained option gets a wide range of plus or minus 1e9, so nearly any value
        // appears allowed.
        number.min = -1e9;
        number.max = 1e9;
    }
    return number;
}

bool SaneDevice::SetNumber(const char* name, double value)
{
    const auto found = Find(name);
    if (!found) return false;
    const SANE_Option_Descriptor& d = *found->second;
    // Refusing magnitudes above 32767 keeps SANE_FIX's result, the value times 65536, inside a
    // 32-bit word.
    if ((d.type != SANE_TYPE_INT && d.type != SANE_TYPE_FIXED) || d.size != SANE_Int(sizeof(SANE_Word)) ||
        !SANE_OPTION_IS_SETTABLE(d.cap) || !std::isfinite(value) || std::abs(value) > 32767.0)
        return false;
    // A whole-number option is rounded, so 299.6 is sent as 300.
    SANE_Word word = d.type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(std::lround(value));
    return api_.controlOption(handle_, found->first, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

} // namespace vex
