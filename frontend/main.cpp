// updater: installs firmware into Talvora devices through one of the USB interface boxes.
#include "Version.h"
#include "frontend/CommandLine.h"
#include "frontend/RunUpdater.h"
#include "frontend/WindowLanguage.h"
#include "images/BuiltInImages.h"
#include "link/SupportLogFile.h"
#include "link/SystemDriver.h"
#include "trace/TraceRecorder.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    if (const auto status = updater::AnswerCommandLine(argc, argv)) return *status;
    std::string tracePath;
    if (const auto status = updater::TakeTraceOption(argc, argv, tracePath)) return *status;
    updater::WindowApplication window(argc, argv);
    if (const auto status = updater::RefuseArguments(argc, argv)) return *status;
    QApplication& app = window.App();
    // On X11 the program's name is the windows' class (WM_CLASS), which the desktop entry names
    // as its StartupWMClass: docks and task switchers link the window to its menu entry by it.
    QApplication::setApplicationName("talvora-updater");
    // The installed desktop entry's name: lets the desktop match the window to its menu entry
    // and icon.
    QGuiApplication::setDesktopFileName("com.talvora.updater");
    QApplication::setQuitOnLastWindowClosed(false);
    // The window speaks the user's language where the program carries it, English otherwise.
    const updater::WindowLanguage language;
    updater::BuiltInImages store;
    // The support log goes to standard error, where the desktop's journal keeps it, and to the
    // log file that the user sends after a failed flash.
    updater::StreamSupportLog errors(stderr);
    updater::SupportLogFile file("the window, Updater v" + std::to_string(updater::kVersionMajor) +
                                 "." + std::to_string(updater::kVersionMinor));
    updater::TeeSupportLog log(errors, file);
    updater::trace::TraceFile trace;
    if (!tracePath.empty())
    {
        std::string error;
        if (!trace.Open(tracePath, updater::trace::kWindowProgram, error))
        {
            // Said on standard error and in a message: on Windows the window has no terminal.
            std::fprintf(stderr, "talvora-updater: The trace cannot be written: %s\n",
                         error.c_str());
            QMessageBox::critical(
                nullptr, "Updater",
                QCoreApplication::translate("Window", "The trace cannot be written: %1")
                    .arg(QString::fromStdString(error)));
            return updater::kExitUsage;
        }
    }
    std::unique_ptr<updater::D2xx> driver;
    std::unique_ptr<updater::D2xx> tracing;
    return updater::RunUpdater(
        app,
        [&]() -> updater::D2xx&
        {
            driver = updater::OpenSystemDriver();
            if (!trace.IsOpen()) return *driver;
            tracing = std::make_unique<updater::trace::TracingDriver>(*driver, trace);
            return *tracing;
        },
        store, log, trace);
}
