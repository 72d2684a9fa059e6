// The window for keyboard and screen-reader users, and at high scale factors, on the offscreen
// platform: a whole update with Enter alone, the accessible tree in every state, the support
// log of the messages shown, and the picture and layout at
// the scale factor this run was started with (QT_SCALE_FACTOR; the suite runs it at 1, 1.5
// and 2).
#include "WindowTestApplication.h"
#include "frontend/UpdaterWindow.h"
#include "images/BuiltInImages.h"
#include "sim/SimBox.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include <set>

namespace updater
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct RecordingLog : SupportLog
{
    std::vector<std::string> lines;
    void Line(std::string_view text) override { lines.emplace_back(text); }
};

struct Window
{
    explicit Window(std::uint8_t type, bool inProgrammingMode = true)
        : box(BoxKind::DeviceProgrammer, Setup(type, inProgrammingMode)), window(box, store)
    {
        window.Link().SetLog(log);
    }
    static sim::DeviceSetup Setup(std::uint8_t type, bool inProgrammingMode)
    {
        sim::DeviceSetup d;
        d.typeCode = type;
        d.installedVersion = 0x21;
        d.inProgrammingMode = inProgrammingMode;
        return d;
    }
    // Enter (the main key or the keypad's) on whatever has the keyboard focus.
    void Enter(Qt::Key key = Qt::Key_Return)
    {
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        QKeyEvent press(QEvent::KeyPress, key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    QWidget* Focus() const { return window.focusWidget(); }
    // The focused button is drawn marked: its pixels differ from those of the same button, with
    // the same caption, font and size, that has neither the focus nor the default.
    void ExpectFocusMarked() const
    {
        auto* focused = qobject_cast<QPushButton*>(Focus());
        ASSERT_TRUE(focused);
        ASSERT_TRUE(focused->isVisible());
        QWidget holder;
        QPushButton plain(focused->text(), &holder);
        plain.setFont(focused->font());
        plain.resize(focused->size());
        plain.setFocusPolicy(Qt::NoFocus);
        EXPECT_NE(focused->grab().toImage(), plain.grab().toImage())
            << focused->text().toStdString() << " is drawn like an unfocused button";
    }

    RecordingLog log;
    BuiltInImages store;
    sim::SimBox box;
    UpdaterWindow window;
};

// Answers each message box with OK and keeps its title.
class OkAnswerer : public QObject
{
public:
    std::vector<QString> titles;
    OkAnswerer()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this]
                         {
                             auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             if (!box || !box->isVisible() || box->property("seen").toBool())
                                 return;
                             box->setProperty("seen", true);
                             titles.push_back(box->windowTitle());
                             box->button(QMessageBox::Ok)->click();
                         });
        timer_.start();
    }

private:
    QTimer timer_;
};

// At the flash's n-th yield, runs `act` (the flash's yields are passes of the event loop).
void AtYield(int n, std::function<void()> act)
{
    QTimer::singleShot(0, [n, act] { n > 1 ? AtYield(n - 1, act) : act(); });
}

TEST(Keyboard, AWholeUpdateWithEnterAlone)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
        OkAnswerer answers;
        Window w(12); // image 106: bytes 3072 to 8191
        ASSERT_TRUE(w.window.Start());
        EXPECT_EQ(w.Focus(), w.window.Button(0)) << "idle: Find Device";
        w.ExpectFocusMarked();

        w.Enter(key);
        EXPECT_EQ(w.window.DeviceName()->text(), "6 channel Orix-AS receiver");
        EXPECT_EQ(w.Focus(), w.window.Button(1)) << "identified: Flash Device";
        w.ExpectFocusMarked();

        // Escape during the flash is ignored: no question, the flash goes on.
        AtYield(30,
                [&]
                {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(&w.window, &escape);
                });
        w.Enter(key);
        EXPECT_EQ(w.window.StatusText()->text(), "Flash Complete!");
        EXPECT_FALSE(w.window.Unloaded());
        EXPECT_EQ(w.Focus(), w.window.Button(3)) << "after the flash: Ok!";
        w.ExpectFocusMarked();
        const auto& memory = w.box.device->memory;
        const auto& image = w.window.Form().state.ImageData;
        ASSERT_EQ(image.size(), 8192u);
        EXPECT_TRUE(std::equal(image.begin() + 3072, image.end(), memory.begin() + 3072));

        w.Enter(key);
        EXPECT_EQ(w.window.StatusText()->text(),
                  "Put device in programming mode and click button below");
        EXPECT_EQ(w.Focus(), w.window.Button(0)) << "idle again: Find Device";
        EXPECT_THAT(answers.titles, IsEmpty());
    }
}

