// updater-cli through the real USB path: the built program, run as child processes, opens the
// emulated chips through libftdi1 and libusb. The children inherit umockdev's preload and
// testbed from this test, whose emulated chips answer their USB requests; a chip claimed by
// one process is busy for every other, as a real box is.
#include "cli/ChildProcess.h"
#include "devices/DeviceTypeTable.h"
#include "images/BuiltInImages.h"
#include "images/FirmwareImage.h"
#include "sim/ExpectedMemory.h"
#include "usb/UsbBench.h"
#include "workbench/HeadlessRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace updater::usb
{
namespace
{

using testing::ChildProcess;
using ::testing::HasSubstr;
using ::testing::Not;

sim::DeviceSetup DeviceOf(std::uint8_t typeCode)
{
    return workbench::BenchSetupFor(*FindDeviceType(typeCode));
}

// What a complete update leaves in a fresh device of this setup (the soak's rule).
std::vector<std::uint8_t> Updated(const sim::DeviceSetup& setup)
{
    const BuiltInImages store;
    return sim::ExpectedMemory(store, setup, sim::SimDevice(setup).memory).value();
}

ChipSetup ProgrammerWithSerial(const char* serial, ChipType type)
{
    ChipSetup setup = BoxOn(BoxKind::DeviceProgrammer, type);
    setup.serial = serial;
    return setup;
}

// A folder of this test program's own for the copies' support log file, removed at its end.
const std::string& StateFolder()
{
    static const struct Folder
    {
        std::string path;
        Folder()
        {
            char name[] = "/tmp/updater-usb-cli-state-XXXXXX";
            if (mkdtemp(name)) path = name;
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

// updater-cli with these arguments. On a terminal, flash asks before it writes, holding its box
// open: the test answers when it is ready.
struct Cli : ChildProcess
{
    Cli(std::vector<std::string> args, bool terminal)
        : ChildProcess(With(std::move(args)), {{"XDG_STATE_HOME", StateFolder()}}, terminal)
    {
    }
    static std::vector<std::string> With(std::vector<std::string> args)
    {
        args.insert(args.begin(), UPDATER_CLI);
        return args;
    }
};

// Two copies, each told its box by serial number, flash two Device Programmers at once; a
// third copy, told nothing, finds both in use, skips them and says so.
TEST(UsbCli, TwoCopiesFlashTwoBoxesOfOneKindBySerialWhileAThirdSkipsBoth)
{
    EmulatedBus bus;
    EmulatedChip& first = bus.Add(ProgrammerWithSerial("TV0001", ChipType::FT232R), DeviceOf(1));
    EmulatedChip& second = bus.Add(ProgrammerWithSerial("TV0002", ChipType::FT230X), DeviceOf(7));
    const std::vector<std::uint8_t> firstBefore = first.Device().memory;
    const std::vector<std::uint8_t> secondBefore = second.Device().memory;

    // The second box first: the serial number, not the order on the bus, decides. One copy
    // starts once the other waits for its answer: umockdev 0.17's emulation can lose a process
    // that connects to a node at the same instant as another (each copy opens every chip to
    // read its serial number), which real boxes never do. The flashes themselves overlap.
    Cli b({"flash", "--serial", "TV0002"}, true);
    ASSERT_TRUE(b.PumpUntilError("[y/N]")) << b.Pump(0).err;
    Cli a({"flash", "--serial", "TV0001"}, true);
    ASSERT_TRUE(a.PumpUntilError("[y/N]")) << a.Pump(0).err;
    EXPECT_THAT(a.Pump(0).err, HasSubstr("Talvora Device Programmer, serial TV0001, opened with "
                                         "libftdi1."));
    EXPECT_THAT(b.Pump(0).err, HasSubstr("Talvora Device Programmer, serial TV0002, opened with "
                                         "libftdi1."));
    EXPECT_TRUE(first.Claimed());
    EXPECT_TRUE(second.Claimed());

    Cli third({"flash", "--yes"}, false);
    const testing::ChildResult skipped = third.Wait();
    EXPECT_EQ(skipped.exit, 3);
    EXPECT_THAT(skipped.err,
                HasSubstr("Talvora Device Programmer: busy, another program has it open; "
                          "skipped.\n"));
    EXPECT_THAT(skipped.err, HasSubstr("Hardware Not Present: Serial Link, TPR, or Telemetry "
                                       "Station not found!\n"));
    // The details name both boxes as in use, and nothing else.
    EXPECT_THAT(skipped.err, HasSubstr("- \"Talvora Device Programmer\" (0403:6001, bus 1 port 1)"
                                       ": busy: another program has the box open."));
    EXPECT_THAT(skipped.err, HasSubstr("- \"Talvora Device Programmer\" (0403:6015, bus 1 port 2)"
                                       ": busy: another program has the box open."));
    EXPECT_THAT(skipped.err, Not(HasSubstr("No FTDI device is connected")));
    EXPECT_THAT(skipped.out, Not(HasSubstr("Flash Complete!")));
    EXPECT_EQ(first.Device().memory, firstBefore);
    EXPECT_EQ(second.Device().memory, secondBefore);

    a.Type("y\n");
    b.Type("y\n");
    const testing::ChildResult ra = a.Wait(), rb = b.Wait();
    EXPECT_EQ(ra.exit, 0) << ra.err;
    EXPECT_EQ(rb.exit, 0) << rb.err;
    EXPECT_THAT(ra.out, HasSubstr("Flash Complete!\n"));
    EXPECT_THAT(rb.out, HasSubstr("Flash Complete!\n"));
    EXPECT_EQ(first.Device().memory, Updated(DeviceOf(1)));
    EXPECT_EQ(second.Device().memory, Updated(DeviceOf(7)));
    EXPECT_FALSE(first.Claimed());
    EXPECT_FALSE(second.Claimed());
}

} // namespace
} // namespace updater::usb
