/*
 * Answers --help and --version before any window opens, takes --trace out of argv, builds the
 * QApplication and refuses whatever arguments Qt leaves. The constructor and HoldStartMessage
 * share only the file-level pointer `starting`, which is set just while the QApplication is being
 * constructed, so Qt's start-up messages are held and a fatal one ends the program in one line
 * with kExitNoDisplay.
 */
#include "frontend/CommandLine.h"

#include "Version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace updater
{

namespace
{

QString ProgramName(char** argv)
{
    // Only the file name is kept: "/usr/bin/updater" gives "updater".
    return QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
}

QString VersionLine(const QString& program)
{
    return QString("%1 v%2.%3").arg(program).arg(kVersionMajor).arg(kVersionMinor);
}

// Qt's messages while the QApplication opens the display, held back until it is known whether
// it opened: a failure ends in one line of ours instead.
struct StartMessages
{
    QMutex mutex;
    std::vector<std::pair<QtMsgType, QString>> held;
    QtMessageHandler previous = nullptr;
    QString program;
    QString display;
};
// Points at the constructor's local StartMessages only while HoldStartMessage is installed; the
// handler dereferences it without a check.
StartMessages* starting = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Non-fatal messages are queued under the mutex because Qt may call a message handler from any
    // thread.
    if (type != QtFatalMsg)
    {
        QMutexLocker lock(&starting->mutex);
        starting->held.emplace_back(type, text);
        return;
    }
    const QString where = starting->display.isEmpty()
                              ? QString("no display is set (DISPLAY and WAYLAND_DISPLAY are empty)")
                              : "cannot open the display " + starting->display;
    std::fprintf(stderr, "%s: %s; the window needs a graphical desktop (%s-cli works without)\n",
                 qPrintable(starting->program), qPrintable(where), qPrintable(starting->program));
    std::fflush(stderr);
    // _Exit ends the process at once, before Qt's abort for a fatal message can run, and runs no
    // destructors or atexit handlers; the held messages are never printed.
    std::_Exit(kExitNoDisplay);
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    QStringList arguments;
    // QCommandLineParser treats the first entry as the program name, so argv[0] is included.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help({"h", "help"}, "Show this help and end.");
    const QCommandLineOption version({"v", "version"}, "Show the program's version and end.");
    const QCommandLineOption trace(
        "trace",
        "Write every call to the box's driver, with its bytes, and each step of the session to "
        "<file> (JSON lines): what the maker needs to replay a failed flash.",
        "file");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(trace);
    // parse() rather than process(), so an option unknown here fails nothing and Qt's own options
    // pass through.
    parser.parse(arguments); // other arguments are Qt's, or refused once Qt has taken its own
    const QString program = ProgramName(argv);
    // Version is checked first: with both options, only the version line is printed.
    if (parser.isSet(version))
    {
        std::printf("%s\n", qPrintable(VersionLine(program)));
        return 0;
    }
    if (parser.isSet(help))
    {
        std::printf("Usage: %s [--help] [--version] [--trace <file>]\n\n"
                    "Opens the window that installs new firmware into Talvora radio-control\n"
                    "devices through a Talvora USB interface box: Find Device, then Flash Device.\n"
                    "%s-cli does the same from a terminal.\n\n"
                    "Options:\n%s",
                    qPrintable(program), qPrintable(program),
                    qPrintable(parser.helpText().section("Options:\n", 1)));
        return 0;
    }
    return std::nullopt;
}

WindowApplication::WindowApplication(int& argc, char** argv)
{
    StartMessages messages;
    messages.program = ProgramName(argv);
    messages.display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (messages.display.isEmpty()) messages.display = qEnvironmentVariable("DISPLAY");
    // The pointer must be set before the handler goes in, and the old handler restored before it
    // is cleared, or a message would reach a null pointer.
    starting = &messages;
    messages.previous = qInstallMessageHandler(HoldStartMessage);
    app_ = new QApplication(argc, argv);
    qInstallMessageHandler(messages.previous);
    starting = nullptr;
    // On success the held messages reach the previous handler in their original order, with an
    // empty context.
    for (const auto& [type, text] : messages.held)
        if (messages.previous) messages.previous(type, QMessageLogContext(), text);
}

std::optional<int> TakeTraceOption(int& argc, char** argv, std::string& path)
{
    constexpr std::string_view kOption = "--trace";
    // Starts at 1 so argv[0] stays first; the other arguments are compacted in place.
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == kOption)
        {
            // "--trace" as the last argument, or followed by an empty string, is a usage error.
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                std::fprintf(stderr, "%s: --trace needs the file to write the trace to\n",
                             qPrintable(ProgramName(argv)));
                return kExitUsage;
            }
            path = argv[++i];
            continue;
        }
        // Matches the eight-character prefix "--trace=".
        if (arg.substr(0, kOption.size() + 1) == "--trace=")
        {
            path = std::string(arg.substr(kOption.size() + 1));
            if (path.empty())
            {
                std::fprintf(stderr, "%s: --trace needs the file to write the trace to\n",
                             qPrintable(ProgramName(argv)));
                return kExitUsage;
            }
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    // The compacted list is never longer than the original, so argv[argc] exists and keeps the
    // list null-terminated.
    argv[argc] = nullptr;
    return std::nullopt;
}

std::optional<int> RefuseArguments(int argc, char** argv)
{
    if (argc <= 1) return std::nullopt;
    const QString program = ProgramName(argv);
    // Only the first leftover argument is named.
    std::fprintf(stderr, "%s: unknown argument '%s' (see %s --help)\n", qPrintable(program),
                 argv[1], qPrintable(program));
    return kExitUsage;
}

WindowApplication::~WindowApplication()
{
    delete app_;
}

} // namespace updater
