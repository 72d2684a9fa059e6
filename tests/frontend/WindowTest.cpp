// The updater's window on the offscreen platform: start-up, geometry, the buttons, message
// boxes, closing during a flash, and refusing a second running copy.
#include "WindowTestApplication.h"
#include "fixture/TraceReplay.h"
#include "frontend/RunUpdater.h"
#include "frontend/SingleInstance.h"
#include "frontend/UpdaterWindow.h"
#include "images/BuiltInImages.h"
#include "protocol/Controls.h"
#include "sim/SimBox.h"
#include "trace/TraceRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#ifndef Q_OS_UNIX
#include <QProcess>
#endif
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace updater
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct SeenBox
{
    QString title, text;
    QMessageBox::Icon icon;
    QString details = {}; // the detailed text behind "Show Details..."
    bool operator==(const SeenBox& o) const
    {
        return title == o.title && text == o.text && icon == o.icon && details == o.details;
    }
};

// Answers every message box that opens and keeps what it showed: with OK where the box has it,
// otherwise with the button captioned `choice` (or the Escape key when choice is "Escape").
class MessageBoxAnswerer : public QObject
{
public:
    std::vector<SeenBox> seen;
    std::vector<QStringList> buttons; // the captions of each box's buttons, in order
    QString choice;
    std::function<void(QMessageBox*)> beforeAnswer; // runs on each box before it is answered
    explicit MessageBoxAnswerer(QString choiceWithoutOk = {}) : choice(std::move(choiceWithoutOk))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }

private:
    void Answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answering_) return;
        answering_ = box;
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->detailedText()});
        QStringList captions;
        for (QAbstractButton* b : box->buttons()) captions << b->text();
        buttons.push_back(captions);
        if (beforeAnswer) beforeAnswer(box);
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) return ok->click();
        if (choice == "Escape")
        {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &escape);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == choice) return b->click();
        ADD_FAILURE() << "no button " << choice.toStdString();
        box->done(0);
    }
    QTimer timer_;
    QPointer<QMessageBox> answering_;
};

sim::DeviceSetup Device(std::uint8_t type)
{
    sim::DeviceSetup d;
    d.typeCode = type;
    d.installedVersion = 0x21;
    return d;
}

struct Window
{
    explicit Window(BoxKind kind, sim::DeviceSetup d = Device(1)) : box(kind, d), window(box, store)
    {
    }
    BuiltInImages store;
    sim::SimBox box;
    UpdaterWindow window;
    std::vector<int> Shown() const
    {
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i)
            if (!window.Button(i)->isHidden()) shown.push_back(i);
        return shown;
    }
    void ExpectIdle() const
    {
        EXPECT_THAT(Shown(), ElementsAre(0));
        EXPECT_TRUE(window.ProgressBar()->isHidden());
        EXPECT_EQ(window.StatusText()->text(),
                  "Put device in programming mode and click button below");
        EXPECT_EQ(window.DeviceName()->text(), "");
        EXPECT_EQ(window.ShownPicture(), 100);
        EXPECT_FALSE(window.DevicePicture()->pixmap().isNull());
    }
};

