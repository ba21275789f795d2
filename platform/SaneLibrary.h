#pragma once
// The scanner library, loaded when the program runs rather than linked, so
// the program starts and works without it: only the two scanner commands
// need it. The SANE header gives the types; every function is looked up.

#include <memory>
#include <string>

#include <sane/sane.h>

namespace vex {

// The entry points the program calls, all present once the library loaded.
struct SaneApi {
    SANE_Status (*init)(SANE_Int* version, SANE_Auth_Callback authorize) = nullptr;
    void (*exit)() = nullptr;
    SANE_Status (*getDevices)(const SANE_Device*** list, SANE_Bool localOnly) = nullptr;
    SANE_Status (*open)(SANE_String_Const name, SANE_Handle* handle) = nullptr;
    void (*close)(SANE_Handle handle) = nullptr;
    const SANE_Option_Descriptor* (*getOptionDescriptor)(SANE_Handle handle, SANE_Int option) = nullptr;
    SANE_Status (*controlOption)(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                                 SANE_Int* info) = nullptr;
    SANE_Status (*getParameters)(SANE_Handle handle, SANE_Parameters* params) = nullptr;
    SANE_Status (*start)(SANE_Handle handle) = nullptr;
    SANE_Status (*read)(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) = nullptr;
    void (*cancel)(SANE_Handle handle) = nullptr;
    SANE_String_Const (*strstatus)(SANE_Status status) = nullptr;
};

// The file name the loader asks for ("libsane.so.1"); tests name one that
// does not exist to run the program as on a machine without scanning.
std::string SaneLibraryName();
void SetSaneLibraryName(std::string name);

class SaneLibrary {
public:
    // The library under SaneLibraryName() with every entry point, or none.
    static std::unique_ptr<SaneLibrary> Load();
    ~SaneLibrary();
    SaneLibrary(const SaneLibrary&) = delete;
    SaneLibrary& operator=(const SaneLibrary&) = delete;

    const SaneApi& Api() const { return api_; }

private:
    SaneLibrary() = default;
    void* handle_ = nullptr;
    SaneApi api_;
};

// "Device busy" and the like; a number when the library has no text for it.
std::string SaneStatusText(const SaneApi& api, SANE_Status status);

} // namespace vex
