#include "frontend/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace updater
{

InstanceLock::InstanceLock(const QString& path) : lock_(std::make_unique<QLockFile>(path))
{
    lock_->setStaleLockTime(0); // a live instance's lock never ages; a dead one's is stale
}

QString InstanceLock::DefaultPath()
{
    return PathForUser(CurrentUserName());
}

QString InstanceLock::PathForUser(const QString& user)
{
    // Only characters every file system takes: a user name is not always a valid file name.
    QString safe = user;
    safe.replace(QRegularExpression("[^A-Za-z0-9._-]"), "_");
    return QDir::temp().filePath("talvora-updater-" + safe + ".lock");
}

QString InstanceLock::CurrentUserName()
{
#ifdef Q_OS_UNIX
    if (const passwd* entry = getpwuid(geteuid())) return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(geteuid());
#else
    return qEnvironmentVariable("USERNAME", "user");
#endif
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