TEST(Window, StartsIdleOnEachBoxWithItsCaptionAndGeometry)
{
    for (BoxKind kind : {BoxKind::DeviceProgrammer, BoxKind::TelemetryStation, BoxKind::SerialLink})
    {
        SCOPED_TRACE(BoxName(kind));
        Window w(kind);
        ASSERT_TRUE(w.window.Start());
        EXPECT_TRUE(w.window.isVisible());
        EXPECT_EQ(w.window.windowTitle(), QString::fromUtf8("Talvora\u00AE Firmware Updater v5.8"));
        w.ExpectIdle();
    }
    Window w(BoxKind::DeviceProgrammer);
    ASSERT_TRUE(w.window.Start());
    EXPECT_EQ(w.window.size(), QSize(314, 268));
    EXPECT_EQ(w.window.minimumSize(), w.window.maximumSize()) << "fixed size";
    EXPECT_FALSE(w.window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.window.DevicePicture()->geometry(), QRect(75, 24, 164, 124));
    EXPECT_EQ(w.window.DeviceName()->geometry(), QRect(25, 160, 265, 17));
    EXPECT_EQ(w.window.StatusText()->geometry(), QRect(24, 184, 265, 17));
    EXPECT_EQ(w.window.Button(0)->geometry(), QRect(97, 216, 121, 33));
    EXPECT_EQ(w.window.Button(1)->geometry(), QRect(41, 216, 97, 33));
    EXPECT_EQ(w.window.Button(2)->geometry(), QRect(177, 216, 97, 33));
    EXPECT_EQ(w.window.Button(3)->geometry(), QRect(121, 216, 72, 33));
    EXPECT_EQ(w.window.ProgressBar()->geometry(), QRect(73, 218, 169, 29));
    const char* captions[] = {"Find Device", "Flash Device", "Abort Flash", "Ok!"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.window.Button(i)->text(), captions[i]);
    EXPECT_EQ(w.window.StatusText()->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(w.window.windowIcon().isNull());
    EXPECT_EQ(w.window.DevicePicture()->pixmap().size(), QSize(160, 120));
    // The prompt is wider than its fixed line at most desktop fonts: it is shown whole, in a
    // smaller font, not cut off at both ends.
    QLabel* status = w.window.StatusText();
    EXPECT_LE(QFontMetrics(status->font()).horizontalAdvance(status->text()),
              status->contentsRect().width());
    EXPECT_EQ(status->geometry(), QRect(24, 184, 265, 17));
}

TEST(Window, WithoutABoxOnlyTheHardwareMessageIsShownWithWhatWasSeenAsDetails)
{
    MessageBoxAnswerer answers;
    Window w(BoxKind::None);
    EXPECT_FALSE(w.window.Start());
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_THAT(answers.seen,
                ElementsAre(SeenBox{"Hardware Not Present",
                                    "Serial Link, TPR, or Telemetry Station not found!",
                                    QMessageBox::NoIcon,
                                    "No FTDI device is connected: plug the interface box into a "
                                    "USB port of this computer (if it is plugged in, try another "
                                    "cable or port).\nDriver tried: simulated box.\n"}));
}

TEST(Window, ABoxThatIsThereButRefusedGetsTheSameMessageAndDetailsThatSayWhy)
{
    MessageBoxAnswerer refused;
    Window held(BoxKind::TelemetryStation);
    held.box.refusal = DeviceAccess::KernelDriver;
    EXPECT_FALSE(held.window.Start());
    EXPECT_FALSE(held.window.isVisible());
    ASSERT_EQ(refused.seen.size(), 1u);
    EXPECT_EQ(refused.seen[0].title, "Hardware Not Present");
    EXPECT_EQ(refused.seen[0].text, "Serial Link, TPR, or Telemetry Station not found!");
    EXPECT_TRUE(refused.seen[0].details.contains(
        "- \"Talvora Telemetry Station\" (0403:6001, bus 1 port 1): busy: the kernel's serial "
        "driver ftdi_sio (/dev/ttyUSB0) holds it."));
}

TEST(Window, FindFlashOkAndAbortWalkTheStates)
{
    MessageBoxAnswerer answers;
    Window w(BoxKind::DeviceProgrammer, Device(12));
    ASSERT_TRUE(w.window.Start());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.window, &escape);
    EXPECT_FALSE(w.window.Unloaded()) << "Escape does not close the window";
    w.window.Button(0)->click();
    EXPECT_THAT(w.Shown(), ElementsAre(1, 2));
    EXPECT_EQ(w.window.DeviceName()->text(), "6 channel Orix-AS receiver");
    w.window.Button(2)->click(); // "Abort Flash"
    w.ExpectIdle();

    w.window.Button(0)->click();
    w.window.Button(1)->click();
    EXPECT_EQ(w.window.StatusText()->text(), "Flash Complete!");
    EXPECT_THAT(w.Shown(), ElementsAre(3));
    EXPECT_TRUE(w.window.ProgressBar()->isHidden());
    EXPECT_EQ(w.window.DeviceName()->text(), "6 channel Orix-AS receiver");
    EXPECT_EQ(w.window.ProgressBar()->maximum(), 10240);
    w.window.Button(3)->click(); // "Ok!"
    w.ExpectIdle();
    EXPECT_TRUE(answers.seen.empty());
}

