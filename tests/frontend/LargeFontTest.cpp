// The window with a large application font (13 pt, as a user with poor sight sets it): every
// caption and text line is shown whole and at a legible size, the text area growing as needed.
#include "WindowTestApplication.h"
#include "WindowTextChecks.h"
#include "frontend/UpdaterWindow.h"
#include "images/BuiltInImages.h"
#include "protocol/Controls.h"
#include "sim/SimBox.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>

namespace updater
{
namespace
{

std::optional<QFont> usualFont; // the application's font before main() enlarged it

struct Window
{
    Window() : box(BoxKind::DeviceProgrammer, {}), window(box, store) {}
    BuiltInImages store;
    sim::SimBox box;
    UpdaterWindow window;
};

TEST(LargeFont, EveryTextLineIsWholeAndLegible)
{
    ASSERT_EQ(QFontInfo(QApplication::font()).pointSize(), 13);
    Window w;
    ASSERT_TRUE(w.window.Start());
    Controls& controls = w.window;
    const struct
    {
        const char* device;
        const char* status;
    } states[] = {
        {"", "Put device in programming mode and click button below"},
        {"", "Checking Device..."},
        {"6 channel Orix-AS receiver", "Receiver: v2.1  -  Upgrading to: v2.5"},
        {"Type V transmitter module", "Satellite Receiver: v12.15  -  Upgrading to: v12.15"},
        {"6 channel Orix-AS receiver", "Flashing device..."},
        {"6 channel Orix-AS receiver", "Flash Complete!"},
    };
    for (const auto& state : states)
    {
        SCOPED_TRACE(state.status);
        controls.SetDeviceName(state.device);
        controls.SetStatusText(state.status);
        for (const QLabel* label : {w.window.DeviceName(), w.window.StatusText()})
        {
            ExpectWhole(label);
            // Legible: drawn at 9 pt or more, 0.7 of the 13 pt asked for (the clipped window went
            // down to 6.75 pt), and on one line.
            EXPECT_GE(QFontInfo(label->font()).pointSizeF(), 9);
            EXPECT_FALSE(label->wordWrap());
        }
    }
    // A line longer than any the program shows is wrapped rather than cut off.
    controls.SetStatusText("Satellite Receiver: v2.1  -  Upgrading to: v2.5  -  and a line far "
                           "too long for the window");
    EXPECT_TRUE(w.window.StatusText()->wordWrap());
    ExpectWhole(w.window.StatusText());

    // The buttons' captions, whole in the room their style leaves for them.
    for (int i = 0; i < 4; ++i)
    {
        const QPushButton* button = w.window.Button(i);
        ExpectCaptionWhole(button);
        EXPECT_TRUE(w.window.rect().contains(button->geometry()));
    }
    // The text area grew; the picture kept its size, above it.
    EXPECT_GT(w.window.width(), 314);
    EXPECT_EQ(w.window.DevicePicture()->size(), QSize(164, 124));
    EXPECT_LE(w.window.DevicePicture()->geometry().bottom(),
              w.window.DeviceName()->geometry().top());
}

// The window follows a change of its font (the desktop's or the application's, while the program
// runs), and at the usual font has its drawn geometry again.
TEST(LargeFont, AtTheUsualFontAgainTheWindowHasItsDrawnGeometry)
{
    const QFont large = QApplication::font();
    Window w;
    ASSERT_TRUE(w.window.Start());
    ASSERT_GT(w.window.width(), 314);
    w.window.setFont(*usualFont);
    EXPECT_EQ(w.window.size(), QSize(314, 268));
    EXPECT_EQ(w.window.DevicePicture()->geometry(), QRect(75, 24, 164, 124));
    EXPECT_EQ(w.window.DeviceName()->geometry(), QRect(25, 160, 265, 17));
    EXPECT_EQ(w.window.StatusText()->geometry(), QRect(24, 184, 265, 17));
    EXPECT_EQ(w.window.Button(1)->geometry(), QRect(41, 216, 97, 33));
    EXPECT_EQ(w.window.ProgressBar()->geometry(), QRect(73, 218, 169, 29));
    ExpectWhole(w.window.StatusText());
    w.window.setFont(large);
    EXPECT_GT(w.window.width(), 314);
}

} // namespace
} // namespace updater

int main(int argc, char** argv)
{
    updater::WindowTestApplication app(argc, argv);
    updater::usualFont = QApplication::font();
    QFont font = *updater::usualFont;
    font.setPointSize(13);
    QApplication::setFont(font);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
