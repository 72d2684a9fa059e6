// The libftdi backend without hardware. Its baud-rate rule against libftdi's own divisor
// arithmetic: the chip runs at exactly the requested rate whether or not a bit mode (the box's
// CBUS bit-bang, mask 0x44 mode 0x20) was set before the rate (the USB tests check the divisor
// as it reaches the chip). Then opening, handles, and its libusb time-outs.
#include "link/LibFtdiD2xx.h"

#include <gtest/gtest.h>

#include <ftdi.h>

#include <ostream>
#include <string>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace updater
{
namespace
{

struct BaudCase
{
    std::uint32_t requested;
    bool bitbangActive; // ftdi->bitbang_enabled when SetBaudRate is called
};

void PrintTo(const BaudCase& c, std::ostream* os)
{
    *os << c.requested << (c.bitbangActive ? " baud after SetBitMode" : " baud");
}

class LibFtdiBaudRule : public ::testing::TestWithParam<BaudCase>
{
};

#if defined(__linux__)
// The rate libftdi programs once the rule is applied: libftdi's ftdi_set_baudrate multiplies
// its argument by 4 when the bit-bang flag it sees is set.
std::int64_t RateProgrammed(const BaudCase& c)
{
    const LibFtdiBaudCall call = PlanLibFtdiBaudRate(c.requested, c.bitbangActive);
    const bool flagSeen = c.bitbangActive && !call.clearBitbangFlag;
    return flagSeen ? std::int64_t{call.argument} * 4 : std::int64_t{call.argument};
}

// libftdi exports its divisor calculation for its own unit tests; when present, it tells the
// baud rate the chip really runs at for the rate libftdi programs.
using ConvertBaudrate = int (*)(int baudrate, ftdi_context* ftdi, unsigned short* value,
                                unsigned short* index);

ConvertBaudrate FindConvert()
{
    return reinterpret_cast<ConvertBaudrate>(::dlsym(RTLD_DEFAULT, "convert_baudrate_UT_export"));
}

// The baud rate an FT232R (the chip with CBUS bit-bang) runs at when libftdi programs `rate`.
int ChipRate(ConvertBaudrate convert, std::int64_t rate)
{
    ftdi_context* ftdi = ftdi_new();
    if (ftdi == nullptr) return -1;
    ftdi->type = TYPE_R;
    unsigned short value = 0;
    unsigned short index = 0;
    const int actual = convert(static_cast<int>(rate), ftdi, &value, &index);
    ftdi_free(ftdi);
    return actual;
}

TEST_P(LibFtdiBaudRule, LibftdisDivisorGivesTheRequestedRate)
{
    const ConvertBaudrate convert = FindConvert();
    if (convert == nullptr)
        GTEST_SKIP() << "this libftdi does not export convert_baudrate_UT_export";
    const BaudCase c = GetParam();
    EXPECT_EQ(ChipRate(convert, RateProgrammed(c)), static_cast<int>(c.requested));
}

INSTANTIATE_TEST_SUITE_P(Rates, LibFtdiBaudRule,
                         ::testing::Values(BaudCase{111111, false}, BaudCase{111111, true},
                                           BaudCase{125000, false}, BaudCase{125000, true},
                                           BaudCase{9600, true}, BaudCase{3000000, true}),
                         [](const ::testing::TestParamInfo<BaudCase>& info)
                         {
                             return std::to_string(info.param.requested) +
                                    (info.param.bitbangActive ? "_AfterBitMode" : "_Uart");
                         });
#endif

TEST(LibFtdiD2xx, OpenOfAnAbsentDescriptionIsNotFound)
{
    LibFtdiD2xx driver;
    FtHandle handle = reinterpret_cast<FtHandle>(0x1);
    EXPECT_EQ(
        driver.OpenEx("Updater test: no box has this description", FT_OPEN_BY_DESCRIPTION, &handle),
        FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(driver.OpenEx("no-such-serial", FT_OPEN_BY_SERIAL_NUMBER, &handle),
              FT_DEVICE_NOT_FOUND);
}

TEST(LibFtdiD2xx, OpenArgumentsAreChecked)
{
    LibFtdiD2xx driver;
    FtHandle handle = nullptr;
    EXPECT_EQ(driver.OpenEx(nullptr, FT_OPEN_BY_DESCRIPTION, &handle), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver.OpenEx("x", FT_OPEN_BY_DESCRIPTION, nullptr), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver.OpenEx("x", 4 /* by location */, &handle), FT_NOT_SUPPORTED);
}

TEST(LibFtdiD2xx, EveryCallOnANullOrUnknownHandleIsInvalidHandle)
{
    LibFtdiD2xx driver;
    int notADevice = 0;
    for (FtHandle h : {FtHandle{nullptr}, FtHandle{&notADevice}})
    {
        unsigned char byte = 0;
        std::uint32_t count = 7;
        EXPECT_EQ(driver.SetBitMode(h, 0x44, 0x20), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.SetBaudRate(h, 111111), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.SetFlowControl(h, FT_FLOW_RTS_CTS, 0, 0), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.SetLatencyTimer(h, 2), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.SetUSBParameters(h, 1024, 0), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.SetDataCharacteristics(h, 8, 0, 0), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.SetChars(h, 0, 0, 0, 0), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.SetTimeouts(h, 500, 0), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.Write(h, &byte, 1, &count), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.Read(h, &byte, 1, &count), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.Purge(h, FT_PURGE_RX | FT_PURGE_TX), FT_INVALID_HANDLE);
        EXPECT_EQ(driver.Close(h), FT_INVALID_HANDLE);
    }
}

TEST(LibUsbTimeouts, FollowTheD2xxTimeoutsButNeverCutATransfer)
{
    // The link's settings: read time-out 250 ms, latency 2 ms, 1024-byte IN transfers,
    // full-speed 64-byte packets.
    const int usual = LibUsbReadTimeoutMs(250, 2, 1024, 64);
    EXPECT_GE(usual, 250);
    EXPECT_LE(usual, 250 + 200); // not far past the read time-out
    // A short read time-out never goes below what a streaming transfer may take:
    // (1024/64 + 1) packets, each sent at the latest after one latency period.
    EXPECT_GE(LibUsbReadTimeoutMs(10, 16, 1024, 64), 17 * 16);
    EXPECT_GE(LibUsbReadTimeoutMs(1, 255, 1024, 64), 17 * 255);
    // Waiting for ever (0) still gives each libusb transfer a finite time-out.
    const int forever = LibUsbReadTimeoutMs(0, 16, 1024, 64);
    EXPECT_GE(forever, 17 * 16);
    EXPECT_LE(forever, 17 * 16 + 200);
    // Degenerate inputs stay sane.
    EXPECT_GT(LibUsbReadTimeoutMs(0, 0, 0, 0), 0);
    EXPECT_EQ(LibUsbReadTimeoutMs(0xFFFFFFFFu, 16, 1024, 64), 0x7FFFFFFF);
    // libftdi's control requests: a D2XX write time-out of 0 (for ever) must not become
    // libusb's 0, which also means for ever.
    EXPECT_GT(LibUsbWriteTimeoutMs(0), 0);
    EXPECT_EQ(LibUsbWriteTimeoutMs(2000), 2000);
}

} // namespace
} // namespace updater
