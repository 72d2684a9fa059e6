#include "frontend/RunUpdater.h"

#include "frontend/SingleInstance.h"
#include "frontend/frmStart.h"

#include <QApplication>

namespace updater
{

int RunUpdater(QApplication& app, const std::function<D2xx&()>& driver, const ImageStore& store,
               SupportLog& log)
{
    InstanceLock lock;
    if (!lock.TryAcquire())
    {
        ShowAlreadyRunning(QCoreApplication::applicationFilePath());
        return 0; // the running copy is left untouched, and no driver is touched here
    }
    frmStart window(driver(), store);
    window.Link().SetLog(log);
    QObject::connect(&window, &frmStart::Finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!window.Start()) return 0;
    return app.exec();
}

} // namespace updater
