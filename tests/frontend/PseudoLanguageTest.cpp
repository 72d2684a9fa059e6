// The window in a pseudo-language: every text marked for translation comes back accented, in
// brackets and 40% longer ("[Fĺáśĥ Ďéṽíçé ...]"). Every text the window shows in each state and
// message must be such a text (else it was never marked, or never looked up), and whole in its
// line or button. ctest runs it at scale factors 1 and 2 and at a 13 pt font.
#include "WindowTestApplication.h"
#include "WindowTextChecks.h"
#include "frontend/UpdaterWindow.h"
#include "images/BuiltInImages.h"
#include "sim/SimBox.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QSet>
#include <QTimer>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace updater
{
namespace
{

// The pseudo-language of one text: letters accented, placeholders (%1) kept, 40% longer.
QString Pseudo(const QString& english)
{
    static const QString plain = "aceinouyACEINOUY", accented = "áçéíñóúýÁÇÉÍÑÓÚÝ";
    QString out;
    for (qsizetype i = 0; i < english.size(); ++i)
    {
        if (english[i] == '%' && i + 1 < english.size() && english[i + 1].isDigit())
        {
            out += english.mid(i, 2);
            ++i;
            continue;
        }
        const qsizetype at = plain.indexOf(english[i]);
        out += at < 0 ? english[i] : accented[at];
    }
    // The longer part repeats the text's own letters, so that it is as wide as more words.
    QString longer;
    for (qsizetype i = 0; longer.size() * 10 < english.size() * 4; ++i)
    {
        const QChar c = out[i % out.size()];
        if (c.isLetter()) longer += c;
        if (i > 10 * out.size()) break; // a text without letters
    }
    return "[" + out + longer + "]";
}

// Answers the window's own texts (those of translations/*.ts) in the pseudo-language, and
// keeps every text of the window's contexts that was looked up without being among them.
class PseudoTranslator : public QTranslator
{
public:
    explicit PseudoTranslator(const QString& sources)
    {
        QFile file(sources);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << sources.toStdString();
        QXmlStreamReader xml(&file);
        QString context;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement)
            {
                if (xml.name() == u"name") context = xml.readElementText();
                if (xml.name() == u"source") known_ << context + "|" + xml.readElementText();
            }
        EXPECT_GT(known_.size(), 40);
    }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        const QString key = QString::fromUtf8(context) + "|" + QString::fromUtf8(source);
        if (known_.contains(key)) return Pseudo(QString::fromUtf8(source));
        if (QSet<QString>{"Advice", "Message", "Status", "Window"}.contains(
                QString::fromUtf8(context)))
            unknown << key;
        return {};
    }
    mutable QStringList unknown;

private:
    QSet<QString> known_;
};

bool IsPseudo(const QString& text)
{
    return text.contains('[') && text.contains(']');
}

// Checks every text the window shows now: its caption, lines, buttons and their accessible
// names and descriptions (the device's own name is a name, not a text).
void ExpectShownInPseudo(UpdaterWindow& window, const char* state)
{
    SCOPED_TRACE(state);
    EXPECT_TRUE(IsPseudo(window.windowTitle())) << window.windowTitle().toStdString();
    for (QWidget* widget : window.findChildren<QWidget*>())
    {
        if (!widget->isVisible()) continue;
        const bool deviceName = widget == window.DeviceName();
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
        {
            if (!deviceName)
            {
                EXPECT_TRUE(IsPseudo(label->text())) << label->text().toStdString();
            }
            ExpectWhole(label);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget))
        {
            EXPECT_TRUE(IsPseudo(button->text())) << button->text().toStdString();
            ExpectCaptionWhole(button);
            EXPECT_TRUE(window.rect().contains(button->geometry()));
        }
        for (const QString& text : {widget->accessibleName(), widget->accessibleDescription()})
        {
            if (text.isEmpty() || (deviceName && text == window.DeviceName()->text())) continue;
            EXPECT_TRUE(IsPseudo(text))
                << widget->objectName().toStdString() << ": " << text.toStdString();
        }
    }
}

// Each message box: its title and text in the pseudo-language, answered with OK; the question on
// closing during a flash, whose buttons are ours, also with its buttons in the pseudo-language
// and whole, answered with "Keep Flashing".
struct MessageChecker : QObject
{
    int seen = 0;
    MessageChecker()
    {
        timer.setInterval(5);
        QObject::connect(
            &timer, &QTimer::timeout,
            [this]
            {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || box->property("seen").toBool()) return;
                box->setProperty("seen", true);
                ++seen;
                EXPECT_TRUE(IsPseudo(box->windowTitle())) << box->windowTitle().toStdString();
                EXPECT_TRUE(IsPseudo(box->text())) << box->text().toStdString();
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                {
                    ok->click();
                    return;
                }
                for (QAbstractButton* button : box->buttons())
                {
                    EXPECT_TRUE(IsPseudo(button->text())) << button->text().toStdString();
                    ExpectCaptionWhole(qobject_cast<QPushButton*>(button));
                }
                box->escapeButton()->click();
            });
        timer.start();
    }
    QTimer timer;
};

