#pragma once
// The operation table's parameter rows, from which the dialogs take their
// ranges.

#include <cstdint>

#include "processing/OperationTable.h"

namespace vex {

// The parameter `name` of operation `operation` in the operation table; the
// dialogs take their ranges from it so the tool and the editor agree.
const proc::ParamSpec& OperationParam(const char* operation, const char* name);
// The parameter's range as whole numbers.
int64_t ParamMin(const proc::ParamSpec& spec);
int64_t ParamMax(const proc::ParamSpec& spec);

} // namespace vex
