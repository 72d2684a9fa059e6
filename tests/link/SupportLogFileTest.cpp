// The support log file: where it lives, the first line of each session and the date and time of
// every line, the cap and the older file, and that whatever is planted in its place is never
// followed or written; a log that cannot be written is said once and a flash goes on without it.
#include "link/SupportLogFile.h"
#include "fixture/SimulatedUpdater.h"
#include "sim/ExpectedMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

#ifdef _WIN32
#include <windows.h>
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

namespace fs = std::filesystem;
using ::testing::ElementsAre;

#ifdef _WIN32
constexpr char kSep = '\\';
constexpr const char* kFolderVariable = "LOCALAPPDATA";
#else
constexpr char kSep = '/';
constexpr const char* kFolderVariable = "XDG_STATE_HOME";
#endif

// A fresh folder of the test's own, removed with everything in it afterwards.
class TempFolder
{
public:
    TempFolder()
    {
#ifdef _WIN32
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        static int made = 0;
        do
            path_ = std::string(temp) + "updater-log-test-" +
                    std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
        while (!CreateDirectoryA(path_.c_str(), nullptr));
#else
        std::string name = (fs::temp_directory_path() / "updater-log-test-XXXXXX").string();
        if (mkdtemp(name.data())) path_ = name;
#endif
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const
    {
        return path_;
    }
    std::string operator/(const std::string& name) const
    {
        return path_ + kSep + name;
    }

private:
    std::string path_;
};

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value)
    {
#ifdef _WIN32
        _putenv_s(name_, value ? value->c_str() : "");
        SetEnvironmentVariableA(name_, value ? value->c_str() : nullptr);
#else
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
#endif
    }
    const char* name_;
    std::optional<std::string> old_;
};

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// What was said on a complaint stream.
std::string Said(std::FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream))
        text.append(buffer, n);
    return text;
}

// The text with every digit replaced by '9': a time compared by its form.
std::string Shape(std::string text)
{
    for (char& c : text)
        if (c >= '0' && c <= '9') c = '9';
    return text;
}

unsigned long ProcessId()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

TEST(SupportLogFile, EveryLineCarriesTheDateAndTime)
{
    std::tm moment{};
    moment.tm_year = 126, moment.tm_mon = 11, moment.tm_mday = 14;
    moment.tm_hour = 9, moment.tm_min = 5, moment.tm_sec = 3, moment.tm_isdst = -1;
    const auto t =
        std::chrono::system_clock::from_time_t(std::mktime(&moment)) + std::chrono::milliseconds(7);
    EXPECT_EQ(StreamSupportLog::DateAndTime(t), "2026-12-14 09:05:03.007");
}

TEST(SupportLogFile, LinesLandInTheUsersFolderAfterTheSessionLine)
{
    TempFolder state;
    ScopedEnv folder(kFolderVariable, state.Path());
    {
        SupportLogFile log("the window, Updater v5.8");
        EXPECT_EQ(log.FilePath(), state.Path() + kSep + "talvora-updater" + kSep + "updater.log");
        EXPECT_TRUE(log.On());
        LogLine(log, "attempt failed: WM 0x%04X not acknowledged, %d of 50 attempts left", 3200,
                49);
    }
    SupportLogFile again("the command line, Updater v5.8: flash --yes");
    LogLine(again, "flash end: %s", "Flash Complete!");

    const auto lines = Lines(again.FilePath());
    ASSERT_EQ(lines.size(), 4u);
    const std::string session =
        " session: the window, Updater v5.8, process " + std::to_string(ProcessId());
    EXPECT_EQ(lines[0].substr(23), session);
    EXPECT_EQ(lines[1].substr(23), " attempt failed: WM 0x0C80 not acknowledged, 49 of 50 "
                                   "attempts left");
    EXPECT_EQ(lines[2].substr(23), " session: the command line, Updater v5.8: flash --yes, "
                                   "process " +
                                       std::to_string(ProcessId()));
    EXPECT_EQ(lines[3].substr(23), " flash end: Flash Complete!");
    for (const auto& line : lines)
        EXPECT_EQ(Shape(line.substr(0, 24)), "9999-99-99 99:99:99.999 ") << line;
}

// A line is 64 bytes: the 23 of the date and time, a space, 39 of text and the line end.
std::string Text64(int n)
{
    std::string text = "line " + std::string(n < 10 ? "0" : "") + std::to_string(n) + ": ";
    return text + std::string(39 - text.size(), '.');
}