sim::DeviceSetup Device(std::uint8_t type, bool inProgrammingMode = true)
{
    sim::DeviceSetup d;
    d.typeCode = type;
    d.installedVersion = 0x21;
    d.inProgrammingMode = inProgrammingMode;
    return d;
}

TEST(Pseudo, EveryTextShownIsMarkedAndWholeInEachState)
{
    PseudoTranslator pseudo(UPDATER_TRANSLATION_SOURCES);
    QCoreApplication::installTranslator(&pseudo);
    {
        MessageChecker messages;
        BuiltInImages store;
        sim::SimBox box(BoxKind::DeviceProgrammer, Device(12, false));
        UpdaterWindow window(box, store);
        ASSERT_TRUE(window.Start());
        ExpectShownInPseudo(window, "idle");
        window.Button(kFindDevice)->click(); // not in programming mode: "Check Device"
        sim::DeviceSetup refused = Device(12);
        refused.rfMajor = 31, refused.rfMinor = 5;
        box.device = std::make_unique<sim::SimDevice>(refused);
        window.Button(kFindDevice)->click(); // "RF Firmware Failure!"
        EXPECT_EQ(messages.seen, 2);

        // A satellite receiver (the longest category) and a receiver.
        for (std::uint8_t type : {std::uint8_t{12}, std::uint8_t{16}})
        {
            box.device = std::make_unique<sim::SimDevice>(Device(type));
            window.Button(kFindDevice)->click();
            ExpectShownInPseudo(window, "identified");
            window.Button(kAbortFlash)->click();
        }
        box.device = std::make_unique<sim::SimDevice>(Device(12));
        window.Button(kFindDevice)->click();
        bool midway = false;
        QObject::connect(window.ProgressBar(), &QProgressBar::valueChanged,
                         [&](int value)
                         {
                             if (midway || value < window.ProgressBar()->maximum() / 2) return;
                             midway = true;
                             ExpectShownInPseudo(window, "flashing");
                             window.close(); // the question, answered with "Keep Flashing"
                         });
        window.Button(kFlashDevice)->click();
        EXPECT_TRUE(midway);
        ExpectShownInPseudo(window, "complete");
        window.Button(kOkButton)->click();
        ExpectShownInPseudo(window, "idle again");
        EXPECT_EQ(messages.seen, 3);
        window.close();
    }
    QCoreApplication::removeTranslator(&pseudo);
    EXPECT_TRUE(pseudo.unknown.isEmpty())
        << "looked up but not marked: " << pseudo.unknown.join(", ").toStdString();
}

// "Hardware Not Present" with details of every kind of line: each line comes back in the
// pseudo-language, and so does each part of a line that is a text (why a box was not opened).
TEST(Pseudo, EveryLineOfHardwareNotPresentDetailsIsLookedUp)
{
    PseudoTranslator pseudo(UPDATER_TRANSLATION_SOURCES);
    QCoreApplication::installTranslator(&pseudo);
    const auto other =
        [](std::uint16_t productId, std::optional<std::string> product, DeviceAccess access)
    {
        SeenDevice seen;
        seen.productId = productId;
        seen.product = std::move(product);
        seen.access = access;
        return seen;
    };
    sim::SimBox box(BoxKind::TelemetryStation);
    box.refusal = DeviceAccess::Busy;
    box.otherDevices = {other(0x6015, "FT231X USB UART", DeviceAccess::Openable),
                        other(0x6014, std::nullopt, DeviceAccess::PermissionDenied)};
    QStringList details;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout,
                     [&]
                     {
                         auto* message =
                             qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!message) return;
                         details = message->detailedText().split('\n', Qt::SkipEmptyParts);
                         message->button(QMessageBox::Ok)->click();
                     });
    timer.start();
    {
        BuiltInImages store;
        UpdaterWindow window(box, store);
        EXPECT_FALSE(window.Start());
    }
    QCoreApplication::removeTranslator(&pseudo);
    ASSERT_EQ(details.size(), 5);
    for (const QString& line : details)
        EXPECT_TRUE(line.startsWith('[') && line.endsWith(']')) << line.toStdString();
    EXPECT_TRUE(details[1].contains("\"Talvora Telemetry Station\"") &&
                details[1].contains("(0403:6001, bus 1 port 1): [bú"))
        << details[1].toStdString();
    EXPECT_TRUE(pseudo.unknown.isEmpty())
        << "looked up but not marked: " << pseudo.unknown.join(", ").toStdString();
}

} // namespace
} // namespace updater

int main(int argc, char** argv)
{
    updater::WindowTestApplication app(argc, argv);
    if (const int points = qEnvironmentVariableIntValue("UPDATER_TEST_FONT_POINTS"))
    {
        QFont font = QApplication::font();
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
