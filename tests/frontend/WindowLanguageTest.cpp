// The window in the user's language: English exactly under the C and POSIX locales, English
// ones and languages the program does not carry; German on a German locale, with Qt's own
// buttons in German too, while the support log keeps its English lines.
#include "frontend/WindowLanguage.h"
#include "WindowTestApplication.h"
#include "WindowTextChecks.h"
#include "frontend/UpdaterWindow.h"
#include "images/BuiltInImages.h"
#include "protocol/Controls.h"
#include "sim/SimBox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QXmlStreamReader>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

// QStrings as text in failure messages.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace updater
{
namespace
{

using ::testing::ElementsAre;

struct RecordingLog : SupportLog
{
    std::vector<std::string> lines;
    void Line(std::string_view text) override
    {
        const std::string line(text);
        if (line.rfind("system: ", 0) != 0) lines.push_back(line);
    }
};

// What each message box showed: its title, text and buttons' captions, and its details;
// answered with OK.
struct SeenBoxes : QObject
{
    std::vector<QStringList> seen;
    QStringList details;
    SeenBoxes()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout,
                         [this]
                         {
                             auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             if (!box || box->property("seen").toBool()) return;
                             box->setProperty("seen", true);
                             QStringList shown{box->windowTitle(), box->text()};
                             for (QAbstractButton* b : box->buttons()) shown << b->text();
                             seen.push_back(shown);
                             details << box->detailedText();
                             box->button(QMessageBox::Ok)->click();
                         });
        timer.start();
    }
    QTimer timer;
};

sim::DeviceSetup Receiver(bool inProgrammingMode)
{
    sim::DeviceSetup d;
    d.typeCode = 12; // 6 channel Orix-AS receiver, image v8.2
    d.installedVersion = 0x21;
    d.inProgrammingMode = inProgrammingMode;
    return d;
}

// The texts of a whole update as the window shows them: caption, prompt, the buttons shown,
// the versions line, the end; and the message of a device not in programming mode.
struct Walk
{
    QStringList texts;
    std::vector<QStringList> boxes;
    std::vector<std::string> log;
};
Walk WalkThrough()
{
    Walk walk;
    SeenBoxes boxes;
    {
        BuiltInImages store;
        sim::SimBox box(BoxKind::DeviceProgrammer, Receiver(false));
        UpdaterWindow window(box, store);
        RecordingLog log;
        window.Link().SetLog(log);
        EXPECT_TRUE(window.Start());
        walk.texts << window.windowTitle() << window.StatusText()->text()
                   << window.Button(kFindDevice)->text();
        window.Button(kFindDevice)->click(); // not in programming mode: a message
        box.device = std::make_unique<sim::SimDevice>(Receiver(true));
        window.Button(kFindDevice)->click();
        walk.texts << window.StatusText()->text() << window.Button(kFlashDevice)->text()
                   << window.Button(kAbortFlash)->text();
        window.Button(kFlashDevice)->click();
        walk.texts << window.StatusText()->text() << window.Button(kOkButton)->text()
                   << window.ProgressBar()->accessibleName();
        walk.log = log.lines;
        window.close();
    }
    walk.boxes = boxes.seen;
    return walk;
}

TEST(Language, EnglishUnderCPosixEnglishAndLanguagesNotCarried)
{
    for (const char* name : {"C", "POSIX", "en_US", "en_GB", "fi_FI"})
    {
        SCOPED_TRACE(name);
        const WindowLanguage language{QLocale(name)};
        EXPECT_EQ(language.Language(), "");
        const Walk walk = WalkThrough();
        EXPECT_THAT(walk.texts, ElementsAre("Talvora® Firmware Updater v5.8",
                                            "Put device in programming mode and click button below",
                                            "Find Device", "Receiver: v2.1  -  Upgrading to: v8.2",
                                            "Flash Device", "Abort Flash", "Flash Complete!", "Ok!",
                                            "Flash progress"));
        EXPECT_THAT(walk.boxes, ElementsAre(QStringList{"Check Device", "No device detected!", "OK",
                                                        "Show Details..."}));
    }
}

