// "Find Device" and "Flash Device" over the libftdi backend, through the real libftdi1 and
// libusb, to the simulated device loader behind an emulated chip; and the two ways a real link
// breaks mid-flash: CTS held off, and the box unplugged.
#include "devices/DeviceTypeTable.h"
#include "sim/ExpectedMemory.h"
#include "usb/UsbBench.h"
#include "workbench/HeadlessRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace updater::usb
{
namespace
{

using workbench::Message;

// One device type of each family.
constexpr std::uint8_t kDefaultFamily = 1; // 8 channel KB receiver
constexpr std::uint8_t kType105 = 9;       // 6 channel Orix-A receiver
constexpr std::uint8_t kSingleRange = 12;  // 6 channel Orix-AS receiver (106)
constexpr std::uint8_t kExpander = 32;     // EA Expander

sim::DeviceSetup DeviceOf(std::uint8_t typeCode)
{
    return workbench::BenchSetupFor(*FindDeviceType(typeCode));
}

TEST(UsbFindDevice, EachFamilyIsIdentifiedOnEachBoxKind)
{
    for (BoxKind box : {BoxKind::DeviceProgrammer, BoxKind::TelemetryStation, BoxKind::SerialLink})
    {
        SCOPED_TRACE(BoxName(box));
        EmulatedBus bus;
        EmulatedChip& chip = bus.Add(BoxOn(box, ChipType::FT230X));
        UsbUpdater u;
        ASSERT_TRUE(u.form.StartUp());
        for (std::uint8_t typeCode : {kDefaultFamily, kType105, kSingleRange, kExpander})
        {
            SCOPED_TRACE("type code " + std::to_string(typeCode));
            chip.Connect(DeviceOf(typeCode));
            u.ui.messages.clear();
            u.form.Press(0);
            EXPECT_TRUE(u.ui.messages.empty());
            EXPECT_EQ(u.ui.deviceName, FindDeviceType(typeCode)->displayName);
            EXPECT_EQ(u.ui.ShownButtons(), (std::vector<int>{1, 2})); // Flash, Abort
            EXPECT_GT(chip.Device().ExchangeCount(), 0);
            u.form.Press(2); // Abort Flash: back to the start
        }
        u.form.ShutDown();
    }
}

struct FlashRow
{
    std::uint8_t typeCode;
    BoxKind box;
    ChipType chip;
};

// One device of each family on each box kind, flashed through the whole stack, the chips
// alternating between FT232R and FT230X. The twelve boxes sit on one bus and flash at the same
// time, each from its own thread with its own driver, as twelve updaters would (each opens the
// first box of its kind that is still free): most of a flash's time is waiting on the chip's
// latency timer, so side by side they take about as long as two one after the other.
TEST(UsbFlashDevice, EachFamilyOnEachBoxKindIsFlashedAndTheDeviceHoldsTheImage)
{
    std::vector<FlashRow> rows;
    for (BoxKind box : {BoxKind::DeviceProgrammer, BoxKind::TelemetryStation, BoxKind::SerialLink})
    {
        bool ftx = false;
        for (std::uint8_t typeCode : {kDefaultFamily, kType105, kSingleRange, kExpander})
        {
            rows.push_back({typeCode, box, ftx ? ChipType::FT230X : ChipType::FT232R});
            ftx = !ftx;
        }
    }
    EmulatedBus bus;
    std::vector<EmulatedChip*> free;
    for (const auto& row : rows) free.push_back(&bus.Add(BoxOn(row.box, row.chip)));
    std::vector<std::unique_ptr<UsbUpdater>> updaters;
    std::vector<EmulatedChip*> chips; // the one each updater opened
    for (const auto& row : rows)
    {
        updaters.push_back(std::make_unique<UsbUpdater>());
        ASSERT_TRUE(updaters.back()->form.StartUp());
        // Each updater opens the first free box it finds; the row's device is connected to it.
        auto it =
            std::find_if(free.begin(), free.end(), [](EmulatedChip* c) { return c->Claimed(); });
        ASSERT_NE(it, free.end());
        ASSERT_EQ((*it)->Setup().box, row.box);
        (*it)->Connect(DeviceOf(row.typeCode));
        chips.push_back(*it);
        free.erase(it);
    }
    std::vector<std::future<void>> runs;
    for (auto& u : updaters)
        runs.push_back(std::async(std::launch::async,
                                  [&u = *u]
                                  {
                                      u.form.Press(0);
                                      if (u.ui.buttonVisible[1]) u.form.Press(1);
                                  }));
    for (auto& run : runs) run.wait();

    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        const FlashRow& row = rows[i];
        SCOPED_TRACE(std::string(FindDeviceType(row.typeCode)->displayName) + " on " +
                     BoxName(row.box) + " (" + ChipName(chips[i]->Setup().type) + ")");
        UsbUpdater& u = *updaters[i];
        EXPECT_TRUE(u.ui.messages.empty());
        EXPECT_EQ(u.ui.statusText, "Flash Complete!");
        EXPECT_EQ(sim::MemoryFinding(chips[i]->Device(), u.form.state.ImageData), "");
        u.form.ShutDown();
        EXPECT_FALSE(chips[i]->Claimed());
    }
}

// Runs "Find Device" and "Flash Device" on another thread, as the window's thread would, and
// waits for it at most `bound`. If it has not ended by then, the chip is unplugged so that the
// thread can end, and false is returned.
bool FlashWithin(UsbUpdater& u, EmulatedChip& chip, std::chrono::seconds bound,
                 std::chrono::milliseconds& took)
{
    const auto start = std::chrono::steady_clock::now();
    auto run = std::async(std::launch::async,
                          [&u]
                          {
                              u.form.Press(0);
                              if (u.ui.buttonVisible[1]) u.form.Press(1);
                          });
    const bool ended = run.wait_for(bound) == std::future_status::ready;
    if (!ended) chip.Unplug();
    run.wait();
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
    return ended;
}

TEST(UsbStall, CtsHeldOffMidFlashFailsWithItsMessageInBoundedTime)
{
    // A byte-addressed loader: 69-byte frames fill the FT232R's 256-byte transmit buffer after
    // a few retries.
    EmulatedBus bus;
    EmulatedChip& chip =
        bus.Add(BoxOn(BoxKind::DeviceProgrammer, ChipType::FT232R), DeviceOf(kSingleRange));
    chip.DropCtsAt(20); // during the writes
    UsbUpdater u;
    ASSERT_TRUE(u.form.StartUp());

    std::chrono::milliseconds took{};
    ASSERT_TRUE(FlashWithin(u, chip, std::chrono::seconds(60), took))
        << "the flash was still blocked after 60 s";
    EXPECT_EQ(u.ui.messages,
              (std::vector<Message>{
                  {"Update Failure!", "Device communication error - Corruption possible!"}}));
    EXPECT_NE(u.ui.statusText, "Flash Complete!");
    EXPECT_GT(chip.HeldForDevice(), 0u); // the chip did hold bytes back
    // Three seconds for the write that found the buffer full, a tenth of a second for each
    // retry after it, a read time-out for each retry before: far below this bound.
    EXPECT_LT(took.count(), 30'000);
    u.form.ShutDown();
    EXPECT_FALSE(chip.Claimed());
}

TEST(UsbUnplug, UnpluggingMidFlashEndsWithTheFailureMessageAndACleanClose)
{
    EmulatedBus bus;
    EmulatedChip& chip =
        bus.Add(BoxOn(BoxKind::TelemetryStation, ChipType::FT232R), DeviceOf(kDefaultFamily));
    sim::FaultPlan plan;
    plan.at.push_back({250, sim::FaultKind::Unplug}); // writing the upper block of the image
    chip.Device().SetFaults(std::move(plan));
    UsbUpdater u;
    ASSERT_TRUE(u.form.StartUp());

    std::chrono::milliseconds took{};
    ASSERT_TRUE(FlashWithin(u, chip, std::chrono::seconds(60), took));
    EXPECT_EQ(u.ui.messages, (std::vector<Message>{
                                 {"Write Failure!", "Device write error!  Data is corrupted!"}}));
    EXPECT_EQ(chip.Device().ExchangeCount(), 250);

    u.form.ShutDown(); // CBUS2 and the close meet a node that answers ENODEV
    EXPECT_TRUE(u.link.IsClosed());
    EXPECT_NE(u.link.LinkStatus, 0);
    EXPECT_EQ(u.driver.Close(u.link.LinkHandle), FT_INVALID_HANDLE); // already closed
}

} // namespace
} // namespace updater::usb
