#include "frontend/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace updater
{

InstanceLock::InstanceLock(const QString& path) : lock_(std::make_unique<QLockFile>(path))
{
    lock_->setStaleLockTime(0); // a live instance's lock never ages; a dead one's is stale
}

QString InstanceLock::DefaultPath()
{
    return QDir::temp().filePath("talvora-updater.lock");
}

bool InstanceLock::TryAcquire()
{
    return lock_->tryLock(100);
}

QString AlreadyRunningText(const QString& executablePath)
{
    return QFileInfo(executablePath).completeBaseName() + " already running! ";
}

void ShowAlreadyRunning(const QString& executablePath)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    AlreadyRunningText(executablePath), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace updater
