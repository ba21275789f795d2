#include <array>

#include "fuzz/FuzzHarness.h"
#include "image/PaletteFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vex::fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vex::PaletteFileStatus;
    const vex::PaletteFile file = vex::ParsePaletteFile({data, size});
    // Only a file that was read brings colours, and never more than a palette holds.
    if (file.status != PaletteFileStatus::Read && !file.entries.empty()) __builtin_trap();
    if (file.entries.size() > vex::kPaletteMaxColours) __builtin_trap();
    std::array<vex::RgbQuad, vex::kPaletteMaxColours> page{};
    for (uint32_t count : {0u, 16u, 256u})
        if (vex::CopyPaletteEntries(file, page.data(), count) > count) __builtin_trap();
    // What was read is written back and read again to the same colours.
    if (file.status == PaletteFileStatus::Read) {
        const auto bytes = vex::EncodeRiffPalette(file.entries.data(), uint32_t(file.entries.size()));
        const vex::PaletteFile again = vex::ParsePaletteFile(bytes);
        if (again.status != PaletteFileStatus::Read || again.entries.size() != file.entries.size()) __builtin_trap();
        for (size_t i = 0; i < file.entries.size(); ++i) {
            const vex::RgbQuad a = file.entries[i], b = again.entries[i];
            if (a.red != b.red || a.green != b.green || a.blue != b.blue) __builtin_trap();
            if (file.carriesAlpha && a.reserved != b.reserved) __builtin_trap();
        }
    }
    return 0;
}
