// The window through a real screen reader: scripts/accessibility starts Orca on the desktop's
// accessibility bus, with its debug log in UPDATER_ORCA_LOG, where every utterance appears as a
// "SPEECH OUTPUT" line. The test drives a whole update and a failed flash with the keyboard on
// a wire-timed simulated box (the flash takes as long as on the real line, so the screen reader
// meets the window as a user's would) and waits, step by step, for what Orca says. Without
// UPDATER_ORCA_LOG it skips.
#include "frontend/UpdaterWindow.h"
#include "frontend/WindowLanguage.h"
#include "images/BuiltInImages.h"
#include "sim/SimBox.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace updater
{
namespace
{

struct NoLog : SupportLog
{
    void Line(std::string_view) override {}
};

// What Orca has said, read from its debug log as it grows.
class OrcaSpeech
{
public:
    // Hears what Orca says from now on (the log may hold an earlier run's speech).
    explicit OrcaSpeech(QString path) : path_(std::move(path)), offset_(QFileInfo(path_).size()) {}

    // Pumps the window's events until Orca has said each of `texts` (in any utterances, in this
    // order) since the last wait, or gives up after a generous half minute. Returns the utterances
    // heard meanwhile, or the failure with them.
    ::testing::AssertionResult Says(std::vector<QString> texts)
    {
        QStringList heard;
        std::size_t next = 0;
        QDeadlineTimer deadline(30000);
        while (next < texts.size() && !deadline.hasExpired())
        {
            // The event loop runs meanwhile, as the program's own does: the window answers the
            // screen reader's questions at once (a thread that sleeps between polls would make
            // it wait, and fall behind).
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            for (const QString& line : NewUtterances())
            {
                heard << line;
                all_ << line;
                while (next < texts.size() && line.contains(texts[next])) ++next;
            }
        }
        if (next == texts.size())
            return ::testing::AssertionSuccess() << heard.join(" / ").toStdString();
        return ::testing::AssertionFailure() << "Orca never said \"" << texts[next].toStdString()
                                             << "\"; it said: " << heard.join(" / ").toStdString();
    }
    const QStringList& All() const { return all_; }
    // Whether Orca has said `text` at all, without waiting.
    bool Heard(const QString& text)
    {
        all_ << NewUtterances();
        return std::any_of(all_.begin(), all_.end(),
                           [&](const QString& line) { return line.contains(text); });
    }

private:
    QStringList NewUtterances()
    {
        QFile file(path_);
        QStringList lines;
        if (!file.open(QIODevice::ReadOnly) || !file.seek(offset_)) return lines;
        const QByteArray more = file.readAll();
        const qsizetype end = more.lastIndexOf('\n') + 1; // whole lines only
        offset_ += end;
        // Orca 43: SPEECH OUTPUT: 'Flash Device push button.'{'established': False}
        // Orca 48: 07:16:10.799734 - SPEECH OUTPUT: 'Flash Device button.' {'established': False}
        static const QRegularExpression speech("SPEECH OUTPUT: '(.*?)' ?(\\{.*\\})?$");
        for (const QByteArray& line : more.left(end).split('\n'))
            if (const auto match = speech.match(QString::fromUtf8(line)); match.hasMatch())
                lines << Roles(match.captured(1));
        return lines;
    }
    // Orca 48 (Debian 13) calls a push button's role "button" ("Knopf" in German), Orca 43
    // (Debian 12) "push button" ("Druckknopf"): utterances are compared in the newer words.
    static QString Roles(QString said)
    {
        static const QRegularExpression pushButton("\\bpush button\\b"),
            druckknopf("\\bDruckknopf\\b");
        return said.replace(pushButton, "button").replace(druckknopf, "Knopf");
    }

    QString path_;
    qint64 offset_;
    QStringList all_;
};

// Enter on whatever has the keyboard focus: the message box's button while one is open.
void PressEnter(UpdaterWindow& window)
{
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* target = modal ? modal->focusWidget() : window.focusWidget();
    if (!target) target = modal ? modal : &window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// Presses Enter from the event loop, so that an action that runs for seconds (or a message
// box) runs while the test goes on listening.
void PressEnterSoon(UpdaterWindow& window)
{
    QTimer::singleShot(0, &window, [&window] { PressEnter(window); });
}

// Checks at every pass of the event loop, through the accessibility tree, that no control of
// the window has the focus while it is not shown.
class HiddenFocusWatch : public QObject
{
public:
    explicit HiddenFocusWatch(QWidget& window) : window_(window)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, this, &HiddenFocusWatch::Check);
        timer_.start();
    }
    QStringList faults;

private:
    void Check()
    {
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window_);
        for (int i = 0; root && i < root->childCount(); ++i)
        {
            QAccessibleInterface* child = root->child(i);
            const QAccessible::State state = child->state();
            if (state.focused && state.invisible)
            {
                const QString name = child->text(QAccessible::Name);
                if (!faults.contains(name)) faults << name;
            }
        }
    }
    QWidget& window_;
    QTimer timer_;
};