TEST(Language, AGermanLocaleGivesTheWindowInGermanAndTheLogInEnglish)
{
    EXPECT_THAT(WindowLanguages(), ::testing::Contains("de"));
    for (const char* name : {"de_DE", "de_AT", "de_CH"})
    {
        SCOPED_TRACE(name);
        const WindowLanguage language{QLocale(name)};
        EXPECT_EQ(language.Language(), "de");
        const Walk walk = WalkThrough();
        EXPECT_THAT(walk.texts,
                    ElementsAre("Talvora® Firmware-Updater v5.8",
                                "Gerät in den Programmiermodus versetzen und unten klicken",
                                "Gerät suchen", "Empfänger: v2.1  -  Update auf: v8.2",
                                "Gerät flashen", "Abbrechen", "Flashen abgeschlossen!", "OK!",
                                "Flash-Fortschritt"));
        // Qt's own buttons from Qt's German translation.
        EXPECT_THAT(walk.boxes, ElementsAre(QStringList{"Gerät prüfen", "Kein Gerät erkannt!", "OK",
                                                        "Details einblenden..."}));
        EXPECT_THAT(walk.log,
                    ElementsAre("start: Updater v5.8, driver simulated box, box Talvora Device "
                                "Programmer",
                                "button: Find Device", "message: Check Device: No device detected!",
                                "button: Find Device", ::testing::StartsWith("identified: "),
                                "button: Flash Device",
                                ::testing::StartsWith("flash end: "
                                                      "Flash Complete!")));
    }
    // Gone with its owner: English again.
    EXPECT_EQ(QCoreApplication::translate("Window", "Find Device"), "Find Device");
}

// Simplified Chinese, the one language in another script: chosen by the script, so that China
// and Singapore get it and Taiwan and Hong Kong (Traditional Chinese) get English.
TEST(Language, ChineseIsChosenByItsScript)
{
    struct Case
    {
        const char* locale;
        const char* language;
        const char* findDevice;
    };
    for (const Case& c : {Case{"zh_CN", "zh_CN", "查找设备"}, Case{"zh_SG", "zh_CN", "查找设备"},
                          Case{"zh_TW", "", "Find Device"}, Case{"zh_HK", "", "Find Device"}})
    {
        SCOPED_TRACE(c.locale);
        const WindowLanguage language{QLocale(c.locale)};
        EXPECT_EQ(language.Language(), c.language);
        EXPECT_EQ(QCoreApplication::translate("Window", "Find Device"), c.findDevice);
    }
    const WindowLanguage chinese{QLocale("zh_CN")};
    const Walk walk = WalkThrough();
    EXPECT_THAT(walk.texts,
                ElementsAre("Talvora® 固件更新程序 v5.8", "请将设备置于编程模式，然后点击下方按钮",
                            "查找设备", "接收机：v2.1  -  升级到：v8.2", "刷写设备", "中止刷写",
                            "刷写完成！", "确定", "刷写进度"));
    // Qt's own buttons from Qt's Chinese translation (whose words for "Show Details..." vary
    // between Qt's versions).
    EXPECT_THAT(walk.boxes, ElementsAre(ElementsAre("检查设备", "未检测到设备！", "确定",
                                                    ::testing::Ne("Show Details..."))));
}

