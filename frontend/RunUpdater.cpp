#include "frontend/RunUpdater.h"

#include "frontend/SingleInstance.h"
#include "frontend/UpdaterWindow.h"

#include <QApplication>
#include <QIcon>

namespace updater
{

int RunUpdater(QApplication& app, const std::function<D2xx&()>& driver, const ImageStore& store,
               SupportLog& log, SessionNotes& notes)
{
    // Every window of the program, the message boxes included, shows the program's icon.
    QApplication::setWindowIcon(UpdaterWindow::WindowIcon(store));
    InstanceLock lock;
    switch (lock.TryAcquire())
    {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldElsewhere:
        ShowAlreadyRunning(QCoreApplication::applicationFilePath());
        return 0; // the running copy is left untouched, and no driver is touched here
    case InstanceLock::Result::Unavailable:
        // Not a second copy: say what went wrong and start all the same, unguarded.
        LogLine(log, "warning: %s; starting without it", lock.Problem().toLocal8Bit().constData());
        break;
    }
    UpdaterWindow window(driver(), store);
    window.Link().SetLog(log);
    window.Link().SetNotes(notes);
    QObject::connect(&window, &UpdaterWindow::Finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!window.Start()) return 0;
    return app.exec();
}

} // namespace updater
