/*
 * Loads the scanner library at run time and fills a SaneApi with its entry points. The file name
 * lives in a mutex-guarded global, so it can be changed from any thread before Load reads it. Load
 * resolves every symbol and returns nothing if the file or any one symbol is missing; the library
 * handle is closed when the SaneLibrary is destroyed.
 */
#include "platform/SaneLibrary.h"

#include <mutex>

#include <dlfcn.h>

namespace vex {
namespace {

std::mutex gNameLock;
std::string gName = "libsane.so.1";

template <class Function>
bool Find(void* library, const char* symbol, Function& out)
{
    void* address = dlsym(library, symbol);
    // The pointer is stored even when lookup fails; only the return value reports success.
    out = reinterpret_cast<Function>(address);
    return address != nullptr;
}

} // namespace

std::string SaneLibraryName()
{
    std::lock_guard lock(gNameLock);
    return gName;
}

void SetSaneLibraryName(std::string name)
{
    std::lock_guard lock(gNameLock);
    gName = std::move(name);
}

std::unique_ptr<SaneLibrary> SaneLibrary::Load()
{
    const std::string name = SaneLibraryName();
    // Local binding: the library's names never stand in for anyone else's.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    std::unique_ptr<SaneLibrary> library(new SaneLibrary);
    library->handle_ = handle;
    SaneApi& a = library->api_;
    const bool complete = Find(handle, "sane_init", a.init) && Find(handle, "sane_exit", a.exit) &&
                          Find(handle, "sane_get_devices", a.getDevices) && Find(handle, "sane_open", a.open) &&
                          Find(handle, "sane_close", a.close) &&
                          Find(handle, "sane_get_option_descriptor", a.getOptionDescriptor) &&
                          Find(handle, "sane_control_option", a.controlOption) &&
                          Find(handle, "sane_get_parameters", a.getParameters) &&
                          Find(handle, "sane_start", a.start) && Find(handle, "sane_read", a.read) &&
                          Find(handle, "sane_cancel", a.cancel) && Find(handle, "sane_strstatus", a.strstatus);
    // Returning here destroys the unique_ptr, whose destructor closes the already opened handle.
    if (!complete) return nullptr;
    return library;
}

SaneLibrary::~SaneLibrary()
{
    if (handle_) dlclose(handle_);
}

std::string SaneStatusText(const SaneApi& api, SANE_Status status)
{
    const char* text = api.strstatus ? api.strstatus(status) : nullptr;
    // A null or empty text falls back to the number, so status 11 gives "status 11".
    if (text && *text) return text;
    return "status " + std::to_string(int(status));
}

} // namespace vex
