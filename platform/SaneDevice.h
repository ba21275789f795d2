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