TEST(Keyboard, AfterAFailureTheFocusIsOnFindDeviceAndTheTabOrderIsKept)
{
    OkAnswerer answers;
    Window w(1, /*inProgrammingMode=*/false);
    ASSERT_TRUE(w.window.Start());
    w.Enter();
    EXPECT_THAT(answers.titles, ElementsAre("Check Device"));
    EXPECT_EQ(w.Focus(), w.window.Button(0));

    // Tab visits the buttons in their order: Find Device, Flash Device, Abort Flash, Ok! (the
    // pictures, lines and progress bar in between take no focus).
    std::vector<QString> chain;
    QWidget* at = w.window.Button(0);
    do
    {
        if (at->focusPolicy() & Qt::TabFocus) chain.push_back(at->objectName());
        at = at->nextInFocusChain();
    } while (at != w.window.Button(0));
    EXPECT_THAT(chain, ElementsAre("Button0", "Button1", "Button2", "Button3"));
}

// The window's accessible children as a screen reader finds them: "role: name | description"
// for each one shown.
std::vector<std::string> AccessibleTree(QWidget& window)
{
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    std::vector<std::string> tree;
    for (int i = 0; root && i < root->childCount(); ++i)
    {
        QAccessibleInterface* child = root->child(i);
        if (child->state().invisible) continue;
        const char* role = child->role() == QAccessible::Button        ? "button"
                           : child->role() == QAccessible::ProgressBar ? "progress bar"
                           : child->role() == QAccessible::Graphic     ? "picture"
                           : child->role() == QAccessible::StaticText  ? "text"
                                                                       : "other";
        tree.push_back(std::string(role) + ": " + child->text(QAccessible::Name).toStdString() +
                       " | " + child->text(QAccessible::Description).toStdString());
    }
    return tree;
}

constexpr const char* kStatusHelp = "What the updater is doing, or how the last step ended";

TEST(Accessibility, EveryControlShownHasANameInEveryState)
{
    OkAnswerer answers;
    Window w(12);
    ASSERT_TRUE(w.window.Start());
    EXPECT_THAT(AccessibleTree(w.window),
                ElementsAre("picture: Device picture | No device identified",
                            "text: No device identified | The device found",
                            std::string("text: Put device in programming mode and click button "
                                        "below | ") +
                                kStatusHelp,
                            "button: Find Device | Put device in programming mode and click "
                            "button below"));

    w.window.Button(0)->click();
    const std::string upgrade = w.window.StatusText()->text().toStdString();
    EXPECT_THAT(upgrade, ::testing::StartsWith("Receiver: v2.1  -  Upgrading to: v"));
    EXPECT_THAT(AccessibleTree(w.window),
                ElementsAre("picture: Device picture | Picture of the 6 channel Orix-AS receiver",
                            "text: 6 channel Orix-AS receiver | The device found",
                            "text: " + upgrade + " | " + kStatusHelp,
                            "button: Flash Device | 6 channel Orix-AS receiver. " + upgrade,
                            "button: Abort Flash | "));

    std::vector<std::string> flashing;
    AtYield(20, [&] { flashing = AccessibleTree(w.window); });
    w.window.Button(1)->click();
    EXPECT_THAT(flashing,
                ElementsAre("picture: Device picture | Picture of the 6 channel Orix-AS receiver",
                            "text: 6 channel Orix-AS receiver | The device found",
                            std::string("text: Flashing device... | ") + kStatusHelp,
                            "progress bar: Flash progress | 6 channel Orix-AS receiver. "
                            "Flashing device..."));
    EXPECT_THAT(AccessibleTree(w.window),
                ElementsAre("picture: Device picture | Picture of the 6 channel Orix-AS receiver",
                            "text: 6 channel Orix-AS receiver | The device found",
                            std::string("text: Flash Complete! | ") + kStatusHelp,
                            "button: Ok! | 6 channel Orix-AS receiver. Flash Complete!"));
    EXPECT_THAT(answers.titles, IsEmpty());
}