// A default-family flash of 2212 steps: the bar draws every step that moves it by a pixel, but
// takes a value (and tells a screen reader of it) only each twentieth of its range (110.6
// steps): about twenty values instead of 2212, never that far behind, and exactly at the end.
TEST(Window, TheProgressBarAnnouncesAValueEachTwentiethOfItsRange)
{
    Window w(BoxKind::DeviceProgrammer);
    ASSERT_TRUE(w.window.Start());
    Controls& controls = w.window;
    controls.SetProgressVisible(true);
    controls.SetProgressMaximum(2212);
    int taken = 0;
    QObject::connect(w.window.ProgressBar(), &QProgressBar::valueChanged, [&taken] { ++taken; });
    for (int step = 0; step <= 2212; ++step)
    {
        controls.SetProgressValue(static_cast<float>(step));
        const int behind = step - w.window.ProgressBar()->value();
        ASSERT_TRUE(behind >= 0 && behind * 20 < 2212) << "step " << step << ", behind " << behind;
        const int drawnBehind = step - w.window.ProgressBar()->Shown();
        ASSERT_TRUE(drawnBehind >= 0 && drawnBehind * 169 < 2212 * 2)
            << "step " << step << ", drawn " << drawnBehind << " behind";
    }
    EXPECT_EQ(w.window.ProgressBar()->value(), 2212);
    EXPECT_LE(taken, 22); // 0, one per twentieth, and the end
    controls.SetProgressValue(0);
    EXPECT_EQ(w.window.ProgressBar()->value(), 0);
    controls.SetProgressValue(1300);
    EXPECT_EQ(w.window.ProgressBar()->value(), 1300) << "a long jump is taken at once";
}

// The support log lines of a message's details, each line's time of day ("19:42:07.125 ")
// checked by its form and taken off.
std::vector<std::string> DetailLines(const QString& details)
{
    std::vector<std::string> lines;
    for (const QString& line : details.split('\n'))
    {
        if (line.isEmpty()) continue; // after the last line's end
        std::string text = line.toStdString();
        std::string time = text.substr(0, 13);
        for (char& c : time)
            if (c >= '0' && c <= '9') c = '9';
        EXPECT_EQ(time, "99:99:99.999 ") << text;
        lines.push_back(text.substr(13));
    }
    EXPECT_TRUE(details.endsWith('\n')) << details.toStdString();
    return lines;
}

TEST(Window, AFailureShowsItsMessageWithoutIconAndReturnsToIdle)
{
    MessageBoxAnswerer answers;
    sim::DeviceSetup d = Device(1);
    d.inProgrammingMode = false;
    Window w(BoxKind::DeviceProgrammer, d);
    ASSERT_TRUE(w.window.Start());
    w.window.Button(0)->click();
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].title, "Check Device");
    EXPECT_EQ(answers.seen[0].text, "No device detected!");
    EXPECT_EQ(answers.seen[0].icon, QMessageBox::NoIcon);
    EXPECT_THAT(answers.buttons, ElementsAre(QStringList{"OK", "Show Details..."}));
    EXPECT_THAT(DetailLines(answers.seen[0].details),
                ElementsAre("button: Find Device", "message: Check Device: No device detected!"));
    w.ExpectIdle();
}

