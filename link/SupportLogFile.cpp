#include "link/SupportLogFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace updater
{

namespace
{

constexpr const char* kFolderName = "talvora-updater";

// The lock that guards the move is never waited for long: a few tries this far apart, and while
// another program holds it the line goes on the end of the file and the next line tries again.
constexpr int kLockTries = 20;
constexpr std::chrono::milliseconds kLockPause(2);

#ifdef _WIN32
constexpr char kSeparator = '\\';

std::wstring Wide(const std::string& text)
{
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
    return text;
}

// The system's text for an error code, without its closing full stop and line end.
std::string ErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n ? Narrow(std::wstring(buffer, n)) : std::string();
    if (buffer) LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) text = "error " + std::to_string(code);
    return text;
}

// A drive-letter path ("C:\...") or a network one ("\\server\...").
bool Absolute(const std::wstring& path)
{
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
    return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

// The same file: one volume, one file index.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// Closes a handle when it goes out of scope.
struct Handle
{
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Ok() const { return h != INVALID_HANDLE_VALUE; }
};

// The lock on a log file, released when it goes out of scope. One byte far beyond any log's end
// serves as the lock: the lines themselves stay free to read while a program holds it.
class FileLock
{
public:
    explicit FileLock(HANDLE file) : file_(file) { at_.OffsetHigh = 0x7fffffff; }
    ~FileLock()
    {
        if (held_) UnlockFileEx(file_, 0, 1, 0, &at_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting on it for long; false while another program holds it. A
    // file system without locks counts as taken: only the rare race of two programs moving the
    // file at once remains.
    bool Take()
    {
        for (int attempt = 0; attempt < kLockTries; ++attempt)
        {
            if (attempt > 0) std::this_thread::sleep_for(kLockPause);
            if (LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                           &at_))
                return held_ = true;
            if (GetLastError() != ERROR_LOCK_VIOLATION) return true;
        }
        return false;
    }

private:
    HANDLE file_;
    OVERLAPPED at_{};
    bool held_ = false;
};
#else
constexpr char kSeparator = '/';

// Why a folder of this status is not one the log may live in; empty when it may.
std::string FolderFault(const struct stat& st, const std::string& folder)
{
    if (S_ISLNK(st.st_mode)) return "the folder " + folder + " is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (st.st_uid != geteuid()) return "the folder " + folder + " belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return "other users may write to the folder " + folder;
    return {};
}

// Why an opened log file of this status is not written; empty when it may be.
std::string FileFault(const struct stat& st)
{
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_uid != geteuid()) return "it belongs to another user";
    if (st.st_nlink != 1) return "it has another name (a hard link)";
    return {};
}

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor()
    {
        if (fd >= 0) close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Takes the lock on an open log file (released as it is closed) without waiting on it for long;
// false while another program holds it. A file system without locks counts as taken: only the
// rare race of two programs moving the file at once remains.
bool TakeLock(int fd)
{
    for (int attempt = 0; attempt < kLockTries; ++attempt)
    {
        if (attempt > 0) std::this_thread::sleep_for(kLockPause);
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
    }
    return false;
}
#endif

} // namespace

std::string SupportLogFile::DefaultFolder(std::string& why)
{
#ifdef _WIN32
    // %LOCALAPPDATA% as the user's environment gives it, else the known folder itself.
    std::wstring base;
    if (const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0); n > 1)
    {
        std::wstring value(n, L'\0');
        value.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), n));
        if (Absolute(value)) base = value;
    }
    if (base.empty())
    {
        PWSTR known = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known)) && known)
            base = known;
        CoTaskMemFree(known);
    }
    if (base.empty())
    {
        why = "Windows names no local application data folder for this user";
        return {};
    }
    while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
    return Narrow(base) + kSeparator + kFolderName;
#else
    const auto absolute = [](const char* value) { return value && value[0] == '/'; };
    // A folder's path without the '/' at its end ("/" itself becomes "").
    const auto trimmed = [](std::string path)
    {
        while (!path.empty() && path.back() == '/') path.pop_back();
        return path;
    };
    if (const char* state = std::getenv("XDG_STATE_HOME"); absolute(state))
        return trimmed(state) + kSeparator + kFolderName;
    std::string home;
    if (const char* value = std::getenv("HOME"); absolute(value))
        home = value;
    else if (const passwd* user = getpwuid(geteuid()); user && absolute(user->pw_dir))
        home = user->pw_dir;
    if (home.empty())
    {
        why = "neither XDG_STATE_HOME nor HOME names a folder, and the user has no home folder";
        return {};
    }
    return trimmed(home) + "/.local/state/" + kFolderName;
#endif
}

SupportLogFile::SupportLogFile(std::string_view program) : cap_(kDefaultCap), complaints_(stderr)
{
    std::string why;
    folder_ = DefaultFolder(why);
    if (folder_.empty())
        Fail(why);
    else
        Begin(program);
}

