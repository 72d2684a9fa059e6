// updater: installs firmware into Talvora devices through one of the USB interface boxes.
#include "frontend/CommandLine.h"
#include "frontend/RunUpdater.h"
#include "images/BuiltInImages.h"
#include "link/SystemDriver.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (const auto status = updater::AnswerCommandLine(argc, argv)) return *status;
    updater::WindowApplication window(argc, argv);
    if (const auto status = updater::RefuseArguments(argc, argv)) return *status;
    QApplication& app = window.App();
    QApplication::setApplicationName(updater::kApplicationTitle);
    // The installed desktop entry's name: lets the desktop match the window to its menu entry
    // and icon.
    QGuiApplication::setDesktopFileName("com.talvora.updater");
    QApplication::setQuitOnLastWindowClosed(false);
    updater::BuiltInImages store;
    // The support log goes to standard error, where the desktop's journal keeps it.
    updater::StreamSupportLog log(stderr);
    std::unique_ptr<updater::D2xx> driver;
    return updater::RunUpdater(
        app,
        [&driver]() -> updater::D2xx&
        {
            driver = updater::OpenSystemDriver();
            return *driver;
        },
        store, log);
}