// Cap 130: a file holds two such lines (128 bytes), and the session line (under 66 bytes) with
// line 1. Each third line moves the file aside: line 2 begins a new file, line 4, ..., line 20.
TEST(SupportLogFile, AtTheCapTheFileMovesAsideAndOnlyTheNewestLinesStay)
{
    TempFolder state;
    const std::string folder = state / "talvora-updater";
    std::FILE* complaints = std::tmpfile();
    ASSERT_NE(complaints, nullptr);
#ifndef _WIN32
    // A symbolic link planted as the older file is replaced, not followed.
    TempFolder elsewhere;
    const std::string victim = elsewhere / "victim";
    Write(victim, "untouched\n");
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_symlink(victim, folder + "/updater.log.1");
#endif
    {
        SupportLogFile log(folder, "rotation", 130, complaints);
        for (int n = 1; n <= 21; ++n)
        {
            ASSERT_EQ(Text64(n).size(), 39u);
            log.Line(Text64(n));
        }
        EXPECT_TRUE(log.On());
    }
    EXPECT_EQ(Said(complaints), "");
    std::fclose(complaints);
    EXPECT_EQ(Names(folder), (std::set<std::string>{"updater.log", "updater.log.1"}));
    const auto text = [](const std::vector<std::string>& lines)
    {
        std::vector<std::string> texts;
        for (const auto& line : lines) texts.push_back(line.substr(24));
        return texts;
    };
    EXPECT_THAT(text(Lines(folder + kSep + "updater.log")), ElementsAre(Text64(20), Text64(21)));
    EXPECT_THAT(text(Lines(folder + kSep + "updater.log.1")), ElementsAre(Text64(18), Text64(19)));
    EXPECT_EQ(fs::file_size(folder + kSep + "updater.log"), 128u);
#ifndef _WIN32
    EXPECT_EQ(Contents(victim), "untouched\n");
    EXPECT_FALSE(fs::is_symlink(folder + "/updater.log.1"));
#endif
}

// The lock on a log file, taken as another program would take it to move the file, held for one
// scope.
class HeldLock
{
public:
    explicit HeldLock(const std::string& path)
    {
#ifdef _WIN32
        file_ = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED at{};
        at.OffsetHigh = 0x7fffffff;
        held_ =
            file_ != INVALID_HANDLE_VALUE &&
            LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
#else
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
#endif
    }
    ~HeldLock()
    {
#ifdef _WIN32
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
#else
        if (fd_ >= 0) close(fd_);
#endif
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool Held() const
    {
        return held_;
    }

private:
#ifdef _WIN32
    HANDLE file_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

// While another program holds the lock, a line that reaches the cap is not held up: it goes on
// the end of the file, past the cap, and nothing is said. The first line after the lock is let go
// moves the file aside. Cap 130: the session line and line 1 fill the file.
TEST(SupportLogFile, WhileAnotherProgramHoldsTheLockLinesGoOnPastTheCap)
{
    TempFolder state;
    const std::string folder = state / "talvora-updater";
    const std::string path = folder + kSep + "updater.log";
    std::FILE* complaints = std::tmpfile();
    ASSERT_NE(complaints, nullptr);
    {
        SupportLogFile log(folder, "held", 130, complaints);
        log.Line(Text64(1));
        {
            HeldLock held(path);
            ASSERT_TRUE(held.Held());
            log.Line(Text64(2));
            log.Line(Text64(3));
            EXPECT_TRUE(log.On());
            EXPECT_EQ(Names(folder), std::set<std::string>{"updater.log"});
        }
        log.Line(Text64(4));
        EXPECT_TRUE(log.On());
    }
    EXPECT_EQ(Said(complaints), "");
    std::fclose(complaints);
    const auto older = Lines(folder + kSep + "updater.log.1");
    ASSERT_EQ(older.size(), 4u);
    EXPECT_EQ(older[0].substr(24, 15), "session: held, ");
    EXPECT_EQ(older[1].substr(24), Text64(1));
    EXPECT_EQ(older[2].substr(24), Text64(2));
    EXPECT_EQ(older[3].substr(24), Text64(3));
    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(24), Text64(4));
}

// When the file cannot be moved aside (here a folder stands at updater.log.1; on Windows a viewer
// holding that file open does the same), lines go on past the cap and that is said once; the
// first line past the cap once nothing is in the way moves the file. Cap 130 as above.
TEST(SupportLogFile, AFileThatCannotBeMovedAsideGrowsOnUntilItCan)
{
    TempFolder state;
    const std::string folder = state / "talvora-updater";
    const std::string path = folder + kSep + "updater.log";
    const std::string older = folder + kSep + "updater.log.1";
    std::FILE* complaints = std::tmpfile();
    ASSERT_NE(complaints, nullptr);
    {
        SupportLogFile log(folder, "stuck", 130, complaints);
        ASSERT_TRUE(fs::create_directory(older));
        Write(older + kSep + "inside", "kept\n");
        for (int n = 1; n <= 4; ++n) log.Line(Text64(n));
        EXPECT_TRUE(log.On());
        EXPECT_EQ(Lines(path).size(), 5u);
        fs::remove_all(older);
        log.Line(Text64(5));
        EXPECT_TRUE(log.On());
    }
    const std::string said = Said(complaints);
    std::fclose(complaints);
    const std::string start =
        "Updater: the support log " + path + " cannot be moved to " + "updater.log.1: ";
    EXPECT_TRUE(said.starts_with(start)) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
#ifndef _WIN32
    EXPECT_EQ(said, start + "Is a directory; it goes on growing until it can\n");
#endif
    const auto moved = Lines(older);
    ASSERT_EQ(moved.size(), 5u);
    EXPECT_EQ(moved[0].substr(24, 16), "session: stuck, ");
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(moved[n].substr(24), Text64(n));
    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(24), Text64(5));
}