SupportLogFile::SupportLogFile(std::string folder, std::string_view program, std::uint64_t cap,
                               std::FILE* complaints)
    : folder_(std::move(folder)), cap_(cap), complaints_(complaints)
{
    Begin(program);
}

void SupportLogFile::Begin(std::string_view program)
{
    path_ = folder_ + kSeparator + kFileName;
    std::string why;
    if (!OpenFolder(why))
    {
        Fail(why);
        return;
    }
    working_ = true;
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    Line("session: " + std::string(program) + ", process " + std::to_string(process));
}

void SupportLogFile::Line(std::string_view text)
{
    if (!working_) return;
    std::string line = StreamSupportLog::DateAndTime(std::chrono::system_clock::now());
    line += ' ';
    line += text;
    line += '\n';
    std::string why;
    if (!Append(line, why)) Fail(why);
}

void SupportLogFile::Fail(const std::string& why)
{
    working_ = false;
    if (!complaints_) return;
    if (path_.empty())
        std::fprintf(complaints_, "Updater: the support log is not written to a file: %s\n",
                     why.c_str());
    else
        std::fprintf(complaints_, "Updater: the support log is not written to %s: %s\n",
                     path_.c_str(), why.c_str());
    std::fflush(complaints_);
}

void SupportLogFile::CannotMove(const std::string& why)
{
    if (saidCannotMove_ || !complaints_) return;
    saidCannotMove_ = true;
    std::fprintf(complaints_,
                 "Updater: the support log %s cannot be moved to %s: %s; it goes on growing "
                 "until it can\n",
                 path_.c_str(), kOlderFileName, why.c_str());
    std::fflush(complaints_);
}

#ifdef _WIN32

SupportLogFile::~SupportLogFile()
{
    if (folderHandle_) CloseHandle(folderHandle_);
}

bool SupportLogFile::OpenFolder(std::string& why)
{
    // The folder and any missing parent. The folder lies in the user's own profile, whose
    // permissions it takes.
    // A parent that cannot be made (a drive, a network share) is left to the folder's own
    // creation to report.
    const std::wstring folder = Wide(folder_);
    for (std::size_t i = 3; i < folder.size(); ++i)
        if (folder[i] == L'\\' || folder[i] == L'/')
            CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    {
        why = "cannot create the folder " + folder_ + ": " + ErrorText(GetLastError());
        return false;
    }
    // Held open without delete sharing, the folder cannot be moved or replaced meanwhile; it is
    // opened as what the name itself is, never through a link (a reparse point).
    HANDLE h = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        why = "cannot open the folder " + folder_ + ": " + ErrorText(GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info))
        why = "cannot read the folder " + folder_ + ": " + ErrorText(GetLastError());
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        why = "the folder " + folder_ + " is a link (a reparse point)";
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        why = folder_ + " is not a folder";
    if (!why.empty())
    {
        CloseHandle(h);
        return false;
    }
    folderHandle_ = h;
    return true;
}

