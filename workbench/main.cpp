// updater-workbench: the updater's own window at work on a simulated interface box and device,
// beside a panel that changes the box, the device, the faults and the timing, and watches the
// device's memory and the wire. With --headless it needs no display: it finds and flashes every
// device type on every box through the window's procedures and prints the results as a table.
#include "fixture/TraceReplay.h"
#include "frontend/WindowLanguage.h"
#include "images/BuiltInImages.h"
#include "workbench/BenchPanel.h"
#include "workbench/HeadlessRun.h"
#include "workbench/Soak.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace
{
constexpr const char* kUsage =
    "Usage: updater-workbench             the updater window and the bench panel\n"
    "       updater-workbench --headless [--box programmer|telemetry|serial] [--type <code>]\n"
    "                                     find and flash every device type on every box,\n"
    "                                     print a table; exit status 0 when all came out\n"
    "                                     as expected\n"
    "       updater-workbench --headless --box <box> --type <code> --trace <file>\n"
    "                                     one run, its trace written to the file\n"
    "       updater-workbench --replay <trace>\n"
    "                                     today's program against a recorded session: exit\n"
    "                                     status 0 when it made the same calls with the same\n"
    "                                     bytes and showed the same messages, 1 when it\n"
    "                                     departed (where is said), 2 for a trace it cannot\n"
    "                                     read\n"
    "       updater-workbench --soak N [--seed S] [--threads T] [--robustness R]\n"
    "                                     N seeded fault schedules across every device and\n"
    "                                     box, then each fault kind alone R times per rate\n"
    "                                     and box; exit status 0 when no run broke a promise\n"
    "       updater-workbench --soak-replay <schedule seed>\n"
    "                                     one schedule of the soak, told in detail\n";

int Usage(const std::string& error)
{
    std::cerr << "updater-workbench: " << error << "\n" << kUsage;
    return 2;
}

// Places the panel so that the updater window fits to its left, the pair centred.
void PlacePanel(updater::workbench::BenchPanel& panel)
{
    const QScreen* screen = panel.screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    constexpr int kUpdaterWidth = 314 + 24; // the updater window and the gap beside it
    const int width = kUpdaterWidth + panel.frameGeometry().width();
    const int x = std::max(available.left() + kUpdaterWidth,
                           available.center().x() - width / 2 + kUpdaterWidth);
    panel.move(x, available.top() + 16);
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--help") != args.end())
    {
        std::cout << kUsage;
        return 0;
    }
    if (std::find(args.begin(), args.end(), "--replay") != args.end())
    {
        if (args.size() != 2 || args[0] != "--replay")
            return Usage("--replay takes the trace's file and nothing else");
        updater::BuiltInImages store;
        return updater::workbench::ReplayTraceFile(args[1], store, std::cout, std::cerr);
    }
    if (std::find(args.begin(), args.end(), "--headless") != args.end())
    {
        std::string error;
        const auto options = updater::workbench::ParseHeadlessOptions(args, error);
        if (!options) return Usage(error);
        updater::BuiltInImages store;
        return updater::workbench::RunHeadless(*options, store, std::cout);
    }

    if (std::find_if(args.begin(), args.end(),
                     [](const std::string& a)
                     { return a == "--soak" || a == "--soak-replay"; }) != args.end())
    {
        std::string error;
        const auto options = updater::workbench::ParseSoakOptions(args, error);
        if (!options) return Usage(error);
        updater::BuiltInImages store;
        return updater::workbench::RunSoak(*options, store, std::cout);
    }

    // Without a display Qt would abort; say what to do instead. A platform chosen explicitly
    // (offscreen, a virtual X server's) is left to Qt.
    const auto unset = [](const char* name)
    {
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM"))
        return Usage("no display ($DISPLAY and $WAYLAND_DISPLAY are empty): run it with "
                     "--headless, or under xvfb-run");

    QApplication app(argc, argv);
    QApplication::setApplicationName("Updater Workbench");
    // The updater's window in the user's language, as the program shows it; the bench panel is a
    // developer's tool and stays English.
    const updater::WindowLanguage language;
    QApplication::setQuitOnLastWindowClosed(false);

    // Only the hidden --demo-flash <code> is left after Qt has taken its own options.
    int demoType = -1;
    const QStringList qtArgs = QApplication::arguments();
    for (int i = 1; i < qtArgs.size(); ++i)
    {
        if (qtArgs[i] != "--demo-flash")
            return Usage("unknown option \"" + qtArgs[i].toStdString() + "\"");
        bool ok = false;
        demoType = i + 1 < qtArgs.size() ? qtArgs[++i].toInt(&ok, 0) : -1;
        if (!ok || demoType < 0 || demoType > 255)
            return Usage("--demo-flash needs a type code from 0 to 255");
    }

    updater::BuiltInImages store;
    updater::workbench::BenchPanel panel(store);
    panel.show();
    PlacePanel(panel);
    panel.RestartUpdater();
    if (demoType >= 0)
        QTimer::singleShot(500, &panel,
                           [&panel, demoType]
                           { panel.DemoFlash(static_cast<std::uint8_t>(demoType)); });
    return app.exec();
}
