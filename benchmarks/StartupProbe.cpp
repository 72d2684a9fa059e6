// updater-startup-probe: the updater as the product starts it (the same start-up, the same
// window), on the instant simulated box instead of a real one. When its window is first shown it
// prints the moment (the monotonic clock, comparable with the process that started it); once the
// window has painted itself, its peak resident memory; with --type it then finds and flashes
// that device through the window and prints its peak resident memory again. Then it closes the
// window and ends.
//
//   updater-startup-probe [--type <code> [--version <byte>] [--box programmer|serial]]
//
// Output, one line: shown_ns=<n> rss_shown_kb=<n> [result=<status line> rss_peak_kb=<n>]
#include "benchmarks/Clocks.h"
#include "frontend/RunUpdater.h"
#include "frontend/UpdaterWindow.h"
#include "images/BuiltInImages.h"
#include "workbench/HeadlessRun.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
// The peak resident memory of this program: VmHWM, which starts anew with the program, where
// getrusage's maximum carries over from the process that started it.
long PeakRssKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

updater::UpdaterWindow* FindWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<updater::UpdaterWindow*>(w)) return window;
    return nullptr;
}

// Notices the first time the updater's window is exposed, that is shown on the screen.
class ShownWatcher : public QObject
{
public:
    explicit ShownWatcher(std::function<void()> shown) : shown_(std::move(shown)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed())
        {
            const updater::UpdaterWindow* window = FindWindow();
            if (window && window->windowHandle() == watched)
            {
                done_ = true;
                shown_();
            }
        }
        return false;
    }

private:
    std::function<void()> shown_;
    bool done_ = false;
};

int Usage()
{
    std::cerr << "Usage: updater-startup-probe [--type <code> [--version <byte>] "
                 "[--box programmer|serial]]\n";
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(updater::kApplicationTitle);
    QApplication::setQuitOnLastWindowClosed(false);

    int type = -1, version = 0x17;
    auto box = updater::BoxKind::DeviceProgrammer;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
    {
        if (i + 1 >= args.size()) return Usage();
        bool ok = true;
        if (args[i] == "--type")
            type = args[++i].toInt(&ok, 0);
        else if (args[i] == "--version")
            version = args[++i].toInt(&ok, 0);
        else if (args[i] == "--box" && args[i + 1] == "serial")
            box = updater::BoxKind::SerialLink, ++i;
        else if (args[i] == "--box" && args[i + 1] == "programmer")
            ++i;
        else
            return Usage();
        if (!ok) return Usage();
    }
    updater::sim::DeviceSetup setup;
    if (type >= 0)
    {
        const auto row = updater::FindDeviceType(static_cast<std::uint8_t>(type));
        if (!row) return Usage();
        setup = updater::workbench::BenchSetupFor(*row);
        setup.installedVersion = static_cast<std::uint8_t>(version);
    }

    updater::BuiltInImages store;
    updater::sim::SimBox simBox(box, setup); // instant: only time-outs move its clock
    simBox.keepLog = false; // a record of every call is the bench's, not the updater's memory
    ShownWatcher watcher(
        [type]
        {
            std::cout << "shown_ns=" << updater::benchmarks::NowNs();
            // The rest runs from the event loop, as a click would.
            QTimer::singleShot(0,
                               [type]
                               {
                                   // The window has painted itself by now.
                                   std::cout << " rss_shown_kb=" << PeakRssKb();
                                   updater::UpdaterWindow* window = FindWindow();
                                   if (type >= 0)
                                   {
                                       window->Button(0)->click();
                                       if (window->Button(1)->isVisible())
                                           window->Button(1)->click();
                                       std::cout << " result="
                                                 << window->StatusText()->text().toStdString()
                                                 << " rss_peak_kb=" << PeakRssKb();
                                   }
                                   std::cout << std::endl;
                                   window->close();
                               });
        });
    app.installEventFilter(&watcher);
    // Whatever happens (a message box waiting for an answer), the probe ends.
    QTimer::singleShot(30000, [] { std::_Exit(3); });
    return updater::RunUpdater(
        app, [&simBox]() -> updater::D2xx& { return simBox; }, store);
}