// A place where no folder can be made: the failure is said once, in one line naming the file and
// the reason; the sink then keeps nothing, and a flash through it goes on as if it were not there.
TEST(SupportLogFile, AnUnwritablePlaceIsSaidOnceAndAFlashGoesOnWithoutIt)
{
    TempFolder temp;
    Write(temp / "a-file", "not a folder\n");
    const std::string folder = temp / "a-file" + kSep + "talvora-updater";
    std::FILE* complaints = std::tmpfile();
    ASSERT_NE(complaints, nullptr);
    SupportLogFile file(folder, "the window, Updater v5.8", SupportLogFile::kDefaultCap,
                        complaints);
    EXPECT_FALSE(file.On());

    struct : SupportLog
    {
        std::vector<std::string> lines;
        void Line(std::string_view text) override { lines.emplace_back(text); }
    } shown;
    TeeSupportLog log(shown, file);
    workbench::SimulatedUpdater bench(BoxKind::DeviceProgrammer, sim::DeviceOfType(12, 0x21));
    bench.link.SetLog(log);
    ASSERT_TRUE(bench.Start());
    EXPECT_TRUE(bench.FindAndFlash());
    EXPECT_EQ(bench.ui.statusText, "Flash Complete!");
    ASSERT_FALSE(shown.lines.empty());
    EXPECT_TRUE(shown.lines.back().starts_with("flash end: Flash Complete!, "))
        << shown.lines.back();

    const std::string said = Said(complaints);
    std::fclose(complaints);
    const std::string start = "Updater: the support log is not written to " + folder + kSep +
                              "updater.log: cannot create the folder " + folder + ": ";
    EXPECT_TRUE(said.starts_with(start)) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
#ifndef _WIN32
    EXPECT_EQ(said, start + "Not a directory\n");
#endif
}

#ifdef _WIN32

// A second name of another file, made at the log file's name, is never written.
TEST(SupportLogFile, AHardLinkAtTheFilesNameIsNeverWritten)
{
    TempFolder state, elsewhere;
    const std::string folder = state / "talvora-updater";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string victim = elsewhere / "victim";
    Write(victim, "untouched\n");
    ASSERT_TRUE(CreateHardLinkA((folder + "\\updater.log").c_str(), victim.c_str(), nullptr));
    std::FILE* complaints = std::tmpfile();
    ASSERT_NE(complaints, nullptr);
    {
        SupportLogFile log(folder, "planted", SupportLogFile::kDefaultCap, complaints);
        log.Line("attempt failed");
        EXPECT_FALSE(log.On());
    }
    EXPECT_EQ(Said(complaints), "Updater: the support log is not written to " + folder +
                                    "\\updater.log: it has another name (a hard link)\n");
    std::fclose(complaints);
    EXPECT_EQ(Contents(victim), "untouched\n");
}

#else