// Keeps the focus and description events a screen reader speaks: "focus: <name> | <description>"
// when a control takes the focus, "<description>" when the focused control's description changes.
// The status line speaks its status as its name; the other controls carry it in the description.
std::vector<std::string>* spokenEvents = nullptr;
QObject* spokenWindow = nullptr;
void KeepSpokenEvent(QAccessibleEvent* event)
{
    if (!spokenEvents || !event->object() || event->object()->parent() != spokenWindow) return;
    QAccessibleInterface* control = event->accessibleInterface();
    if (!control) return;
    const std::string description = control->text(QAccessible::Description).toStdString();
    const std::string name = control->text(QAccessible::Name).toStdString();
    const std::string status = control->role() == QAccessible::StaticText ? name : description;
    std::string said;
    // A focus that carries no status (as the window gets it back from a message) says no step.
    if (event->type() == QAccessible::Focus && control->state().focused && !status.empty())
        said = "focus: " + name + " | " + description;
    else if (event->type() == QAccessible::DescriptionChanged && control->state().focused)
        said = description;
    // Qt sends a focus event as the focus is set, as it arrives and as it is taken away; the
    // window manager may hand the focus back before or after the next status is set. A status
    // said twice in a row is one step, and so is the same focus twice in a row (the status line
    // focused twice, whose status is its name and whose utterance ends in its description).
    const auto sameStatus = [&](const std::string& last)
    {
        return last == said ||
               (last.size() >= status.size() &&
                last.compare(last.size() - status.size(), status.size(), status) == 0);
    };
    if (!said.empty() && (spokenEvents->empty() || !sameStatus(spokenEvents->back())))
        spokenEvents->push_back(said);
}

// Waits until the window manager has made the window active (it is again after a message box).
bool Activate(QWidget& window)
{
    window.activateWindow();
    for (int i = 0; i < 100 && !window.isActiveWindow(); ++i)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    QCoreApplication::processEvents();
    return window.isActiveWindow();
}

// Screen readers speak a label's new text only when the label has the focus; each status is
// carried by the focused control's description instead, as a change of it or with the focus.
// While a device is identified the status line itself has the focus.
TEST(Announce, EachStatusReachesTheScreenReaderThroughTheFocusedControl)
{
    // The desktop's accessibility bridge connects to its bus after start-up.
    for (int i = 0; i < 100 && !QAccessible::isActive(); ++i)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    if (!QAccessible::isActive())
    {
        // scripts/accessibility runs this on a desktop bus and requires the bridge.
        if (!qEnvironmentVariableIsEmpty("UPDATER_REQUIRE_ACCESSIBILITY"))
            FAIL() << "the accessibility bridge did not come up";
        GTEST_SKIP() << "no accessibility bridge on this platform";
    }
    OkAnswerer answers;
    Window w(1, /*inProgrammingMode=*/false);
    ASSERT_TRUE(w.window.Start());
    ASSERT_TRUE(Activate(w.window));
    std::vector<std::string> events;
    spokenEvents = &events;
    spokenWindow = &w.window;
    const auto previous = QAccessible::installUpdateHandler(KeepSpokenEvent);
    w.Enter(); // no device: the message, then idle again
    // The prompt comes as a change of the focused "Find Device", or with the focus as the
    // window manager hands the window back after the message.
    ASSERT_TRUE(Activate(w.window));
    EXPECT_THAT(events, ElementsAre("focus: Checking Device... | ",
                                    ::testing::EndsWith("Put device in programming mode and "
                                                        "click button below")));
    EXPECT_THAT(answers.titles, ElementsAre("Check Device"));

    // A device: its name and versions come with "Flash Device"; then the flash's statuses.
    events.clear();
    w.box.device = std::make_unique<sim::SimDevice>(Window::Setup(12, true));
    w.Enter();
    w.Enter();
    w.Enter();
    QAccessible::installUpdateHandler(previous);
    spokenEvents = nullptr;
    const std::string device = "6 channel Orix-AS receiver. ";
    EXPECT_THAT(events, ElementsAre("focus: Checking Device... | ",
                                    ::testing::StartsWith("focus: Flash Device | " + device +
                                                          "Receiver: v2.1  -  Upgrading to: v"),
                                    "focus: Flash progress | " + device + "Flashing device...",
                                    "focus: Ok! | " + device + "Flash Complete!",
                                    "focus: Find Device | Put device in programming mode and click "
                                    "button below"));
    EXPECT_THAT(answers.titles, ElementsAre("Check Device"));
}

