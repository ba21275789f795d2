#include "editor/dialogs/transform/Gamma.h"

namespace vex {
namespace {

// 10/255 in single precision, as the gamma page has always scaled it.
constexpr float kGammaPerStep = 0.039215688f;

proc::ParamValue Number(double v)
{
    proc::ParamValue p;
    p.number = v;
    return p;
}

} // namespace

float GammaOfPosition(int position) { return float(position) * kGammaPerStep; }

QString CGamma::Shown(int) const { return QString::asprintf("%.2f", double(Gamma())); }

std::vector<proc::ParamValue> CGamma::Arguments() const { return {Number(double(Gamma()))}; }

} // namespace vex