// "Hardware Not Present" in German: its details line by line, with the names, numbers and what
// the system said as they are; standard error keeps the English lines for support.
TEST(Language, HardwareNotPresentDetailsAreGermanAndStandardErrorStaysEnglish)
{
    const WindowLanguage language{QLocale("de_DE")};
    SeenDevice other;
    other.productId = 0x6015;
    other.location = "bus 3 port 2.4";
    other.product = "FT231X USB UART";
    other.access = DeviceAccess::KernelDriver;
    sim::SimBox box(BoxKind::SerialLink);
    box.refusal = DeviceAccess::KernelDriver;
    box.otherDevices = {other};
    SeenBoxes boxes;
    std::ostringstream report;
    std::streambuf* const standardError = std::cerr.rdbuf(report.rdbuf());
    {
        BuiltInImages store;
        UpdaterWindow window(box, store);
        EXPECT_FALSE(window.Start());
    }
    std::cerr.rdbuf(standardError);
    ASSERT_THAT(boxes.seen, ElementsAre(QStringList{"Hardware nicht vorhanden",
                                                    "Serial Link, TPR oder Telemetry Station "
                                                    "nicht gefunden!",
                                                    "OK", "Details einblenden..."}));
    EXPECT_EQ(boxes.details.at(0),
              "FTDI-Geräte am USB-Bus:\n"
              "- „Talvora Serial Link“ (0403:6001, bus 1 port 1): belegt: Der serielle "
              "Kerneltreiber ftdi_sio (/dev/ttyUSB0) hält sie. Die D2XX-Bibliothek des "
              "Herstellers kann keine Box öffnen, die ftdi_sio hält, und libftdi1, die den Treiber "
              "abkoppelt, konnte sie auch nicht öffnen: Schließen Sie jedes Programm, das die "
              "serielle Schnittstelle nutzt, oder entladen Sie den Treiber (sudo rmmod ftdi_sio) "
              "und starten Sie Updater neu.\n"
              "- „FT231X USB UART“ (0403:6015, bus 3 port 2.4): keine Talvora-Interface-Box.\n"
              "Versuchter Treiber: simulated box.\n");
    EXPECT_THAT(report.str(),
                ::testing::AllOf(
                    ::testing::HasSubstr("Updater: Serial Link, TPR, or Telemetry Station not "
                                         "found!\nFTDI devices on the USB bus:\n"),
                    ::testing::HasSubstr("(0403:6001, bus 1 port 1): busy: the kernel's serial "
                                         "driver ftdi_sio (/dev/ttyUSB0) holds it."),
                    ::testing::HasSubstr("\nDriver tried: simulated box.\n")));
}

// The places (%1, %2, ...) of a text.
QStringList PlacesOf(const QString& text)
{
    QStringList places;
    for (qsizetype at = text.indexOf('%'); at >= 0 && at + 1 < text.size();
         at = text.indexOf('%', at + 1))
        if (text[at + 1].isDigit() && !places.contains(text.mid(at, 2))) places << text.mid(at, 2);
    places.sort();
    return places;
}

// Every language is complete, and each translation keeps the places of its English text: a
// place dropped would drop a name or number from what the user reads, a place made up would
// show as "%3".
TEST(Language, EachLanguageIsCompleteAndKeepsThePlacesOfEachText)
{
    const QStringList sources = QDir(":/sources").entryList({"updater_*.ts"});
    ASSERT_EQ(sources.size(), WindowLanguages().size());
    for (const QString& name : sources)
    {
        SCOPED_TRACE(name.toStdString());
        QFile file(":/sources/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString source;
        int texts = 0;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement)
            {
                if (xml.name() == u"source") source = xml.readElementText();
                if (xml.name() != u"translation") continue;
                SCOPED_TRACE(source.toStdString());
                EXPECT_TRUE(xml.attributes().value("type").isEmpty()) << "not finished";
                const QString translation = xml.readElementText();
                EXPECT_FALSE(translation.isEmpty());
                EXPECT_EQ(PlacesOf(translation), PlacesOf(source));
                ++texts;
            }
        EXPECT_GT(texts, 70);
    }
}

// The English texts of one context in the translation sources.
QStringList SourcesOf(const QString& context)
{
    QFile file(UPDATER_TRANSLATION_SOURCES);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString at;
    QStringList sources;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
        {
            if (xml.name() == u"name") at = xml.readElementText();
            if (xml.name() == u"source" && at == context) sources << xml.readElementText();
        }
    return sources;
}

