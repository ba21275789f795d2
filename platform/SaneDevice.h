#pragma once
// One opened scanner through the loaded library: the calls reading needs,
// and the few options the program touches (the document source and the
// resolution). Used on the scanner thread only.

#include <optional>
#include <string>
#include <vector>

#include "platform/SaneLibrary.h"
#include "platform/SaneScan.h"

namespace vex {

// A number option as the device describes it: its value and what it allows
// (a list of values, or a range with an optional step).
struct SaneNumber {
    bool present = false;
    bool settable = false;
    double value = 0;
    std::vector<double> choices; // the allowed values when the device lists them
    double min = 0;
    double max = 0;
    double step = 0; // 0: any value of the range
    SANE_Unit unit = SANE_UNIT_NONE;
};

class SaneDevice : public ScanDevice {
public:
    SaneDevice(const SaneApi& api, SANE_Handle handle) : api_(api), handle_(handle) {}

    SANE_Status Start() override { return api_.start(handle_); }
    SANE_Status GetParameters(SANE_Parameters& params) override { return api_.getParameters(handle_, &params); }
    SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int& length) override
    {
        return api_.read(handle_, data, maxLength, &length);
    }
    void Cancel() override { api_.cancel(handle_); }

    // The current value of an active text option, and the values it allows.
    std::optional<std::string> TextOption(const char* name) const;
    std::vector<std::string> TextChoices(const char* name) const;
    // Sets a text option the program may set; false when the device has no
    // such option or refuses the value.
    bool SetTextOption(const char* name, const std::string& value);
    // Dots per inch of the scan, 0 when the device does not say.
    int Resolution() const;
    // A one-value number option (whole or fixed point); not present when the
    // device has no such active option.
    SaneNumber Number(const char* name) const;
    // Sets a one-value number option, rounded for a whole-number option;
    // false when the device has none or refuses the value.
    bool SetNumber(const char* name, double value);

private:
    // The option's number and description, or none.
    std::optional<std::pair<SANE_Int, const SANE_Option_Descriptor*>> Find(const char* name) const;

    const SaneApi& api_;
    SANE_Handle handle_;
};

// A device from the listing, copied: the library's list is only good until
// the next listing.
struct SaneDeviceInfo {
    std::string name;
    std::string vendor;
    std::string model;
    std::string type;
};

} // namespace vex