// What the window says, in English and in German, and Orca's own words for a button's and an
// alert's role (UPDATER_ORCA_LANGUAGE=de: the window in German, and Orca started in German).
struct Words
{
    QString findDevice, prompt, checking, flashDevice, installed, upgrading, progress, flashing, ok,
        complete, failureTitle, failureText, button, alert;
};
const Words kEnglish{"Find Device",
                     "Put device in programming mode and click button below",
                     "Checking Device...",
                     "Flash Device",
                     "Receiver: v2.1",
                     "Upgrading to: v",
                     "Flash progress",
                     "Flashing device...",
                     "Ok!",
                     "Flash Complete!",
                     "Update Failure!",
                     "Device communication error - Corruption possible!",
                     "button",
                     "alert"};
const Words kGerman{"Gerät suchen",
                    "Gerät in den Programmiermodus versetzen und unten klicken",
                    "Gerät wird geprüft...",
                    "Gerät flashen",
                    "Empfänger: v2.1",
                    "Update auf: v",
                    "Flash-Fortschritt",
                    "Gerät wird geflasht...",
                    "OK!",
                    "Flashen abgeschlossen!",
                    "Update fehlgeschlagen!",
                    "Kommunikationsfehler mit dem Gerät – Daten möglicherweise beschädigt!",
                    "Knopf",
                    "Alarm"};

TEST(Orca, SpeaksEveryStatusOfAWholeUpdateAndOfAFailedFlash)
{
    const QString log = qEnvironmentVariable("UPDATER_ORCA_LOG");
    if (log.isEmpty()) GTEST_SKIP() << "no screen reader (scripts/accessibility runs this)";
    const bool german = qEnvironmentVariable("UPDATER_ORCA_LANGUAGE") == "de";
    const WindowLanguage language{QLocale(german ? "de_DE" : "C")};
    ASSERT_EQ(language.Language(), german ? "de" : "");
    const Words& w = german ? kGerman : kEnglish;
    const QString button = " " + w.button;

    sim::DeviceSetup device;
    device.typeCode = 12; // 6 channel Orix-AS receiver, installed v2.1
    device.installedVersion = 0x21;
    sim::SimBox box(BoxKind::DeviceProgrammer, device);
    box.clock.timing.wireTimed = true;
    box.clock.timing.sleepReal = true;
    BuiltInImages store;
    NoLog noLog;
    UpdaterWindow window(box, store);
    window.Link().SetLog(noLog);
    HiddenFocusWatch watch(window);
    OrcaSpeech orca(log);

    ASSERT_TRUE(window.Start());
    window.activateWindow();
    EXPECT_TRUE(orca.Says({w.findDevice + button, w.prompt}));

    PressEnterSoon(window); // Find Device
    EXPECT_TRUE(orca.Says({w.checking, w.flashDevice + button, "6 channel Orix-AS receiver",
                           w.installed, w.upgrading}));

    PressEnterSoon(window); // Flash Device
    EXPECT_TRUE(orca.Says({w.progress, w.flashing, w.ok + button, w.complete}));
    EXPECT_EQ(window.StatusText()->text(), w.complete);

    PressEnterSoon(window); // Ok!
    EXPECT_TRUE(orca.Says({w.findDevice + button, w.prompt}));

    // A flash that fails part-way: the box is unplugged a few hundred exchanges in.
    PressEnterSoon(window); // Find Device
    EXPECT_TRUE(orca.Says({w.checking, w.flashDevice + button, w.upgrading}));
    box.unplugAfterExchanges = static_cast<int>(box.device->ExchangeCount()) + 300;
    // The message box runs its own event loop inside the flash: it is answered with Enter once
    // Orca has read it out and come to its button, or after half a minute, so that a silent screen
    // reader fails the test rather than hanging it.
    // The message carries the flash's support log as details: the screen reader meets it with
    // its "Show Details..." button.
    QTimer answer;
    answer.setInterval(100);
    QDeadlineTimer patience(30000);
    QString details;
    QObject::connect(&answer, &QTimer::timeout,
                     [&]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box)
                         {
                             patience.setRemainingTime(30000);
                             return;
                         }
                         details = box->detailedText();
                         if (orca.Heard("OK" + button) || patience.hasExpired())
                         {
                             answer.stop();
                             PressEnter(window);
                         }
                     });
    answer.start();
    PressEnterSoon(window); // Flash Device
    EXPECT_TRUE(orca.Says({w.findDevice + button, w.prompt}));
    // The message as an alert with its title and text, then its button.
    const QString said = orca.All().join(" / ");
    EXPECT_TRUE(said.contains(
        QRegularExpression(w.alert + " " + QRegularExpression::escape(w.failureTitle) + ".* / " +
                           QRegularExpression::escape(w.failureText) + ".* / OK" + button)))
        << said.toStdString();
    EXPECT_TRUE(details.contains(" button: Flash Device\n")) << details.toStdString();
    EXPECT_TRUE(details.contains(" message: Update Failure!: Device communication error - "
                                 "Corruption possible!\n"))
        << details.toStdString();

    EXPECT_TRUE(watch.faults.isEmpty())
        << "focused while hidden: " << watch.faults.join(", ").toStdString();
    std::cout << "Orca said:\n  " << orca.All().join("\n  ").toStdString() << std::endl;
}

} // namespace
} // namespace updater

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Updater");
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
