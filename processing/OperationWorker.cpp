// The worker column of the operation table: which row a worker code runs
// and how the worker's integers become that row's parameters.

#include <algorithm>

#include "processing/OperationTable.h"

namespace vex::proc {
namespace {

// Decides whether a row with a matching worker code applies to the first worker value. None always
// applies, while FirstNonZero and FirstZero test that value, so one code can reach two rows.
bool Chosen(WorkerChoice choice, int32_t first)
{
    switch (choice) {
    case WorkerChoice::None: return true;
    case WorkerChoice::FirstNonZero: return first != 0;
    case WorkerChoice::FirstZero: return first == 0;
    }
    return false;
}

// Inclusive on both ends.
bool InRange(const ParamSpec& spec, double v)
{
    return v >= spec.min && v <= spec.max;
}

} // namespace

// Returns the first row in table order whose code matches and whose choice accepts first, or
// nullptr.
const OperationSpec* FindWorkerOperation(int32_t code, int32_t first)
{
    if (code == kNoWorkerCode) return nullptr;
    for (const auto& op : Operations())
        if (op.worker.code == code && Chosen(op.worker.choice, first)) return &op;
    return nullptr;
}

bool WorkerArguments(const OperationSpec& op, const int32_t (&values)[kWorkerParamCount],
                     const std::vector<RgbQuad>& palette, std::vector<ParamValue>& out)
{
    out.assign(op.params.size(), ParamValue{});
    // When the first value picks the row, it is used up, and the parameters start at values[1].
    size_t next = op.worker.choice == WorkerChoice::None ? 0 : 1;
    for (size_t i = 0; i < op.params.size(); ++i, ++next) {
        // A row with more parameters than the remaining slots fails.
        if (next >= kWorkerParamCount) return false;
        const ParamSpec& spec = op.params[i];
        const int32_t v = values[next];
        switch (spec.kind) {
        case ParamKind::Int:
            out[i].number = v;
            break;
        case ParamKind::Float:
            // Thousandths: 33333 is 33.333.
            out[i].number = v / 1000.0;
            break;
        case ParamKind::Colour:
            out[i].colour = ColorRefToRgb(static_cast<uint32_t>(v));
            continue;
        case ParamKind::ColourList: {
            // The value counts palette entries from index 0, capped at the palette's size. 300 is
            // refused when max is 256, while 10 with a 4-entry palette copies 4.
            if (v < 0 || (spec.max > 0 && v > spec.max)) return false;
            const size_t n = std::min(static_cast<size_t>(v), palette.size());
            out[i].colours.assign(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(n));
            continue;
        }
        case ParamKind::IntList:
        // A single integer cannot carry a list or an image.
        case ParamKind::Image: return false;
        }
        // Only Int and Float reach this check, since colours skip it through continue.
        if (!InRange(spec, out[i].number)) return false;
    }
    return true;
}

} // namespace vex::proc
