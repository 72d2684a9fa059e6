#include "frontend/SingleInstance.h"

#include "frontend/RunUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace updater
{

namespace
{
#ifdef Q_OS_UNIX
// True when `folder` is a real directory (not a symbolic link) owned by this user that no one
// else may write to; otherwise false with the reason.
bool PrivateFolder(const QString& folder, QString& why)
{
    struct stat st
    {
    };
    if (lstat(QFile::encodeName(folder).constData(), &st) != 0)
    {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode))
        why = "it is not a folder";
    else if (st.st_uid != geteuid())
        why = "it belongs to another user";
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        why = "other users may write to it";
    return why.isEmpty();
}
#endif
} // namespace

QString InstanceLock::LockFolder(QString& problem)
{
#ifdef Q_OS_UNIX
    QString why;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && PrivateFolder(runtime, why)) return runtime;
    // No usable runtime folder: one of this user's own in the temporary directory.
    // (Qt gives no temporary directory when TMPDIR names one that does not exist: name that.)
    QString temp = QDir::tempPath();
    if (temp.isEmpty()) temp = qEnvironmentVariable("TMPDIR");
    // Never a folder relative to wherever the program was started.
    if (QDir::isRelativePath(temp)) temp = "/tmp";
    const QString fallback = QDir(temp).filePath("talvora-updater-" + QString::number(geteuid()));
    why.clear();
    if (mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST)
        why = QString::fromLocal8Bit(std::strerror(errno));
    if (why.isEmpty() && PrivateFolder(fallback, why)) return fallback;
    problem = "cannot use the folder " + fallback + " for the running-instance lock: " + why;
    return {};
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!folder.isEmpty() && QDir().mkpath(folder)) return folder;
    problem = "cannot create the folder " +
              (folder.isEmpty() ? QString("for local application data") : folder) +
              " for the running-instance lock";
    return {};
#endif
}

InstanceLock::InstanceLock(const QString& path, QString problem)
    : path_(path), problem_(std::move(problem))
{
    if (path_.isEmpty()) return;
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0); // a live instance's lock never ages; a dead one's is stale
}

InstanceLock::InstanceLock()
{
    QString problem;
    const QString folder = LockFolder(problem);
    *this = InstanceLock(folder.isEmpty() ? QString() : QDir(folder).filePath(kFileName), problem);
}

InstanceLock::Result InstanceLock::TryAcquire()
{
    if (!lock_) return Result::Unavailable;
    if (lock_->tryLock(100)) return Result::Acquired;
    if (lock_->error() == QLockFile::LockFailedError)
    {
        // A lock that names this very process was left by a copy that crashed and whose
        // process id has been given to this one: nothing else can hold it.
        qint64 pid = 0;
        QString host, application;
        if (lock_->getLockInfo(&pid, &host, &application) &&
            pid == QCoreApplication::applicationPid() && lock_->removeStaleLockFile() &&
            lock_->tryLock(0))
            return Result::Acquired;
        return Result::HeldElsewhere;
    }
    problem_ =
        "cannot create the running-instance lock " + path_ +
        (lock_->error() == QLockFile::PermissionError ? ": permission denied" : ": unknown error");
    return Result::Unavailable;
}

QString AlreadyRunningText(const QString& executablePath)
{
    return QCoreApplication::translate("Window", "%1 already running! ")
        .arg(QFileInfo(executablePath).completeBaseName());
}

void ShowAlreadyRunning(const QString& executablePath)
{
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, AlreadyRunningText(executablePath),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace updater
