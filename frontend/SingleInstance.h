// Refusing a second running copy of the updater in one user's session. A lock file in a folder
// that only this user can write marks the running copy: the user's runtime folder
// (XDG_RUNTIME_DIR) on Linux, the local application data folder on Windows; without a runtime
// folder, talvora-updater-<uid> in the temporary directory, made 0700 and used only while it is
// this user's own. No other user can plant, hold or break the lock there. A lock left behind by
// a copy that crashed is recognised (its process no longer exists, or is this very process: a
// process id handed on after the crash) and taken over.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace updater
{

class InstanceLock
{
public:
    // The lock at `path`; an empty path stands for a lock that could not be placed, with the
    // reason in `problem`.
    explicit InstanceLock(const QString& path, QString problem = {});
    // This user's lock in this user's private folder (see LockFolder).
    InstanceLock();

    enum class Result
    {
        Acquired,      // this process is the running copy
        HeldElsewhere, // another running copy holds the lock
        Unavailable,   // the lock could not be created: Problem() says where and why
    };
    Result TryAcquire();
    const QString& Problem() const { return problem_; }
    const QString& Path() const { return path_; }

    // The folder for this user's lock, created if needed; empty with the reason in `problem`
    // when no folder only this user can write is available.
    static QString LockFolder(QString& problem);
    static constexpr const char* kFileName = "talvora-updater.lock";

private:
    QString path_, problem_;
    std::unique_ptr<QLockFile> lock_;
};

// The text of the refusal: the executable's base name and " already running! ".
QString AlreadyRunningText(const QString& executablePath);
// Shows it with the critical icon, application-modal and on top, titled with the application's
// title.
void ShowAlreadyRunning(const QString& executablePath);

} // namespace updater
