// The window in the user's language: the translations built into the program, installed for
// the system's locale at start, and the lookups that turn the English texts of the actions into
// the texts shown. The support log, the trace and updater-cli keep the English texts.
#pragma once

#include "texts/ComposedText.h"

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>
#include <string>
#include <vector>

namespace updater
{

// The languages the program carries a translation for, by their file names' suffixes.
QStringList WindowLanguages();

// Installs the program's translation for `locale`'s languages (the first it carries), with Qt's
// own for its standard buttons, and removes them again when it goes. Under the C or POSIX
// locale, any English one, or a language the program does not carry, nothing is installed and
// every text is the English one.
class WindowLanguage
{
public:
    explicit WindowLanguage(const QLocale& locale = QLocale());
    ~WindowLanguage();
    WindowLanguage(const WindowLanguage&) = delete;
    WindowLanguage& operator=(const WindowLanguage&) = delete;
    // The language installed ("de", "zh_CN"), or empty for English.
    const QString& Language() const { return language_; }

private:
    std::vector<std::unique_ptr<QTranslator>> translators_;
    QString language_;
};

// A text of the actions as the window shows it: `context` "Message" (a message box's title or
// text) or "Status", looked up whole.
QString Shown(const char* context, const std::string& english);
// The status line: as Shown(), and the versions line ("Receiver: v2.1  -  Upgrading to: v8.2")
// by its parts, with the versions as they are.
QString ShownStatus(const std::string& english);
// Details of a message ("Hardware Not Present"): each line's patterns looked up in the "Advice"
// context, the names and numbers in them as they are.
QString ShownDetails(const TextLines& details);
// The window's caption, "Talvora® Firmware Updater v5.8", with the version as it is.
QString ShownCaption(const std::string& english);

} // namespace updater