TEST(SupportLogFile, TheFolderIsXdgStateHomeWhenAbsoluteElseTheHomesLocalState)
{
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    const std::string account = user->pw_dir;
    const struct
    {
        std::optional<std::string> state, home;
        std::string folder;
    } cases[] = {
        {"/srv/state", "/home/pilot", "/srv/state/talvora-updater"},
        {"/srv/state/", "/home/pilot", "/srv/state/talvora-updater"},
        {"relative/state", "/home/pilot", "/home/pilot/.local/state/talvora-updater"},
        {"", "/home/pilot/", "/home/pilot/.local/state/talvora-updater"},
        {std::nullopt, "/home/pilot", "/home/pilot/.local/state/talvora-updater"},
        {std::nullopt, std::nullopt, account + "/.local/state/talvora-updater"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state.value_or("(unset)") + ", HOME " + c.home.value_or("(unset)"));
        ScopedEnv state("XDG_STATE_HOME", c.state);
        ScopedEnv home("HOME", c.home);
        std::string why;
        EXPECT_EQ(SupportLogFile::DefaultFolder(why), c.folder);
        EXPECT_EQ(why, "");
    }
}

mode_t Mode(const std::string& path)
{
    struct stat st
    {
    };
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Sets the process's umask for one scope.
struct ScopedUmask
{
    explicit ScopedUmask(mode_t mask) : old(umask(mask)) {}
    ~ScopedUmask() { umask(old); }
    mode_t old;
};

// The folder and the parents it makes are 0700 and the file 0600, whatever the umask lets
// through; a file made by hand with wider permissions becomes the user's alone.
TEST(SupportLogFile, TheFolderItsNewParentsAndTheFileAreTheUsersAlone)
{
    TempFolder temp;
    ScopedUmask open(0);
    ScopedEnv state("XDG_STATE_HOME", temp / "made/state");
    SupportLogFile log("permissions");
    ASSERT_TRUE(log.On());
    EXPECT_EQ(Mode(temp / "made"), 0700u);
    EXPECT_EQ(Mode(temp / "made/state"), 0700u);
    EXPECT_EQ(Mode(temp / "made/state/talvora-updater"), 0700u);
    EXPECT_EQ(Mode(temp / "made/state/talvora-updater/updater.log"), 0600u);

    fs::remove(log.FilePath());
    Write(log.FilePath(), "");
    ASSERT_EQ(chmod(log.FilePath().c_str(), 0644), 0);
    log.Line("after");
    EXPECT_EQ(Mode(log.FilePath()), 0600u);
    EXPECT_EQ(Lines(log.FilePath()).size(), 1u);
}

// An existing folder of the user's that others may read or enter becomes the user's alone, and
// the log is written in it.
TEST(SupportLogFile, AnExistingFolderOthersMayReadBecomesTheUsersAlone)
{
    for (const mode_t mode : {0755, 0750, 0705, 0711, 0700})
    {
        SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
        TempFolder state;
        const std::string folder = state / "talvora-updater";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(folder.c_str(), mode), 0);
        ASSERT_EQ(Mode(folder), mode);
        std::FILE* complaints = std::tmpfile();
        ASSERT_NE(complaints, nullptr);
        {
            SupportLogFile log(folder, "readable", SupportLogFile::kDefaultCap, complaints);
            log.Line("attempt failed");
            EXPECT_TRUE(log.On());
        }
        EXPECT_EQ(Said(complaints), "");
        std::fclose(complaints);
        EXPECT_EQ(Mode(folder), 0700u);
        const auto lines = Lines(folder + "/updater.log");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].substr(24), "attempt failed");
    }
}

struct Planted
{
    const char* what;
    // Plants at `at` what the sink must not write; `victim` is a file in another folder.
    std::function<void(const std::string& at, const std::string& victim)> plant;
    const char* why;
};

// Plants one thing at the log file's name and checks that it is refused: said once, with the
// reason; the file planted elsewhere is untouched.
void ExpectPlantedFileRefused(const Planted& c)
{
    SCOPED_TRACE(c.what);
    TempFolder state, elsewhere;
    const std::string folder = state / "talvora-updater";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    const std::string victim = elsewhere / "victim";
    Write(victim, "untouched\n");
    c.plant(folder + "/updater.log", victim);
    std::FILE* complaints = std::tmpfile();
    ASSERT_NE(complaints, nullptr);
    {
        SupportLogFile log(folder, "planted", SupportLogFile::kDefaultCap, complaints);
        for (int i = 0; i < 3; ++i) log.Line("attempt failed");
        EXPECT_FALSE(log.On());
    }
    EXPECT_EQ(Said(complaints), "Updater: the support log is not written to " + folder +
                                    "/updater.log: " + c.why + "\n");
    std::fclose(complaints);
    EXPECT_EQ(Contents(victim), "untouched\n");
    EXPECT_FALSE(fs::exists(victim + ".new"));
}

