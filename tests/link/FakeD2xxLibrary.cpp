// A stand-in for the vendor's D2XX library, built twice by tests/link/CMakeLists.txt: complete
// (all thirteen FT_ functions) and, with UPDATER_FAKE_WITHOUT_SETCHARS, lacking FT_SetChars.
// Every function answers FT_OK (0) only for the arguments VendorLoadTest passes and 16
// (FT_INVALID_ARGS) otherwise, so a test sees that each argument arrived intact.
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#define FAKE_CALL __stdcall
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#define FAKE_CALL
#endif

namespace
{
using Status = std::uint32_t;
constexpr Status kOk = 0;
constexpr Status kInvalidHandle = 1;
constexpr Status kNotFound = 2;
constexpr Status kInvalidArgs = 16;

int g_device; // its address is the one handle this "library" gives out

Status Check(void* h, bool argumentsRight)
{
    if (h != &g_device) return kInvalidHandle;
    return argumentsRight ? kOk : kInvalidArgs;
}
} // namespace

FAKE_EXPORT Status FAKE_CALL FT_OpenEx(void* arg, std::uint32_t flags, void** handle)
{
    if (flags != 2 || arg == nullptr || std::strcmp(static_cast<const char*>(arg), "Fake box") != 0)
    {
        *handle = nullptr;
        return kNotFound;
    }
    *handle = &g_device;
    return kOk;
}

// Fills the buffer with 0xA0, 0xA1, ... and reports all n bytes.
FAKE_EXPORT Status FAKE_CALL FT_Read(void* h, void* buf, std::uint32_t n, std::uint32_t* got)
{
    if (h != &g_device) return kInvalidHandle;
    auto* bytes = static_cast<unsigned char*>(buf);
    for (std::uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(0xA0 + i);
    *got = n;
    return kOk;
}

// Accepts all but the last byte, and says so: a short write.
FAKE_EXPORT Status FAKE_CALL FT_Write(void* h, void* buf, std::uint32_t n, std::uint32_t* written)
{
    if (h != &g_device) return kInvalidHandle;
    const auto* bytes = static_cast<const unsigned char*>(buf);
    *written = n > 0 && bytes[0] == 0x55 ? n - 1 : 0;
    return kOk;
}

FAKE_EXPORT Status FAKE_CALL FT_SetBaudRate(void* h, std::uint32_t baud)
{
    return Check(h, baud == 111111);
}

FAKE_EXPORT Status FAKE_CALL FT_SetBitMode(void* h, std::uint8_t mask, std::uint8_t mode)
{
    return Check(h, mask == 0x44 && mode == 0x20);
}

FAKE_EXPORT Status FAKE_CALL FT_SetFlowControl(void* h, std::uint16_t flow, std::uint8_t xon,
                                               std::uint8_t xoff)
{
    return Check(h, flow == 0x0100 && xon == 0x11 && xoff == 0x13);
}

FAKE_EXPORT Status FAKE_CALL FT_SetLatencyTimer(void* h, std::uint8_t ms)
{
    return Check(h, ms == 2);
}

FAKE_EXPORT Status FAKE_CALL FT_SetUSBParameters(void* h, std::uint32_t in, std::uint32_t out)
{
    return Check(h, in == 1024 && out == 0);
}

FAKE_EXPORT Status FAKE_CALL FT_SetDataCharacteristics(void* h, std::uint8_t bits,
                                                       std::uint8_t stop, std::uint8_t parity)
{
    return Check(h, bits == 8 && stop == 0 && parity == 0);
}

#if !defined(UPDATER_FAKE_WITHOUT_SETCHARS)
FAKE_EXPORT Status FAKE_CALL FT_SetChars(void* h, std::uint8_t event, std::uint8_t eventOn,
                                         std::uint8_t error, std::uint8_t errorOn)
{
    return Check(h, event == 0x7E && eventOn == 1 && error == 0x21 && errorOn == 0);
}
#endif

FAKE_EXPORT Status FAKE_CALL FT_SetTimeouts(void* h, std::uint32_t readMs, std::uint32_t writeMs)
{
    return Check(h, readMs == 500 && writeMs == 0);
}

FAKE_EXPORT Status FAKE_CALL FT_Purge(void* h, std::uint32_t mask)
{
    return Check(h, mask == 3);
}

FAKE_EXPORT Status FAKE_CALL FT_Close(void* h)
{
    return Check(h, true);
}