// Behind "Show Details...", a failure's message carries the support log lines since its
// action's button was pressed, to be selected and copied by the user; a later action's message
// carries its own lines only. The same lines go on to the log the window was given.
TEST(Window, AFailureMessageCarriesTheSupportLogOfItsActionAsDetails)
{
    MessageBoxAnswerer answers;
    std::vector<QString> copied;
    answers.beforeAnswer = [&copied](QMessageBox* box)
    {
        // "Show Details...", then Select All and Copy from the keyboard, as a user would.
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();
        for (auto key : {QKeySequence::SelectAll, QKeySequence::Copy})
        {
            const QKeyCombination keys = QKeySequence(key)[0];
            QKeyEvent press(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
            QCoreApplication::sendEvent(box, &press);
        }
        copied.push_back(QGuiApplication::clipboard()->text());
    };
    struct : SupportLog
    {
        std::vector<std::string> lines;
        void Line(std::string_view text) override { lines.emplace_back(text); }
    } log;
    Window w(BoxKind::DeviceProgrammer, Device(12)); // image 106: bytes 3072 to 8191
    w.window.Link().SetLog(log);
    ASSERT_TRUE(w.window.Start());
    w.window.Button(0)->click();
    ASSERT_EQ(w.window.DeviceName()->text(), "6 channel Orix-AS receiver");
    ASSERT_TRUE(answers.seen.empty());

    // Every write of the block at 0x0C80 refused: its 50 attempts fail.
    w.box.device->faults.hook = [](sim::Exchange& ex)
    {
        if (ex.command == "WM" && ex.address == 0x0C80) ex.reply[2] = 0x00, ex.store = false;
    };
    const std::size_t logged = log.lines.size();
    w.window.Button(1)->click();
    std::vector<std::string> flash = {"button: Flash Device"};
    for (int left = 49; left >= 0; --left)
        flash.push_back("attempt failed: WM 0x0C80 not acknowledged, " + std::to_string(left) +
                        " of 50 attempts left");
    flash.push_back("message: Write Failure!: Device write error!  Data is corrupted!");
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].title, "Write Failure!");
    EXPECT_EQ(answers.seen[0].text, "Device write error!  Data is corrupted!");
    EXPECT_EQ(answers.seen[0].icon, QMessageBox::NoIcon);
    EXPECT_THAT(DetailLines(answers.seen[0].details), ElementsAreArray(flash));
    ASSERT_GE(log.lines.size(), logged + flash.size());
    EXPECT_THAT(std::vector<std::string>(log.lines.begin() + logged,
                                         log.lines.begin() + logged + flash.size()),
                ElementsAreArray(flash));
    w.ExpectIdle();

    // The next action: a device with RF firmware this updater does not work with.
    sim::DeviceSetup refused = Device(12);
    refused.rfMajor = 31, refused.rfMinor = 5;
    w.box.device = std::make_unique<sim::SimDevice>(refused);
    w.window.Button(0)->click();
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[1].title, "RF Firmware Failure!");
    EXPECT_THAT(DetailLines(answers.seen[1].details),
                ElementsAre("button: Find Device",
                            "identified: type 12 (6 channel Orix-AS receiver), installed v2.1, "
                            "image none, hardware 10, RF 31.5",
                            "message: RF Firmware Failure!: This device requires v3.x RF firmware "
                            "upgrade!"));
    EXPECT_THAT(copied, ElementsAre(answers.seen[0].details, answers.seen[1].details));
}

const SeenBox kCloseQuestion{
    "Flash In Progress",
    "The device is being flashed. If you close the window now, the device is left partly "
    "written and will not work until you run \"Find Device\" and \"Flash Device\" again.",
    QMessageBox::NoIcon};

// Closes the window at the flash's n-th yield, as the user would with the title bar's button.
void CloseAtYield(UpdaterWindow& window, int n, std::size_t* logAtClose, const sim::SimBox& box)
{
    QTimer::singleShot(0,
                       [&window, n, logAtClose, &box]
                       {
                           if (n > 1) return CloseAtYield(window, n - 1, logAtClose, box);
                           window.close();
                           *logAtClose = box.log.size();
                       });
}

TEST(Window, ClosingDuringAFlashAsksAndCloseAnywayClosesTheLinkAndSaysNothingMore)
{
    MessageBoxAnswerer answers("Close Anyway");
    Window w(BoxKind::DeviceProgrammer, Device(1));
    struct : SupportLog
    {
        std::vector<std::string> lines;
        void Line(std::string_view text) override { lines.emplace_back(text); }
    } log;
    w.window.Link().SetLog(log);
    bool finished = false;
    QObject::connect(&w.window, &UpdaterWindow::Finished, [&] { finished = true; });
    ASSERT_TRUE(w.window.Start());
    w.window.Button(0)->click();
    std::size_t logAtClose = 0;
    CloseAtYield(w.window, 1, &logAtClose, w.box);
    w.window.Button(1)->click();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_TRUE(w.window.Unloaded());
    ASSERT_GT(logAtClose, 0u);
    EXPECT_EQ(w.box.log.size(), logAtClose) << "no driver call after the link closed";
    EXPECT_EQ(w.box.log.back().name, "Close");
    EXPECT_THAT(answers.seen, ElementsAre(kCloseQuestion)) << "the question, and nothing more";
    EXPECT_THAT(answers.buttons, ElementsAre(QStringList{"Keep Flashing", "Close Anyway"}));
    // The log says the decision and that the flash stopped: no failed attempts.
    ASSERT_GE(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[log.lines.size() - 2], "question: Flash In Progress: Close Anyway");
    EXPECT_TRUE(log.lines.back().starts_with("flash end: stopped, the window was closed, "))
        << log.lines.back();
}

