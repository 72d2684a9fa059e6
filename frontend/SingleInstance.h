// Refusing a second running copy of the updater. A lock file in the temporary directory marks
// a running instance of this user; a lock left behind by a copy that crashed is recognised (its
// process no longer exists) and taken over. The lock is per user, so that on a shared machine
// another user's copy, or a stale lock this user may not remove, never refuses this one.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace updater
{

class InstanceLock
{
public:
    explicit InstanceLock(const QString& path = DefaultPath());
    // True when this process now holds the lock; false when another running copy does.
    bool TryAcquire();
    // This user's lock: talvora-updater-<user>.lock in the temporary directory.
    static QString DefaultPath();
    static QString PathForUser(const QString& user);
    static QString CurrentUserName();

private:
    std::unique_ptr<QLockFile> lock_;
};

// The text of the refusal: the executable's base name and " already running! ".
QString AlreadyRunningText(const QString& executablePath);
// Shows it with the critical icon, application-modal and on top, titled with the application's
// title.
void ShowAlreadyRunning(const QString& executablePath);

} // namespace updater