// In each language the program carries, every status (the versions line with each category's
// label and the longest versions) and every caption is shown whole in its line or button.
TEST(Language, EveryStatusAndCaptionOfEachLanguageIsWhole)
{
    const QStringList statuses = SourcesOf("Status");
    ASSERT_GE(statuses.size(), 9);
    ASSERT_GE(WindowLanguages().size(), 4);
    for (const QString& name : WindowLanguages())
    {
        SCOPED_TRACE(name.toStdString());
        const WindowLanguage language{QLocale(name)};
        ASSERT_EQ(language.Language(), name);
        BuiltInImages store;
        sim::SimBox box(BoxKind::DeviceProgrammer, Receiver(true));
        UpdaterWindow window(box, store);
        ASSERT_TRUE(window.Start());
        Controls& controls = window;
        controls.SetDeviceName("6 channel Orix-AS receiver");
        for (const QString& status : statuses)
        {
            if (status.endsWith(": v")) // a category's label: the versions line it begins
                controls.SetStatusText(status.toStdString() + "12.15  -  Upgrading to: v12.15");
            else if (!status.startsWith("  -  ")) // the middle, shown with a label
                controls.SetStatusText(status.toStdString());
            EXPECT_NE(window.StatusText()->text().toStdString(), status.toStdString());
            ExpectWhole(window.StatusText());
        }
        for (int i = 0; i < 4; ++i)
        {
            ExpectCaptionWhole(window.Button(i));
            EXPECT_TRUE(window.rect().contains(window.Button(i)->geometry()));
        }
        window.close();
    }
}

// In each language, every message text and title shown in a message box: the box lies on the
// screen, its text is whole in its label and each button's caption in its button.
TEST(Language, EveryMessageOfEachLanguageIsWholeInItsBox)
{
    const QStringList messages = SourcesOf("Message");
    ASSERT_GE(messages.size(), 20);
    for (const QString& name : WindowLanguages())
    {
        SCOPED_TRACE(name.toStdString());
        const WindowLanguage language{QLocale(name)};
        BuiltInImages store;
        sim::SimBox box(BoxKind::DeviceProgrammer, Receiver(true));
        UpdaterWindow window(box, store);
        ASSERT_TRUE(window.Start());
        int checked = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout,
                         [&]
                         {
                             auto* message =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             if (!message || message->property("seen").toBool()) return;
                             message->setProperty("seen", true);
                             SCOPED_TRACE(message->text().toStdString());
                             EXPECT_TRUE(message->screen()->availableGeometry().contains(
                                 message->frameGeometry()));
                             const auto* label = message->findChild<QLabel*>("qt_msgbox_label");
                             EXPECT_TRUE(label != nullptr && label->isVisible());
                             if (label) ExpectWhole(label);
                             for (QAbstractButton* button : message->buttons())
                                 ExpectCaptionWhole(qobject_cast<QPushButton*>(button));
                             ++checked;
                             message->button(QMessageBox::Ok)->click();
                         });
        timer.start();
        Controls& controls = window;
        for (const QString& text : messages)
            controls.MessageBox(text.toStdString(), text.toStdString());
        EXPECT_EQ(checked, messages.size());
        window.close();
    }
}

// The program's own choice at start, from the environment's locale: ctest runs this once with
// LC_ALL=de_DE.UTF-8 and once with LC_ALL=C (UPDATER_EXPECTED_LANGUAGE says which it expects).
TEST(Language, TheSystemLocaleChoosesTheLanguage)
{
    if (!qEnvironmentVariableIsSet("UPDATER_EXPECTED_LANGUAGE"))
        GTEST_SKIP() << "run by ctest with a locale set";
    const WindowLanguage language;
    EXPECT_EQ(language.Language(), qEnvironmentVariable("UPDATER_EXPECTED_LANGUAGE"));
}

} // namespace
} // namespace updater

int main(int argc, char** argv)
{
    updater::WindowTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