TEST(Window, KeepFlashingOrEscapeLetsTheFlashEndAsItWouldHave)
{
    for (const char* answer : {"Keep Flashing", "Escape"})
    {
        SCOPED_TRACE(answer);
        MessageBoxAnswerer answers(answer);
        Window w(BoxKind::DeviceProgrammer, Device(12)); // image 106: bytes 3072 to 8191
        ASSERT_TRUE(w.window.Start());
        w.window.Button(0)->click();
        std::size_t logAtClose = 0;
        CloseAtYield(w.window, 40, &logAtClose, w.box);
        w.window.Button(1)->click();
        EXPECT_THAT(answers.seen, ElementsAre(kCloseQuestion));
        EXPECT_FALSE(w.window.Unloaded());
        EXPECT_TRUE(w.window.isVisible());
        EXPECT_EQ(w.window.StatusText()->text(), "Flash Complete!");
        const auto& memory = w.box.device->memory;
        const auto image = w.window.Form().state.ImageData;
        ASSERT_EQ(image.size(), 8192u);
        EXPECT_TRUE(std::equal(image.begin() + 3072, image.end(), memory.begin() + 3072));
    }
}

// The window's trace of a find, a failed flash and a second find closed during its flash: the
// replay takes the same calls, the same messages (none after the close, as the window shows
// none) and the close at the same exchange.
TEST(Window, ItsTraceReplaysExactlyAClosingDuringAFlashIncluded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("window.jsonl").toStdString();
    {
        MessageBoxAnswerer answers("Close Anyway");
        BuiltInImages store;
        sim::SimBox box(BoxKind::TelemetryStation, Device(1));
        trace::TraceFile traceFile;
        std::string error;
        ASSERT_TRUE(traceFile.Open(file, trace::kWindowProgram, error)) << error;
        trace::TracingDriver tracing(box, traceFile);
        UpdaterWindow window(tracing, store);
        window.Link().SetNotes(traceFile);
        ASSERT_TRUE(window.Start());
        window.Button(kFindDevice)->click();
        sim::FaultPlan refused; // every write refused: the flash fails with its message
        refused.rate = 1;
        refused.kinds = {sim::FaultKind::RefusedWrite};
        refused.onlyCommand = "WM";
        box.device->SetFaults(refused);
        window.Button(kFlashDevice)->click();
        box.device->SetFaults({});
        window.Button(kFindDevice)->click();
        std::size_t logAtClose = 0;
        CloseAtYield(window, 30, &logAtClose, box);
        window.Button(kFlashDevice)->click();
        ASSERT_TRUE(window.Unloaded());
        ASSERT_EQ(answers.seen.size(), 2u); // the failure, and the question on closing
    }
    std::ifstream in(file, std::ios::binary);
    trace::Trace t;
    std::string error;
    ASSERT_TRUE(trace::ReadTrace(in, t, error)) << error;
    EXPECT_EQ(t.header.box, "Talvora Telemetry Station");
    BuiltInImages store;
    const workbench::ReplayResult replay = workbench::ReplayTrace(t, store);
    EXPECT_TRUE(replay.Exact()) << replay.departure->traceHas << " / "
                                << replay.departure->programDid;
    ASSERT_EQ(replay.messages.size(), 1u);
    EXPECT_EQ(replay.messages[0].title, "Communication Failure!");
}