// Whatever stands at the log file's name is opened without following it and written only when
// it is a regular file of the user's with no other name.
TEST(SupportLogFile, APlantedFileIsNeverFollowedNorWritten)
{
    const Planted cases[] = {
        {"a symbolic link to a file elsewhere",
         [](const std::string& at, const std::string& victim) { fs::create_symlink(victim, at); },
         "it is a symbolic link"},
        {"a symbolic link to a missing file",
         [](const std::string& at, const std::string& victim)
         { fs::create_symlink(victim + ".new", at); },
         "it is a symbolic link"},
        {"a hard link to a file elsewhere",
         [](const std::string& at, const std::string& victim) { fs::create_hard_link(victim, at); },
         "it has another name (a hard link)"},
        {"a FIFO", [](const std::string& at, const std::string&) { mkfifo(at.c_str(), 0600); },
         "it is not a regular file"},
        {"a folder", [](const std::string& at, const std::string&) { fs::create_directory(at); },
         "Is a directory"},
    };
    for (const auto& c : cases) ExpectPlantedFileRefused(c);
}

TEST(SupportLogFile, AnotherUsersFileAtTheFilesNameIsNeverWritten)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    ExpectPlantedFileRefused({"another user's file",
                              [](const std::string& at, const std::string&)
                              {
                                  Write(at, "");
                                  EXPECT_EQ(chown(at.c_str(), 65534, 65534), 0);
                              },
                              "it belongs to another user"});
}

// Plants one thing at the log's folder and checks that it is refused: said once, with the
// reason, and no log file is made there or behind a link.
void ExpectFolderRefused(const Planted& c)
{
    SCOPED_TRACE(c.what);
    TempFolder state, elsewhere;
    const std::string folder = state / "talvora-updater";
    const std::string victim = elsewhere / "folder";
    c.plant(folder, victim);
    std::FILE* complaints = std::tmpfile();
    ASSERT_NE(complaints, nullptr);
    {
        SupportLogFile log(folder, "planted", SupportLogFile::kDefaultCap, complaints);
        log.Line("attempt failed");
        EXPECT_FALSE(log.On());
    }
    std::string why = c.why;
    why.replace(why.find('%'), 1, folder);
    EXPECT_EQ(Said(complaints), "Updater: the support log is not written to " + folder +
                                    "/updater.log: " + why + "\n");
    std::fclose(complaints);
    EXPECT_FALSE(fs::exists(folder + "/updater.log"));
    EXPECT_FALSE(fs::exists(victim + "/updater.log"));
}

// The log's own folder must be a real folder of the user's that no one else may write to.
TEST(SupportLogFile, AFolderThatIsALinkOrThatOthersMayWriteToIsRefused)
{
    const Planted cases[] = {
        {"writable by the group",
         [](const std::string& at, const std::string&)
         {
             fs::create_directory(at);
             fs::permissions(at, fs::perms(0770), fs::perm_options::replace);
         },
         "other users may write to the folder %"},
        {"writable by everyone",
         [](const std::string& at, const std::string&)
         {
             fs::create_directory(at);
             fs::permissions(at, fs::perms(0703), fs::perm_options::replace);
         },
         "other users may write to the folder %"},
        {"a symbolic link to a private folder elsewhere",
         [](const std::string& at, const std::string& victim)
         {
             fs::create_directory(victim);
             fs::permissions(victim, fs::perms::owner_all, fs::perm_options::replace);
             fs::create_symlink(victim, at);
         },
         "the folder % is a symbolic link"},
        {"a file", [](const std::string& at, const std::string&) { Write(at, ""); },
         "% is not a folder"},
    };
    for (const auto& c : cases) ExpectFolderRefused(c);
}

TEST(SupportLogFile, AnotherUsersFolderIsRefused)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    ExpectFolderRefused({"another user's folder",
                         [](const std::string& at, const std::string&)
                         {
                             fs::create_directory(at);
                             fs::permissions(at, fs::perms::owner_all, fs::perm_options::replace);
                             EXPECT_EQ(chown(at.c_str(), 65534, 65534), 0);
                         },
                         "the folder % belongs to another user"});
}

#endif

} // namespace
} // namespace updater
