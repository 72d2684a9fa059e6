// The vendor backend: loading the D2XX library at run time, refusing an incomplete one, and
// passing every call through with its arguments intact (against tests/link/FakeD2xxLibrary.cpp).
#include "link/SystemDriver.h"
#include "link/VendorD2xx.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace updater
{
namespace
{

// Whether the dynamic loader still has the library mapped.
bool IsLoaded(const char* path)
{
#if defined(_WIN32)
    return ::GetModuleHandleA(path) != nullptr;
#else
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
#endif
}

TEST(VendorD2xx, DefaultLibraryNameIsThePlatformsBareName)
{
#if defined(_WIN32)
    EXPECT_STREQ(VendorD2xx::kDefaultLibrary, "ftd2xx.dll");
#elif defined(__APPLE__)
    EXPECT_STREQ(VendorD2xx::kDefaultLibrary, "libftd2xx.dylib");
#else
    EXPECT_STREQ(VendorD2xx::kDefaultLibrary, "libftd2xx.so");
#endif
}

TEST(VendorD2xx, MissingLibraryGivesNull)
{
    EXPECT_EQ(VendorD2xx::Load("libupdater-no-such-d2xx-library.so"), nullptr);
    EXPECT_EQ(VendorD2xx::Load("/nonexistent/dir/libftd2xx.so"), nullptr);
    EXPECT_EQ(VendorD2xx::Load(""), nullptr);
    EXPECT_EQ(VendorD2xx::Load(nullptr), nullptr);
}

TEST(VendorD2xx, LibraryWithoutEverySymbolIsRefusedAndUnloaded)
{
    EXPECT_EQ(VendorD2xx::Load(UPDATER_TEST_D2XX_INCOMPLETE), nullptr);
    EXPECT_FALSE(IsLoaded(UPDATER_TEST_D2XX_INCOMPLETE));
}

TEST(VendorD2xx, CompleteLibraryIsUsedAndCallsReachIt)
{
    std::unique_ptr<VendorD2xx> driver = VendorD2xx::Load(UPDATER_TEST_D2XX_COMPLETE);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Name(), "libftd2xx");

    FtHandle handle = nullptr;
    EXPECT_EQ(driver->OpenEx("No such box", FT_OPEN_BY_DESCRIPTION, &handle), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(driver->OpenEx("Fake box", FT_OPEN_BY_DESCRIPTION, &handle), FT_OK);
    ASSERT_NE(handle, nullptr);

    // The stand-in answers FT_OK only for exactly these arguments.
    EXPECT_EQ(driver->SetBitMode(handle, 0x44, FT_BITMODE_CBUS_BITBANG), FT_OK);
    EXPECT_EQ(driver->SetBaudRate(handle, 111111), FT_OK);
    EXPECT_EQ(driver->SetFlowControl(handle, FT_FLOW_RTS_CTS, 0x11, 0x13), FT_OK);
    EXPECT_EQ(driver->SetLatencyTimer(handle, 2), FT_OK);
    EXPECT_EQ(driver->SetUSBParameters(handle, 1024, 0), FT_OK);
    EXPECT_EQ(driver->SetDataCharacteristics(handle, 8, 0, 0), FT_OK);
    EXPECT_EQ(driver->SetChars(handle, 0x7E, 1, 0x21, 0), FT_OK);
    EXPECT_EQ(driver->SetTimeouts(handle, 500, 0), FT_OK);
    EXPECT_EQ(driver->Purge(handle, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
    // ... and FT_INVALID_ARGS otherwise, passed back unchanged.
    EXPECT_EQ(driver->SetBaudRate(handle, 444444), FT_INVALID_ARGS);
    EXPECT_EQ(driver->SetChars(handle, 0x7E, 1, 0x21, 1), FT_INVALID_ARGS);

    std::array<unsigned char, 5> in{};
    std::uint32_t got = 99;
    EXPECT_EQ(driver->Read(handle, in.data(), static_cast<std::uint32_t>(in.size()), &got), FT_OK);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(in, (std::array<unsigned char, 5>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));

    const std::array<unsigned char, 4> out{0x55, 1, 2, 3};
    std::uint32_t written = 99;
    EXPECT_EQ(driver->Write(handle, out.data(), static_cast<std::uint32_t>(out.size()), &written),
              FT_OK);
    EXPECT_EQ(written, 3u); // the stand-in's short write comes through

    EXPECT_EQ(driver->Close(handle), FT_OK);
}

TEST(VendorD2xx, NullHandleIsRefusedWithoutCallingTheLibrary)
{
    std::unique_ptr<VendorD2xx> driver = VendorD2xx::Load(UPDATER_TEST_D2XX_COMPLETE);
    ASSERT_NE(driver, nullptr);
    unsigned char byte = 0;
    std::uint32_t count = 0;
    EXPECT_EQ(driver->SetBitMode(nullptr, 0x44, 0x20), FT_INVALID_HANDLE);
    EXPECT_EQ(driver->SetBaudRate(nullptr, 111111), FT_INVALID_HANDLE);
    EXPECT_EQ(driver->Read(nullptr, &byte, 1, &count), FT_INVALID_HANDLE);
    EXPECT_EQ(driver->Write(nullptr, &byte, 1, &count), FT_INVALID_HANDLE);
    EXPECT_EQ(driver->Close(nullptr), FT_INVALID_HANDLE);
    FtHandle handle = nullptr;
    EXPECT_EQ(driver->OpenEx("Fake box", FT_OPEN_BY_DESCRIPTION, nullptr), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver->OpenEx(nullptr, FT_OPEN_BY_DESCRIPTION, &handle), FT_INVALID_PARAMETER);
}

TEST(VendorD2xx, DestroyingTheDriverUnloadsTheLibrary)
{
    {
        std::unique_ptr<VendorD2xx> first = VendorD2xx::Load(UPDATER_TEST_D2XX_COMPLETE);
        std::unique_ptr<VendorD2xx> second = VendorD2xx::Load(UPDATER_TEST_D2XX_COMPLETE);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        first.reset(); // the loader counts references: second still works
        FtHandle handle = nullptr;
        EXPECT_EQ(second->OpenEx("Fake box", FT_OPEN_BY_DESCRIPTION, &handle), FT_OK);
        EXPECT_EQ(second->Close(handle), FT_OK);
        EXPECT_TRUE(IsLoaded(UPDATER_TEST_D2XX_COMPLETE));
    }
    EXPECT_FALSE(IsLoaded(UPDATER_TEST_D2XX_COMPLETE));
}

TEST(SystemDriver, PrefersTheVendorLibraryAndFallsBackToLibftdi)
{
    std::unique_ptr<D2xx> driver = OpenSystemDriver();
    ASSERT_NE(driver, nullptr);
    const bool vendorInstalled = VendorD2xx::Load() != nullptr;
#if defined(_WIN32)
    EXPECT_EQ(driver->Name(), vendorInstalled ? "libftd2xx" : "no ftd2xx.dll");
#else
    EXPECT_EQ(driver->Name(), vendorInstalled ? "libftd2xx" : "libftdi1");
#endif
}

TEST(FtStatusName, NamesEveryStatus)
{
    EXPECT_STREQ(FtStatusName(FT_OK), "FT_OK");
    EXPECT_STREQ(FtStatusName(FT_INVALID_HANDLE), "FT_INVALID_HANDLE");
    EXPECT_STREQ(FtStatusName(FT_DEVICE_NOT_FOUND), "FT_DEVICE_NOT_FOUND");
    EXPECT_STREQ(FtStatusName(FT_IO_ERROR), "FT_IO_ERROR");
    EXPECT_STREQ(FtStatusName(FT_OTHER_ERROR), "FT_OTHER_ERROR");
    for (FtStatus status = FT_OK; status <= FT_OTHER_ERROR; ++status)
    {
        const std::string name = FtStatusName(status);
        EXPECT_EQ(name.rfind("FT_", 0), 0u) << status;
        EXPECT_NE(name, "FT_UNKNOWN_STATUS") << status;
    }
    EXPECT_STREQ(FtStatusName(19), "FT_UNKNOWN_STATUS");
    EXPECT_STREQ(FtStatusName(0xFFFFFFFFu), "FT_UNKNOWN_STATUS");
}

} // namespace
} // namespace updater
