#include "editor/dialogs/OperationParam.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vex {

const proc::ParamSpec& OperationParam(const char* operation, const char* name)
{
    if (const proc::OperationSpec* op = proc::FindOperation(operation))
        for (const proc::ParamSpec& p : op->params)
            if (std::string_view(p.name) == name) return p;
    // A dialog naming a parameter the table lacks is a programming error.
    throw std::logic_error(std::string("no parameter ") + operation + "." + name);
}

int64_t ParamMin(const proc::ParamSpec& spec) { return static_cast<int64_t>(std::ceil(spec.min)); }
int64_t ParamMax(const proc::ParamSpec& spec) { return static_cast<int64_t>(std::floor(spec.max)); }

} // namespace vex