TEST(SupportLog, TheWindowLogsStartUpEachButtonAndEveryMessageItShows)
{
    // The first line: today's date, the system and Qt's version.
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    const auto system = ::testing::AllOf(::testing::StartsWith(std::string("system: ") + today),
                                         ::testing::EndsWith(std::string(", Qt ") + qVersion()));

    OkAnswerer answers;
    Window w(1, /*inProgrammingMode=*/false);
    ASSERT_TRUE(w.window.Start());
    w.window.Button(0)->click();
    EXPECT_THAT(w.log.lines,
                ElementsAre(system,
                            "start: Updater v5.8, driver simulated box, box Talvora Device "
                            "Programmer",
                            "button: Find Device", "message: Check Device: No device detected!"));

    // A refused device: what was identified comes before the refusal it led to.
    w.log.lines.clear();
    sim::DeviceSetup refused = Window::Setup(12, true);
    refused.rfMajor = 31, refused.rfMinor = 5;
    w.box.device = std::make_unique<sim::SimDevice>(refused);
    w.window.Button(0)->click();
    EXPECT_THAT(w.log.lines,
                ElementsAre("button: Find Device",
                            "identified: type 12 (6 channel Orix-AS receiver), installed v2.1, "
                            "image none, hardware 10, RF 31.5",
                            "message: RF Firmware Failure!: This device requires v3.x RF firmware "
                            "upgrade!"));

    OkAnswerer none;
    sim::SimBox noBox(BoxKind::None);
    BuiltInImages store;
    UpdaterWindow lonely(noBox, store);
    RecordingLog log;
    lonely.Link().SetLog(log);
    EXPECT_FALSE(lonely.Start());
    EXPECT_THAT(log.lines,
                ElementsAre(system, "start: Updater v5.8, driver simulated box, box none found",
                            "message: Hardware Not Present: Serial Link, TPR, or Telemetry "
                            "Station not found!"));
}

// --- scale factors ---

double ScaleFactor()
{
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? 1.0 : factor.toDouble();
}

std::set<QRgb> Colours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours;
}

TEST(HiDpi, TheLayoutStaysInDeviceIndependentPixelsAndThePictureIsScaledSmoothly)
{
    const double scale = ScaleFactor();
    SCOPED_TRACE(scale);
    Window w(1);
    ASSERT_TRUE(w.window.Start());
    EXPECT_DOUBLE_EQ(w.window.devicePixelRatioF(), scale);
    EXPECT_EQ(w.window.size(), QSize(314, 268));
    EXPECT_EQ(w.window.DevicePicture()->geometry(), QRect(75, 24, 164, 124));
    EXPECT_EQ(w.window.StatusText()->geometry(), QRect(24, 184, 265, 17));
    EXPECT_EQ(w.window.Button(0)->geometry(), QRect(97, 216, 121, 33));
    EXPECT_EQ(w.window.ProgressBar()->geometry(), QRect(73, 218, 169, 29));

    const QPixmap shown = w.window.DevicePicture()->pixmap();
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(160, 120));
    EXPECT_EQ(shown.size(), QSize(160, 120) * scale) << "one pixmap pixel per screen pixel";
    // Smooth scaling blends neighbouring pixels into colours the picture does not have; an
    // enlargement pixel by pixel would keep exactly the picture's own.
    QPixmap source;
    const auto bytes = w.store.Bitmap(100);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(source.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), "BMP"));
    const auto own = Colours(source.toImage()), drawn = Colours(shown.toImage());
    if (scale == 1.0)
        EXPECT_EQ(drawn, own);
    else
        EXPECT_GT(drawn.size(), own.size());

    // The icon has an image of at least 32 device-independent pixels' worth of screen pixels.
    const QList<QSize> sizes = w.window.windowIcon().availableSizes();
    EXPECT_TRUE(
        std::any_of(sizes.begin(), sizes.end(), [&](QSize s) { return s.width() >= 32 * scale; }));
}

