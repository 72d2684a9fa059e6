// Loading the vendor's D2XX library at run time: finding it, resolving its functions into the
// table, and unloading it again.
#include "link/VendorD2xx.h"

#include "link/VendorFunctions.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace updater
{

namespace
{

void* OpenLibrary(const char* name)
{
#if defined(_WIN32)
    // The default search without the current directory (DLL planting).
    HMODULE module = ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    return reinterpret_cast<void*>(module);
#else
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
#endif
}

void CloseLibrary(void* library)
{
    if (library == nullptr) return;
#if defined(_WIN32)
    ::FreeLibrary(reinterpret_cast<HMODULE>(library));
#else
    ::dlclose(library);
#endif
}

template <typename Function> bool Resolve(void* library, const char* name, Function& out)
{
#if defined(_WIN32)
    FARPROC address = ::GetProcAddress(reinterpret_cast<HMODULE>(library), name);
    out = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
#else
    void* address = ::dlsym(library, name);
    out = reinterpret_cast<Function>(address);
#endif
    return address != nullptr;
}

// What Location() says of the loaded library.
std::string LibraryLocation(void* library)
{
#if defined(_WIN32)
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(reinterpret_cast<HMODULE>(library), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), nullptr, 0,
                                            nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), utf8.data(), bytes, nullptr,
                          nullptr);
    return utf8;
#else
    (void)library;
    return {};
#endif
}

} // namespace

std::unique_ptr<VendorD2xx> VendorD2xx::Load(const char* libraryName)
{
    if (libraryName == nullptr || *libraryName == '\0') return nullptr;
    void* library = OpenLibrary(libraryName);
    if (library == nullptr) return nullptr;

    auto api = std::make_unique<Api>();
    // Every symbol is looked up (no short-circuit), then all must be there.
    bool complete = true;
    complete &= Resolve(library, "FT_OpenEx", api->openEx);
    complete &= Resolve(library, "FT_Read", api->read);
    complete &= Resolve(library, "FT_Write", api->write);
    complete &= Resolve(library, "FT_SetBaudRate", api->setBaudRate);
    complete &= Resolve(library, "FT_SetBitMode", api->setBitMode);
    complete &= Resolve(library, "FT_SetFlowControl", api->setFlowControl);
    complete &= Resolve(library, "FT_SetLatencyTimer", api->setLatencyTimer);
    complete &= Resolve(library, "FT_SetUSBParameters", api->setUSBParameters);
    complete &= Resolve(library, "FT_SetDataCharacteristics", api->setDataCharacteristics);
    complete &= Resolve(library, "FT_SetChars", api->setChars);
    complete &= Resolve(library, "FT_SetTimeouts", api->setTimeouts);
    complete &= Resolve(library, "FT_Purge", api->purge);
    complete &= Resolve(library, "FT_Close", api->close);
    if (!complete)
    {
        CloseLibrary(library);
        return nullptr;
    }
    // Looked up as well, and used only when present.
    Resolve(library, "FT_GetDeviceInfo", api->getDeviceInfo);
    Resolve(library, "FT_CreateDeviceInfoList", api->createDeviceInfoList);
    Resolve(library, "FT_GetDeviceInfoDetail", api->getDeviceInfoDetail);
    Resolve(library, "FT_GetLibraryVersion", api->getLibraryVersion);
    return std::unique_ptr<VendorD2xx>(new VendorD2xx(library, std::move(api)));
}

VendorD2xx::VendorD2xx(void* library, std::unique_ptr<Api> api)
    : library_(library), location_(LibraryLocation(library)), api_(std::move(api))
{
}

VendorD2xx::~VendorD2xx()
{
    api_.reset();
    CloseLibrary(library_);
}

} // namespace updater