bool SupportLogFile::Append(const std::string& line, std::string& why)
{
    const std::wstring path = Wide(path_);
    const std::wstring older = Wide(folder_ + kSeparator + kOlderFileName);
    // A pass that finds the file moved aside by another program, or moves it itself, opens the
    // new one on the next.
    for (int pass = 0; pass < 3; ++pass)
    {
        // Append-only: every write goes to the end, also with other programs writing.
        Handle file(CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr));
        if (!file.Ok())
        {
            why = ErrorText(GetLastError());
            return false;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.h, &info))
        {
            why = ErrorText(GetLastError());
            return false;
        }
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            why = "it is a link (a reparse point)";
        else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            why = "it is not a regular file";
        else if (info.nNumberOfLinks != 1)
            why = "it has another name (a hard link)";
        if (!why.empty()) return false;

        // Still the file under the name? Another program may have moved it aside meanwhile.
        const auto named = [&]
        {
            Handle now(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            BY_HANDLE_FILE_INFORMATION nowInfo{};
            return now.Ok() && GetFileInformationByHandle(now.h, &nowInfo) &&
                   SameFile(info, nowInfo);
        };
        // Whether the line would take the file past the cap; false, with the reason, when the
        // file's size cannot be read.
        const auto measure = [&](bool& past)
        {
            LARGE_INTEGER size{};
            if (!GetFileSizeEx(file.h, &size))
            {
                why = ErrorText(GetLastError());
                return false;
            }
            past =
                size.QuadPart > 0 && static_cast<std::uint64_t>(size.QuadPart) + line.size() > cap_;
            return true;
        };
        if (!named()) continue;
        bool past = false;
        if (!measure(past)) return false;
        // The move is made under the lock, with the name and the size checked again: two
        // programs never both move the file. Without the lock, or when the move fails, the line
        // goes on the end and the next line tries again.
        FileLock lock(file.h);
        if (past && lock.Take())
        {
            if (!named()) continue;
            if (!measure(past)) return false;
            if (past)
            {
                if (MoveFileExW(path.c_str(), older.c_str(), MOVEFILE_REPLACE_EXISTING)) continue;
                CannotMove(ErrorText(GetLastError()));
            }
        }
        DWORD written = 0;
        if (!WriteFile(file.h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
        {
            why = ErrorText(GetLastError());
            return false;
        }
        if (written != line.size())
        {
            why = "only part of a line was written";
            return false;
        }
        return true;
    }
    why = "it was replaced again and again while a line was written";
    return false;
}

#else

SupportLogFile::~SupportLogFile()
{
    if (folderFd_ >= 0) close(folderFd_);
}

bool SupportLogFile::OpenFolder(std::string& why)
{
    // The folder and any missing parent, each private (mkdir -p with 0700).
    for (std::size_t i = 1; i <= folder_.size(); ++i)
    {
        if (i < folder_.size() && folder_[i] != '/') continue;
        if (folder_[i - 1] == '/') continue; // "//" or a trailing '/'
        const std::string part = folder_.substr(0, i);
        if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
        const int error = errno;
        struct stat st
        {
        };
        if (stat(part.c_str(), &st) != 0) // not there, and not made
        {
            why = "cannot create the folder " + part + ": " + std::strerror(error);
            return false;
        }
    }
    // What the name itself is (lstat), for the reason; then what was opened (fstat), for the
    // decision: nothing can be swapped in between unnoticed.
    struct stat named
    {
    };
    if (lstat(folder_.c_str(), &named) != 0)
    {
        why = "cannot use the folder " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    if (why = FolderFault(named, folder_); !why.empty()) return false;
    const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        why = "cannot open the folder " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    struct stat opened
    {
    };
    if (fstat(fd, &opened) != 0)
        why = "cannot use the folder " + folder_ + ": " + std::strerror(errno);
    else if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        why = "the folder " + folder_ + " was replaced while it was opened";
    else
        why = FolderFault(opened, folder_);
    if (!why.empty())
    {
        close(fd);
        return false;
    }
    // A folder of the user's that others may read or enter becomes the user's alone.
    if ((opened.st_mode & 077) != 0) fchmod(fd, opened.st_mode & 07700);
    folderFd_ = fd;
    return true;
}

bool SupportLogFile::Append(const std::string& line, std::string& why)
{
    // A pass that finds the file moved aside by another program, or moves it itself, opens the
    // new one on the next.
    for (int pass = 0; pass < 3; ++pass)
    {
        // Never through a symbolic link; O_NONBLOCK so that a planted FIFO cannot hold the
        // program up (it is refused below); O_APPEND so that each line lands whole at the end,
        // also with other programs writing.
        Descriptor file(openat(
            folderFd_, kFileName,
            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
        if (file.fd < 0)
        {
            why = errno == ELOOP   ? "it is a symbolic link"
                  : errno == ENXIO ? "it is not a regular file"
                                   : std::strerror(errno);
            return false;
        }
        struct stat opened
        {
        };
        if (fstat(file.fd, &opened) != 0)
        {
            why = std::strerror(errno);
            return false;
        }
        if (why = FileFault(opened); !why.empty()) return false;
        // A file made by hand with wider permissions becomes the user's alone.
        if ((opened.st_mode & 077) != 0) fchmod(file.fd, 0600);

        // Still the file under the name? Another program may have moved it aside meanwhile.
        const auto named = [&]
        {
            struct stat now
            {
            };
            return fstatat(folderFd_, kFileName, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                   now.st_dev == opened.st_dev && now.st_ino == opened.st_ino;
        };
        // Whether the line would take the file past the cap.
        const auto past = [&]
        {
            const auto size = static_cast<std::uint64_t>(opened.st_size);
            return size > 0 && size + line.size() > cap_;
        };
        if (!named()) continue;
        // The move is made under the lock, with the name and the size checked again: two
        // programs never both move the file. Without the lock, or when the move fails, the line
        // goes on the end and the next line tries again.
        if (past() && TakeLock(file.fd))
        {
            if (!named()) continue;
            if (fstat(file.fd, &opened) != 0)
            {
                why = std::strerror(errno);
                return false;
            }
            if (past())
            {
                if (renameat(folderFd_, kFileName, folderFd_, kOlderFileName) == 0) continue;
                CannotMove(std::strerror(errno));
            }
        }
        ssize_t written;
        do written = write(file.fd, line.data(), line.size());
        while (written < 0 && errno == EINTR);
        if (written < 0)
        {
            why = std::strerror(errno);
            return false;
        }
        if (static_cast<std::size_t>(written) != line.size())
        {
            why = "only part of a line was written (is the disk full?)";
            return false;
        }
        return true;
    }
    why = "it was replaced again and again while a line was written";
    return false;
}

#endif

} // namespace updater
