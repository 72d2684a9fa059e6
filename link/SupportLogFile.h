// The support log kept in a file of the user's own, so that after a failed flash there is
// something to send to whoever helps, wherever the program was started from. Both programs
// write it beside standard error.
//
// One file with a size cap: when a line would take it past the cap, it is moved to
// updater.log.1 (replacing the older one) and a new one is begun, so the oldest part goes and at
// most two files exist. Each program writes a first line saying which program started, so that
// the sessions in the file are told apart; every line starts with the date and the time.
//
// The file is private to the user: the folder is created 0700 (with any missing parent), the
// file 0600, and a folder of the user's that others may read becomes 0700. A folder that is a
// symbolic link, belongs to another user or that others may write to is refused; the file is opened
// without following a symbolic link and written only when it is a regular file of the user's with
// no other name. Several programs may write at once: each line is one append, and the move is made
// under a lock on the file, which is never waited for long (while another program holds it, the
// line goes on the end and the next line tries again).
//
// A log that cannot be written never stops a flash: its first failure is said once, in one line
// naming the file and the reason, and from then on the sink keeps nothing (On() is false). A file
// that cannot be moved aside (a viewer holds updater.log.1 open on Windows) is written on past
// the cap, and each line past it tries the move again; that is said once too.
#pragma once

#include "link/SupportLog.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace updater
{

class SupportLogFile : public SupportLog
{
public:
    static constexpr std::uint64_t kDefaultCap = 2 * 1024 * 1024;
    static constexpr const char* kFileName = "updater.log";
    static constexpr const char* kOlderFileName = "updater.log.1";

    // The file in DefaultFolder(). `program` names the program in the first line, "session:
    // <program>, process <id>".
    explicit SupportLogFile(std::string_view program);
    // The file in `folder`, made when missing, moved aside at `cap` bytes; a failure is said on
    // `complaints` (the programs: standard error).
    SupportLogFile(std::string folder, std::string_view program, std::uint64_t cap,
                   std::FILE* complaints);
    ~SupportLogFile() override;
    SupportLogFile(const SupportLogFile&) = delete;
    SupportLogFile& operator=(const SupportLogFile&) = delete;

    bool On() const override { return working_; }
    void Line(std::string_view text) override;

    // The log file's path, empty when no folder could be named.
    const std::string& FilePath() const { return path_; }

    // Where the file lives. Linux: $XDG_STATE_HOME/talvora-updater when XDG_STATE_HOME is an
    // absolute path, otherwise ~/.local/state/talvora-updater (HOME, or the user's home folder
    // from the password database when HOME is not set). Windows: talvora-updater in the user's
    // local application data folder (%LOCALAPPDATA%). Empty, with the reason in `why`, when
    // there is none.
    static std::string DefaultFolder(std::string& why);

private:
    // Names the file, opens the folder and writes the first line.
    void Begin(std::string_view program);
    // Makes the folder when missing and checks that it is the user's own; keeps it open.
    bool OpenFolder(std::string& why);
    // Appends one whole line, moving the file aside first when the line would pass the cap.
    bool Append(const std::string& line, std::string& why);
    // Says the failure once and stops keeping lines.
    void Fail(const std::string& why);
    // Says, the first time only, that the file could not be moved aside at the cap.
    void CannotMove(const std::string& why);

    std::string folder_;
    std::string path_;
    std::uint64_t cap_;
    std::FILE* complaints_;
    bool working_ = false;
    bool saidCannotMove_ = false;
#ifdef _WIN32
    void* folderHandle_ = nullptr; // held without delete sharing: the folder stays where it is
#else
    int folderFd_ = -1; // the file is opened and moved relative to it
#endif
};

} // namespace updater