TEST(Window, ClosingOutsideAFlashIsImmediate)
{
    MessageBoxAnswerer answers;
    Window w(BoxKind::DeviceProgrammer, Device(1));
    bool finished = false;
    QObject::connect(&w.window, &UpdaterWindow::Finished, [&] { finished = true; });
    ASSERT_TRUE(w.window.Start());
    w.window.Button(0)->click(); // identified, "Flash Device" offered
    w.window.close();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(w.window.Unloaded());
    EXPECT_EQ(w.box.log.back().name, "Close");
    EXPECT_TRUE(answers.seen.empty());
}

// --- a second running copy ---

// This test program doubles as the "other copy": with --hold-lock <path> it takes the lock and
// waits until it is killed.
QString Self()
{
    return QCoreApplication::applicationFilePath();
}

// The other copy, holding the lock at `path` until it is killed.
#ifdef Q_OS_UNIX
// Started with posix_spawn rather than QProcess: QProcess starts children with clone(CLONE_PIDFD),
// which the user-mode emulator of the arm64 tests (qemu 7.2) refuses. There the copy runs through
// the emulator (UPDATER_EMULATOR) as this program does.
class OtherCopy
{
public:
    explicit OtherCopy(const QString& path)
    {
        std::vector<std::string> argv;
#ifdef UPDATER_EMULATOR
        argv.push_back(UPDATER_EMULATOR);
#endif
        argv.push_back(Self().toStdString());
        argv.push_back("--hold-lock");
        argv.push_back(path.toStdString());
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~OtherCopy()
    {
        Kill();
        if (out_ >= 0) close(out_);
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    // True once it says that it holds the lock (within ten seconds).
    bool Locked()
    {
        std::string said;
        char buffer[256];
        pollfd p{out_, POLLIN, 0};
        while (pid_ > 0 && said.find("locked\n") == std::string::npos && poll(&p, 1, 10000) > 0)
        {
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) break;
            said.append(buffer, static_cast<std::size_t>(n));
        }
        return said.find("locked\n") != std::string::npos;
    }
    // Ends it as a crash would: its lock file stays behind.
    void Kill()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    int out_ = -1;
};
#else
class OtherCopy
{
public:
    explicit OtherCopy(const QString& path) { process_.start(Self(), {"--hold-lock", path}); }
    ~OtherCopy() { Kill(); }
    bool Locked() { return process_.waitForReadyRead(10000); }
    void Kill()
    {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};
#endif

using Result = InstanceLock::Result;

TEST(SingleInstance, ASecondCopyIsRefusedAndACrashedOnesLockIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("updater.lock");
    OtherCopy other(path);
    ASSERT_TRUE(other.Locked());
    EXPECT_EQ(InstanceLock(path).TryAcquire(), Result::HeldElsewhere) << "the other copy holds it";
    other.Kill(); // it crashes, leaving its lock file behind
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(InstanceLock(path).TryAcquire(), Result::Acquired) << "a dead copy's lock is stale";
}

// After a crash the next copy may be given the dead one's process id (Wine hands them on at
// once): a lock that names this very process can only be left over, and is taken.
TEST(SingleInstance, ALockLeftWithThisProcesssOwnIdIsTaken)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("updater.lock");
    QByteArray left;
    {
        QLockFile crashed(path);
        ASSERT_TRUE(crashed.tryLock(0));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        left = file.readAll(); // this process's id, name and host
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(left);
    file.close();
    EXPECT_EQ(InstanceLock(path).TryAcquire(), Result::Acquired);
}

#ifdef Q_OS_UNIX
// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name))
    {
        had_ = qEnvironmentVariableIsSet(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_ = false;
};

// The lock lives where only this user can write: the runtime folder, else a folder of this
// user's own in the temporary directory. Whatever another user leaves in the temporary
// directory (a file at the old lock's name, even unreadable, or a symbolic link) neither
// refuses this copy nor is written through.
TEST(SingleInstance, TheLockLivesInAFolderOnlyThisUserCanWrite)
{
    QTemporaryDir runtime, temp;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ScopedEnv tmp("TMPDIR", temp.path().toLocal8Bit());
    const QString user = qEnvironmentVariable("USER", "root");
    QFile planted(temp.filePath("talvora-updater-" + user + ".lock"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("1\nupdater\nelsewhere\n");
    planted.close();
    planted.setPermissions({});
    QFile::link(temp.filePath("victim"), temp.filePath("talvora-updater.lock"));

    InstanceLock lock;
    EXPECT_EQ(lock.Path(), runtime.filePath("talvora-updater.lock"));
    EXPECT_EQ(lock.TryAcquire(), Result::Acquired);
    EXPECT_FALSE(QFile::exists(temp.filePath("victim")));

    // No runtime folder: a private folder in the temporary directory, made for the purpose.
    ScopedEnv noXdg("XDG_RUNTIME_DIR", QByteArray());
    InstanceLock fallback;
    const QString folder = temp.filePath("talvora-updater-" + QString::number(getuid()));
    EXPECT_EQ(fallback.Path(), folder + "/talvora-updater.lock");
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(fallback.TryAcquire(), Result::Acquired);
}

// A folder this copy cannot trust or cannot make is reported as what it is, naming the folder,
// never as "already running!".
TEST(SingleInstance, ALockThatCannotBeMadeIsReportedAsSuch)
{
    QTemporaryDir temp;
    ScopedEnv noXdg("XDG_RUNTIME_DIR", QByteArray());
    const QString folder = temp.filePath("talvora-updater-" + QString::number(getuid()));
    struct Planted
    {
        const char* what;
        std::function<void()> plant;
        const char* why;
    };
    const Planted cases[] = {
        {"a folder others may write to",
         [&]
         { QDir().mkdir(folder), QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)); },
         "other users may write to it"},
        {"a symbolic link to another folder",
         [&] {
             QDir().mkdir(temp.filePath("elsewhere")),
                 QFile::link(temp.filePath("elsewhere"), folder);
         },
         "it is not a folder"},
        {"a file",
         [&]
         {
             QFile f(folder);
             (void)f.open(QIODevice::WriteOnly);
         },
         "it is not a folder"},
        {"a missing temporary directory",
         [&] { qputenv("TMPDIR", temp.filePath("missing").toLocal8Bit()); },
         "No such file or directory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedEnv tmp("TMPDIR", temp.path().toLocal8Bit());
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        c.plant();
        InstanceLock lock;
        EXPECT_EQ(lock.TryAcquire(), Result::Unavailable);
        EXPECT_TRUE(lock.Problem().startsWith("cannot use the folder "))
            << lock.Problem().toStdString();
        EXPECT_TRUE(lock.Problem().endsWith(c.why)) << lock.Problem().toStdString();
    }
    if (geteuid() == 0) // only root can give the folder to another user
    {
        ScopedEnv tmp("TMPDIR", temp.path().toLocal8Bit());
        QFile::remove(folder);
        QDir().mkdir(folder);
        ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        InstanceLock lock;
        EXPECT_EQ(lock.TryAcquire(), Result::Unavailable);
        EXPECT_TRUE(lock.Problem().endsWith("it belongs to another user"));
    }
}

#endif

TEST(SingleInstance, RunUpdaterShowsTheCriticalMessageAndTouchesNoDriver)
{
    OtherCopy other(InstanceLock().Path());
    ASSERT_TRUE(other.Locked());
    MessageBoxAnswerer answers;
    BuiltInImages store;
    bool driverAsked = false;
    sim::SimBox box(BoxKind::DeviceProgrammer);
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    const int status = RunUpdater(
        app,
        [&]() -> D2xx&
        {
            driverAsked = true;
            return box;
        },
        store);
    other.Kill();
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(driverAsked);
    EXPECT_TRUE(box.log.empty());
    EXPECT_THAT(answers.seen,
                ElementsAre(SeenBox{"Updater", AlreadyRunningText(Self()), QMessageBox::Critical}));
    EXPECT_EQ(AlreadyRunningText("/usr/bin/updater"), "updater already running! ");
}

} // namespace
} // namespace updater

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--hold-lock")
    {
        QCoreApplication app(argc, argv);
        updater::InstanceLock lock(QString::fromLocal8Bit(argv[2]));
        if (lock.TryAcquire() != updater::InstanceLock::Result::Acquired) return 1;
        std::cout << "locked" << std::endl;
        return app.exec(); // until killed
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp, runtime; // keep this run's lock away from any real updater
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    updater::WindowTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