// --- the window on a real screen ---

// Runs the event loop for `ms` milliseconds (the compositor gets the window's latest frame).
void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Where `part` lies pixel for pixel inside `whole`, or an invalid point.
QPoint Find(const QImage& whole, const QImage& part)
{
    const QImage w = whole.convertToFormat(QImage::Format_RGB32);
    const QImage p = part.convertToFormat(QImage::Format_RGB32);
    const auto rowBytes = static_cast<std::size_t>(p.width()) * 4;
    for (int y = 0; y + p.height() <= w.height(); ++y)
        for (int x = 0; x + p.width() <= w.width(); ++x)
        {
            int row = 0;
            while (row < p.height() && std::memcmp(w.constScanLine(y + row) + x * 4,
                                                   p.constScanLine(row), rowBytes) == 0)
                ++row;
            if (row == p.height()) return {x, y};
        }
    return {};
}

// The window in each of its four states as the display shows it: UPDATER_SCREENSHOT_COMMAND (a
// shell command that writes a picture of the whole screen to the file "$1") takes each into
// UPDATER_SCREENSHOT_DIR, and at scale factor 1 the window as it draws itself must appear in it
// whole, pixel for pixel. scripts/wayland runs it under a Wayland compositor; without the command
// it skips.
TEST(Screen, EachStateAppearsWholeOnTheDisplay)
{
    const QString command = qEnvironmentVariable("UPDATER_SCREENSHOT_COMMAND");
    const QString folder = qEnvironmentVariable("UPDATER_SCREENSHOT_DIR");
    if (command.isEmpty() || folder.isEmpty())
        GTEST_SKIP() << "no screenshot command (scripts/wayland runs this)";
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<std::string> shown;
    const auto shoot = [&](UpdaterWindow& window, const QString& name)
    {
        window.repaint();
        Settle(300);
        const QString file = folder + "/" + name + ".png";
        QProcess shot;
        shot.start("sh", {"-c", command, "sh", file});
        // The event loop runs meanwhile: a compositor may ask the window for a frame.
        while (!shot.waitForFinished(20)) QCoreApplication::processEvents();
        ASSERT_EQ(shot.exitCode(), 0) << shot.readAllStandardError().toStdString();
        QImage screen(file);
        ASSERT_FALSE(screen.isNull()) << "no picture in " << file.toStdString();
        shown.push_back(name.toStdString());
        if (ScaleFactor() != 1.0) return;
        const QImage drawn = window.grab().toImage();
        const QPoint at = Find(screen, drawn);
        ASSERT_FALSE(at.isNull()) << name.toStdString() << ": the window is not shown whole in "
                                  << file.toStdString();
        // The window with its frame, cut out for a person to look at.
        const QRect framed = QRect(at, drawn.size()).adjusted(-12, -40, 12, 12);
        screen.copy(framed.intersected(screen.rect())).save(folder + "/" + name + "-window.png");
    };

    Window w(12);
    ASSERT_TRUE(w.window.Start());
    for (int i = 0; i < 250 && !(w.window.windowHandle() && w.window.windowHandle()->isExposed());
         ++i)
        Settle(20);
    ASSERT_TRUE(w.window.windowHandle()->isExposed());
    shoot(w.window, "1-idle");
    w.Enter();
    ASSERT_EQ(w.window.DeviceName()->text(), "6 channel Orix-AS receiver");
    shoot(w.window, "2-identified");
    // Half-way through the flash (the bar counts the bytes written and read back).
    bool midway = false;
    QProgressBar* bar = w.window.ProgressBar();
    QObject::connect(bar, &QProgressBar::valueChanged,
                     [&](int value)
                     {
                         if (midway || value < bar->maximum() / 2) return;
                         midway = true;
                         shoot(w.window, "3-flashing");
                     });
    w.Enter();
    EXPECT_TRUE(midway) << "the flash never reached its half-way point";
    ASSERT_EQ(w.window.StatusText()->text(), "Flash Complete!");
    shoot(w.window, "4-complete");
    EXPECT_THAT(shown, ElementsAre("1-idle", "2-identified", "3-flashing", "4-complete"));
}

} // namespace
} // namespace updater

int main(int argc, char** argv)
{
    updater::WindowTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
