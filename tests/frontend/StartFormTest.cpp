// Start-up on the simulated bench: the "Hardware Not Present" message with its details for a
// box that is seen but refused, the same lines in the start-up report (standard error in the
// window), and the driver named there when a box opens.
#include "fixture/SimulatedUpdater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace updater
{

using workbench::Message;
using workbench::SimulatedUpdater;

namespace
{

using ::testing::ElementsAre;

TEST(Start, ARefusedBoxGetsTheFixedMessageWithDetailsAlsoOnStandardError)
{
    SimulatedUpdater b(BoxKind::DeviceProgrammer);
    b.box.refusal = DeviceAccess::PermissionDenied;
    std::ostringstream err;
    b.form.Report = &err;
    EXPECT_FALSE(b.form.StartUp());
    const std::string details =
        "FTDI devices on the USB bus:\n"
        "- \"Talvora Device Programmer\" (0403:6001, bus 1 port 1): permission denied: this user "
        "may not use the box. Install the updater package, or just its udev rule "
        "70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the "
        "box and plug it in again.\n"
        "Driver tried: simulated box.\n";
    EXPECT_THAT(b.ui.messages,
                ElementsAre(Message{"Hardware Not Present",
                                    "Serial Link, TPR, or Telemetry Station not found!"}));
    EXPECT_THAT(b.ui.details, ElementsAre(details));
    EXPECT_EQ(err.str(), "Updater: Serial Link, TPR, or Telemetry Station not found!\n" + details);
    // The window is unloaded before the message, and nothing else is shown.
    const auto story = b.ui.Story();
    ASSERT_GE(story.size(), 2u);
    EXPECT_EQ(story[story.size() - 2], "Unload");
    EXPECT_EQ(story.back(),
              "MessageBox=Hardware Not Present|Serial Link, TPR, or Telemetry Station not found!");
    EXPECT_EQ(b.box.Calls("OpenEx").size(), 3u);
    EXPECT_TRUE(b.box.Calls("Close").empty());
}

TEST(Start, WithNothingConnectedTheDetailsSaySo)
{
    SimulatedUpdater b(BoxKind::None);
    EXPECT_FALSE(b.form.StartUp());
    ASSERT_EQ(b.ui.messages.size(), 1u);
    EXPECT_EQ(b.ui.details.at(0),
              "No FTDI device is connected: plug the interface box into a USB port of this "
              "computer (if it is plugged in, try another cable or port).\n"
              "Driver tried: simulated box.\n");
}

TEST(Start, TheDriverThatOpenedTheBoxIsNamedOnStandardError)
{
    SimulatedUpdater b(BoxKind::SerialLink);
    std::ostringstream err;
    b.form.Report = &err;
    EXPECT_TRUE(b.form.StartUp());
    EXPECT_TRUE(b.ui.messages.empty());
    EXPECT_EQ(err.str(), "Updater: Talvora Serial Link opened with simulated box.\n");
}

} // namespace
} // namespace updater
