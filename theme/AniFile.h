#pragma once
// Animated cursor files as steps of whole icon or cursor files. The image
// core's reader shows one image of each step; a theme needs every size of
// every step, and writes steps that each hold every size.

#include <cstdint>
#include <string>
#include <vector>

namespace vex {

struct AniSteps {
    std::vector<std::vector<uint8_t>> icons; // the "icon" chunks, in file order
    std::vector<uint32_t> stepIcon;          // icon shown by each step ("seq ", or in order)
    std::vector<uint32_t> stepJiffies;       // display time of each step in 1/60 s
};

// Reads the RIFF "ACON" form. A step whose rate is 0 takes the header's
// rate, and a header rate of 0 the usual 10 jiffies, so no step lasts 0 ms.
// Every size is checked against the bytes left before anything is taken.
bool ParseAniSteps(const uint8_t* data, size_t size, AniSteps& out, std::string& error);

// Writes one icon chunk per step (cursor files, each with every size), the
// header, and the per-step rates.
bool SerializeAniSteps(const std::vector<std::vector<uint8_t>>& stepIcons, const std::vector<uint32_t>& stepJiffies,
                       std::vector<uint8_t>& out, std::string& error);

} // namespace vex
