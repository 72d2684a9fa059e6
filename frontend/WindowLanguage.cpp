#include "frontend/WindowLanguage.h"

#include "frontend/WindowShared.h"
#include "identify/FindDevice.h"

#include <QCoreApplication>
#include <QDir>

namespace updater
{

namespace
{
// Where the build puts the compiled translations: updater_<language>.qm and Qt's
// qtbase_<language>.qm.
constexpr const char* kFolder = ":/i18n";
constexpr const char* kCaptionStart = "Talvora® Firmware Updater v";

// The suffix of the file that holds a language's texts ("de" for de_AT): the language alone,
// but Chinese by its script. The program carries Simplified Chinese (zh_CN, for China and
// Singapore); a locale written in Traditional Chinese (Taiwan, Hong Kong) is not given it and
// goes on to the user's next language, or English.
QString FileLanguage(const QString& name)
{
    const QString language = name.section('_', 0, 0).toLower();
    if (language != "zh") return language;
    return QLocale(name).script() == QLocale::SimplifiedChineseScript ? "zh_CN" : QString();
}
} // namespace

QStringList WindowLanguages()
{
    QStringList languages;
    for (const QString& file : QDir(kFolder).entryList({"updater_*.qm"}, QDir::Files, QDir::Name))
        languages << file.mid(8, file.size() - 8 - 3);
    return languages;
}

WindowLanguage::WindowLanguage(const QLocale& locale)
{
    // The user's languages in their order ("de-AT", "de", ...; LANGUAGE on Linux lists more):
    // the first that is English (or C) or that the program carries wins, so that a user who puts
    // English first gets English although a later language is carried.
    auto own = std::make_unique<QTranslator>();
    for (QString name : locale.uiLanguages())
    {
        name.replace('-', '_');
        const QString language = name.section('_', 0, 0).toLower();
        if (language == "c" || language == "posix" || language == "en") return;
        const QString file = FileLanguage(name);
        if (!file.isEmpty() && own->load("updater_" + file, kFolder))
        {
            language_ = file;
            break;
        }
    }
    if (language_.isEmpty()) return;
    QCoreApplication::installTranslator(own.get());
    translators_.push_back(std::move(own));
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QLocale(language_), "qtbase", "_", kFolder))
    {
        QCoreApplication::installTranslator(qt.get());
        translators_.push_back(std::move(qt));
    }
}

WindowLanguage::~WindowLanguage()
{
    for (const auto& translator : translators_)
        QCoreApplication::removeTranslator(translator.get());
}

QString WindowText(const char* english)
{
    return QCoreApplication::translate("Window", english);
}

QString Shown(const char* context, const std::string& english)
{
    return QCoreApplication::translate(context, english.c_str());
}

QString ShownStatus(const std::string& english)
{
    // "<category label><installed>  -  Upgrading to: v<image>", the label ending in ": v".
    const std::size_t upgrading = english.find(kUpgradingTo);
    const std::size_t label = english.find(": v");
    if (upgrading == std::string::npos || label == std::string::npos || label > upgrading)
        return Shown("Status", english);
    const std::size_t installed = label + 3, image = upgrading + std::string(kUpgradingTo).size();
    return Shown("Status", english.substr(0, installed)) +
           QString::fromStdString(english.substr(installed, upgrading - installed)) +
           Shown("Status", kUpgradingTo) + QString::fromStdString(english.substr(image));
}

QString ShownDetails(const TextLines& details)
{
    return QString::fromStdString(
        Rendered(details, [](const char* english)
                 { return QCoreApplication::translate("Advice", english).toStdString(); }));
}

QString ShownCaption(const std::string& english)
{
    const std::string start = kCaptionStart;
    if (english.compare(0, start.size(), start) != 0) return QString::fromStdString(english);
    return QCoreApplication::translate("Window", "Talvora® Firmware Updater v%1")
        .arg(QString::fromStdString(english.substr(start.size())));
}

} // namespace updater
