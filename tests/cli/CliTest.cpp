// updater-cli as a user runs it: the built program as a child process over the stand-in D2XX
// library, with its standard output, standard error, exit status, record file and the
// simulated devices' memory checked. The texts in quotes are the system's own.
#include "ChildProcess.h"
#include "devices/DeviceTypeTable.h"
#include "fixture/TraceReplay.h"
#include "images/BuiltInImages.h"
#include "sim/ExpectedMemory.h"
#include "sim/SimDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace updater
{
namespace
{

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using Result = testing::ChildResult;

// One run of updater-cli over the stand-in library and this bench file. Standard input is
// /dev/null (no terminal) unless a terminal is asked for (for standard error too:
// errorsOnTerminal). Its support log file goes to state/talvora-updater/ beside the bench file.
class Child : public testing::ChildProcess
{
public:
    Child(const fs::path& bench, const std::vector<std::string>& args, bool terminal = false,
          bool errorsOnTerminal = false)
        : ChildProcess(Argv(args),
                       {{"LD_LIBRARY_PATH", UPDATER_STANDIN_DIR},
                        {"UPDATER_STANDIN_BENCH", bench.string()},
                        {"XDG_STATE_HOME", (bench.parent_path() / "state").string()}},
                       terminal, errorsOnTerminal)
    {
    }

private:
    // Under a cross build's emulator the program runs through it, as this test does.
    static std::vector<std::string> Argv(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv;
#ifdef UPDATER_EMULATOR
        argv.push_back(UPDATER_EMULATOR);
#endif
        argv.push_back(UPDATER_CLI);
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
};

// A bench file in a fresh folder, and what the stand-in leaves beside it.
class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/updater-cli-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Bench(const std::string& text)
    {
        std::ofstream(dir_ / "bench") << text;
        return dir_ / "bench";
    }
    Result Run(const std::string& bench, const std::vector<std::string>& args)
    {
        Child child(Bench(bench), args);
        return child.Wait();
    }
    // The memory the stand-in saved for a box's n-th device; empty when it saved none.
    std::vector<std::uint8_t> Memory(const std::string& serial, int n = 1) const
    {
        std::ifstream in(dir_ / (serial + ".device" + std::to_string(n) + ".mem"),
                         std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> CallLog(pid_t pid) const
    {
        std::ifstream in(dir_ / ("calls." + std::to_string(pid) + ".log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // On a terminal, a little into the flash: Ctrl-C, and the question it asks.
    bool PressCtrlCDuringTheFlash(Child& child) const
    {
        if (!child.PumpUntil([&](const Result&) { return CallLog(child.Pid()).size() > 400; }))
            return false;
        kill(child.Pid(), SIGINT);
        return child.PumpUntil(
            [](const Result& r)
            { return r.err.find("Ctrl-C again within 5 s") != std::string::npos; });
    }
    std::vector<std::string> Lines(const std::string& file) const
    {
        std::ifstream in(dir_ / file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path dir_;
};

// What a complete update leaves in a fresh simulated device of this setup (the soak's rule).
std::vector<std::uint8_t> Updated(const sim::DeviceSetup& setup)
{
    const BuiltInImages store;
    return sim::ExpectedMemory(store, setup, sim::SimDevice(setup).memory).value();
}

std::vector<std::uint8_t> Untouched(const sim::DeviceSetup& setup)
{
    return sim::SimDevice(setup).memory;
}

sim::DeviceSetup DeviceOf(std::uint8_t type, std::uint8_t hardware = 10)
{
    sim::DeviceSetup setup;
    setup.typeCode = type;
    setup.hardwareCode = hardware;
    return setup;
}

std::vector<nlohmann::json> JsonLines(const std::string& text)
{
    std::vector<nlohmann::json> events;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

TEST_F(CliTest, FlashesEveryFamilyOnEachKindOfBox)
{
    struct Case
    {
        const char* box;
        int type, hardware;
    };
    for (const Case c : {Case{"programmer", 1, 10}, Case{"serial", 1, 10},
                         Case{"telemetry", 12, 15}, Case{"programmer", 32, 15}})
    {
        SCOPED_TRACE(std::string(c.box) + " type " + std::to_string(c.type));
        const Result r = Run(std::string("box ") + c.box +
                                 " TV0001\ndevice TV0001 type=" + std::to_string(c.type) +
                                 " hardware=" + std::to_string(c.hardware) + "\n",
                             {"flash", "--yes"});
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("Flash Complete!\n"));
        EXPECT_EQ(Memory("TV0001"), Updated(DeviceOf(c.type, c.hardware)));
    }
}

TEST_F(CliTest, FindShowsTheDeviceAndTheBox)
{
    const Result r = Run("box telemetry TV0042\ndevice TV0042 type=1 version=0x21\n", {"find"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("8 channel KB receiver (type code 1)"));
    EXPECT_THAT(r.out, HasSubstr("Installed: v2.1\n"));
    EXPECT_THAT(r.out, HasSubstr("Installs:  v"));
    EXPECT_THAT(r.out, HasSubstr("Talvora Telemetry Station, serial TV0042, driver libftd2xx"));
    EXPECT_EQ(Memory("TV0042"), Untouched(DeviceOf(1)));
}

// Each refusal prints the window's title and text on standard error, exits with its own
// status, and writes nothing into the device.
TEST_F(CliTest, RefusalsPrintTheWindowsMessageAndTheirExitStatus)
{
    struct Case
    {
        const char* device;
        sim::DeviceSetup setup;
        int exit;
        const char* message;
    };
    sim::DeviceSetup rf = DeviceOf(1), offline = DeviceOf(1);
    rf.rfMajor = 31, rf.rfMinor = 1;
    offline.inProgrammingMode = false;
    const Case cases[] = {
        {"", {}, 3, "Hardware Not Present: Serial Link, TPR, or Telemetry Station not found!"},
        {"device TV0001 type=1 mode=0", offline, 4, "Check Device: No device detected!"},
        {"device TV0001 type=1 hardware=13", DeviceOf(1, 13), 5,
         "CPU Error!: This device does not have a flashable CPU!"},
        {"device TV0001 type=1 rf=31.1", rf, 5,
         "RF Firmware Failure!: This device requires v3.x RF firmware upgrade!"},
        {"device TV0001 type=33 hardware=15", DeviceOf(33, 15), 5,
         "Device not supported!: Device not currently supported for upgrading!"},
        {"device TV0001 type=1 fault=refused-write", DeviceOf(1), 7,
         "Communication Failure!: Check TPR/Telemetry Station for proper connection."},
    };
    for (const Case& c : cases)
        for (const std::string command : {"find", "flash"})
        {
            if (c.exit == 7 && command == "find") continue;
            SCOPED_TRACE(command + " with " + c.device);
            const std::string boxes = *c.device ? "box programmer TV0001\n" : "";
            const Result r = Run(boxes + c.device + "\n",
                                 command == "find" ? std::vector<std::string>{command}
                                                   : std::vector<std::string>{command, "--yes"});
            EXPECT_EQ(r.exit, c.exit);
            EXPECT_THAT(r.err, HasSubstr(std::string(c.message) + "\n"));
            EXPECT_THAT(r.out, Not(HasSubstr("Flash Complete!")));
            if (*c.device)
            {
                EXPECT_EQ(Memory("TV0001"), Untouched(c.setup));
            }
        }
}

TEST_F(CliTest, ExpectRefusesAnotherDeviceBeforeAnyWrite)
{
    struct Case
    {
        const char* expect;
        int exit;
    };
    for (const Case c : {Case{"ZV3", 6}, Case{"17", 6}, Case{"8 channel kb receiver", 0},
                         Case{"1", 0}, Case{"0x01", 0}})
    {
        SCOPED_TRACE(c.expect);
        const Result r = Run("box programmer TV0001\ndevice TV0001 type=1\n",
                             {"flash", "--yes", "--expect", c.expect});
        EXPECT_EQ(r.exit, c.exit) << r.err;
        if (c.exit == 6)
        {
            EXPECT_THAT(r.err, HasSubstr("Not the expected device: found 8 channel KB receiver "
                                         "(type code 1), expected " +
                                         std::string(c.expect)));
            EXPECT_EQ(Memory("TV0001"), Untouched(DeviceOf(1)));
        }
        else
            EXPECT_EQ(Memory("TV0001"), Updated(DeviceOf(1)));
    }
}

TEST_F(CliTest, WithoutATerminalFlashNeedsYesAndTouchesNoBox)
{
    Child child(Bench("box programmer TV0001\ndevice TV0001 type=1\n"), {"flash"});
    const Result r = child.Wait();
    EXPECT_EQ(r.exit, 2);
    EXPECT_THAT(r.err, HasSubstr("--yes"));
    EXPECT_TRUE(CallLog(child.Pid()).empty());
}

TEST_F(CliTest, UsageErrorsExitWithTwo)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"burn"},
                                                 {"flash", "--box", "toaster"},
                                                 {"flash", "--yes", "--poll", "1"},
                                                 {"flash", "--yes", "--repeat"}})
    {
        const Result r = Run("box programmer TV0001\n", args);
        EXPECT_EQ(r.exit, 2) << r.err;
    }
    const Result help = Run("", {"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_THAT(help.out, HasSubstr("Exit status:"));
}

TEST_F(CliTest, JsonIsOneEventPerLineAndNothingElse)
{
    const Result r =
        Run("box programmer TV0001\ndevice TV0001 type=1\n", {"flash", "--yes", "--json"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const auto events = JsonLines(r.out);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front()["event"], "box");
    EXPECT_EQ(events.front()["serial"], "TV0001");
    EXPECT_EQ(events[1]["event"], "device");
    EXPECT_EQ(events[1]["type"], 1);
    EXPECT_EQ(events[1]["installed"], "2.1");
    int last = -1, progress = 0;
    for (const auto& e : events)
        if (e["event"] == "progress")
        {
            EXPECT_GT(e["percent"].get<int>(), last);
            last = e["percent"];
            ++progress;
        }
    EXPECT_EQ(last, 100);
    EXPECT_GE(progress, 50);
    EXPECT_EQ(events.back()["event"], "result");
    EXPECT_EQ(events.back()["result"], "complete");
    EXPECT_EQ(events.back()["message"], "Flash Complete!");
    EXPECT_EQ(events.back()["exit"], 0);
}

TEST_F(CliTest, SerialNumberChoosesBetweenTwoBoxesOfOneKind)
{
    const std::string bench = "box programmer TV0001\ndevice TV0001 type=1\n"
                              "box programmer TV0002\ndevice TV0002 type=7\n";
    const Result r = Run(bench, {"flash", "--yes", "--serial", "TV0002"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(Memory("TV0002"), Updated(DeviceOf(7)));
    EXPECT_TRUE(Memory("TV0001").empty()); // never opened

    const Result none = Run(bench, {"flash", "--yes", "--serial", "TV0003"});
    EXPECT_EQ(none.exit, 3);
    EXPECT_THAT(none.err, HasSubstr("Looked only for a box with serial number TV0003"));

    const Result kind = Run("box programmer TV0001\nbox serial TV0009\ndevice TV0009 type=1\n",
                            {"flash", "--yes", "--box", "serial"});
    EXPECT_EQ(kind.exit, 0) << kind.err;
    EXPECT_EQ(Memory("TV0009"), Updated(DeviceOf(1)));
}

// Two copies flash two boxes of one kind at the same time; a third finds both busy and says so.
TEST_F(CliTest, TwoCopiesOnTwoBoxesAndAThirdFindsThemBusy)
{
    const fs::path bench = Bench("pace 300\nbox programmer TV0001\ndevice TV0001 type=1\n"
                                 "box programmer TV0002\ndevice TV0002 type=7\n");
    Child a(bench, {"flash", "--yes", "--serial", "TV0001"});
    Child b(bench, {"flash", "--yes", "--serial", "TV0002"});
    // Both boxes held: each lock is taken.
    const auto held = [&](const char* serial)
    {
        const int fd = open((dir_ / (std::string(serial) + ".lock")).c_str(), O_RDWR);
        const bool taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) close(fd);
        return taken;
    };
    ASSERT_TRUE(a.PumpUntil([&](const Result&) { return held("TV0001") && held("TV0002"); }));
    Child c(bench, {"flash", "--yes"});
    const Result third = c.Wait();
    EXPECT_EQ(third.exit, 3);
    EXPECT_THAT(
        third.err,
        HasSubstr("Talvora Device Programmer: busy, another program has it open; skipped."));
    // The details below "Hardware Not Present" say the boxes are in use, although libftdi1,
    // the last driver tried, does not see the stand-in's boxes on the USB bus.
    EXPECT_THAT(third.err, HasSubstr("Every Talvora Device Programmer found is in use by another "
                                     "program (another copy of Updater, perhaps): let it finish "
                                     "or close it, and start Updater again.\n"));
    EXPECT_THAT(third.err, Not(HasSubstr("No FTDI device is connected")));
    const Result first = a.Wait(), second = b.Wait();
    EXPECT_EQ(first.exit, 0) << first.err;
    EXPECT_EQ(second.exit, 0) << second.err;
    EXPECT_EQ(Memory("TV0001"), Updated(DeviceOf(1)));
    EXPECT_EQ(Memory("TV0002"), Updated(DeviceOf(7)));
}

// The lines of a text that start with a time of day of this form (digits as '9'), without it.
std::vector<std::string> Timed(const std::vector<std::string>& lines, const std::string& form)
{
    std::vector<std::string> texts;
    for (const std::string& line : lines)
    {
        std::string start = line.substr(0, form.size());
        for (char& c : start)
            if (c >= '0' && c <= '9') c = '9';
        if (start == form) texts.push_back(line.substr(form.size()));
    }
    return texts;
}

std::vector<std::string> TextLines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Whether `part` appears in `whole` in its order (with other lines between).
bool InOrder(const std::vector<std::string>& part, const std::vector<std::string>& whole)
{
    auto at = whole.begin();
    for (const std::string& line : part)
    {
        at = std::find(at, whole.end(), line);
        if (at == whole.end()) return false;
        ++at;
    }
    return true;
}

// Every run writes the support log to the user's log file, and with --verbose to standard error
// too. Copies running at once share the file: each line lands whole, with the date and time,
// after the line that says which copy started.
TEST_F(CliTest, TheSupportLogGoesToTheLogFileAlwaysAndToStandardErrorWithVerbose)
{
    const fs::path bench = Bench("box programmer TV0001\ndevice TV0001 type=1 fault=refused-write\n"
                                 "box programmer TV0002\ndevice TV0002 type=7\n"
                                 "box serial TV0003\ndevice TV0003 type=1 mode=0\n");
    Child a(bench, {"flash", "--yes", "--verbose", "--serial", "TV0001"});
    Child b(bench, {"flash", "--yes", "-v", "--serial", "TV0002"});
    Child c(bench, {"find", "--serial", "TV0003"});
    const std::vector<pid_t> pids = {a.Pid(), b.Pid(), c.Pid()};
    const Result first = a.Wait(), second = b.Wait(), third = c.Wait();
    EXPECT_EQ(first.exit, 7) << first.err;
    EXPECT_EQ(second.exit, 0) << second.err;
    EXPECT_EQ(third.exit, 4) << third.err;

    const std::string folder = dir_ / "state" / "talvora-updater";
    const std::vector<std::string> file = Lines("state/talvora-updater/updater.log");
    const std::vector<std::string> texts = Timed(file, "9999-99-99 99:99:99.999 ");
    EXPECT_EQ(texts.size(), file.size()) << "every line whole, with its date and time";
    const std::string session = "session: the command line, Updater v5.8: ";
    // Each copy's first line, then (the copy without --verbose) its lines in the file alone.
    EXPECT_TRUE(InOrder({session + "find --serial TV0003, process " + std::to_string(pids[2]),
                         "message: Check Device: No device detected!"},
                        texts));
    // With --verbose, standard error has the same lines, in the file's order.
    const std::string sessions[] = {
        session + "flash --yes --verbose --serial TV0001, process " + std::to_string(pids[0]),
        session + "flash --yes -v --serial TV0002, process " + std::to_string(pids[1])};
    for (int i = 0; i < 2; ++i)
    {
        const Result& r = i == 0 ? first : second;
        std::vector<std::string> said = Timed(TextLines(r.err), "99:99:99.999 ");
        ASSERT_GE(said.size(), 3u) << r.err;
        EXPECT_TRUE(said[0].starts_with("start: Updater v5.8, driver libftd2xx")) << said[0];
        EXPECT_TRUE(said.back().starts_with(i == 0 ? "flash end: failed, "
                                                   : "flash end: Flash Complete!, "))
            << said.back();
        said.insert(said.begin(), sessions[i]);
        EXPECT_TRUE(InOrder(said, texts)) << r.err;
    }
    EXPECT_TRUE(Timed(TextLines(third.err), "99:99:99.999 ").empty()) << third.err;

    struct stat st
    {
    };
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((folder + "/updater.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A batch without a terminal: it waits for each device, a failed one does not stop it, the
// record gets one line per device, and SIGTERM while waiting ends it with its summary.
TEST_F(CliTest, BatchPollsRecordsEveryDeviceAndGoesOnAfterAFailure)
{
    const fs::path bench = Bench("box programmer TV0001\n"
                                 "absent TV0001 2\ndevice TV0001 type=1\n"
                                 "absent TV0001 1\ndevice TV0001 type=7 fault=refused-write\n"
                                 "absent TV0001 3\ndevice TV0001 type=2 version=0x23\n");
    Child child(bench, {"flash", "--yes", "--repeat", "--poll", "0.05", "--record",
                        (dir_ / "r.csv").string()});
    ASSERT_TRUE(child.PumpUntil([&](const Result&) { return Lines("r.csv").size() == 4; }));
    kill(child.Pid(), SIGTERM);
    const Result r = child.Wait();
    EXPECT_EQ(r.exit, 7) << r.err; // the first device that did not complete
    const auto lines = Lines("r.csv");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "time,box_serial,device_type,device_name,version_before,"
                        "version_installed,result,message,duration_s");
    EXPECT_THAT(lines[1], HasSubstr(",TV0001,1,8 channel KB receiver,2.1,"));
    EXPECT_THAT(lines[1], HasSubstr(",complete,Flash Complete!,"));
    EXPECT_THAT(lines[2], HasSubstr(",TV0001,7,8 channel KA receiver,2.1,,failed,Check "
                                    "TPR/Telemetry Station for proper connection.,"));
    EXPECT_THAT(lines[3], HasSubstr(",TV0001,2,10 channel KB receiver,2.3,"));
    EXPECT_THAT(lines[3], HasSubstr(",complete,Flash Complete!,"));
    EXPECT_THAT(r.out, HasSubstr("Batch: 3 devices, 2 complete, 1 not"));
    EXPECT_EQ(Memory("TV0001", 1), Updated(DeviceOf(1)));
    EXPECT_EQ(Memory("TV0001", 3), Updated(sim::DeviceSetup{true, 2, 0x23, 10, 32, 24}));
}

TEST_F(CliTest, ABatchOfOneDeviceSaysOneDevice)
{
    const fs::path bench = Bench("box programmer TV0001\ndevice TV0001 type=1\n");
    Child child(bench, {"flash", "--yes", "--repeat", "--poll", "0.05", "--record",
                        (dir_ / "r.csv").string()});
    ASSERT_TRUE(child.PumpUntil([&](const Result&) { return Lines("r.csv").size() == 2; }));
    kill(child.Pid(), SIGTERM);
    const Result r = child.Wait();
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\nBatch: 1 device, 1 complete, 0 not\n"));
}

TEST_F(CliTest, RecordInJsonLinesWithASummaryEvent)
{
    const fs::path bench = Bench("box serial TV0005\ndevice TV0005 type=1\nabsent TV0005 1\n"
                                 "device TV0005 type=1 rf=1.0\n");
    Child child(bench, {"flash", "--yes", "--repeat", "--poll", "0.05", "--json", "--record",
                        (dir_ / "r.jsonl").string()});
    ASSERT_TRUE(child.PumpUntil([&](const Result&) { return Lines("r.jsonl").size() == 2; }));
    kill(child.Pid(), SIGINT); // without a terminal, while waiting: the batch ends
    const Result r = child.Wait();
    EXPECT_EQ(r.exit, 5);
    const auto first = nlohmann::json::parse(Lines("r.jsonl")[0]);
    const auto second = nlohmann::json::parse(Lines("r.jsonl")[1]);
    EXPECT_EQ(first["result"], "complete");
    EXPECT_EQ(first["box_serial"], "TV0005");
    EXPECT_EQ(second["result"], "refused");
    EXPECT_EQ(second["message"], "This device requires v3.x RF firmware upgrade!");
    const auto events = JsonLines(r.out);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["event"], "summary");
    EXPECT_EQ(events.back()["complete"], 1);
    EXPECT_EQ(events.back()["failed"], 1);
}

// What comes after the last close in a call log: nothing, when the link was closed cleanly.
bool NothingAfterClose(const std::vector<std::string>& calls)
{
    const auto close = std::find(calls.rbegin(), calls.rend(), "Close");
    return close != calls.rend() && close == calls.rbegin();
}

TEST_F(CliTest, SigtermAbandonsTheFlashCleanly)
{
    const fs::path bench = Bench("pace 1000\nbox programmer TV0001\ndevice TV0001 type=1\n");
    Child child(bench, {"flash", "--yes", "--record", (dir_ / "r.csv").string()});
    ASSERT_TRUE(child.PumpUntil([&](const Result&) { return CallLog(child.Pid()).size() > 400; }));
    kill(child.Pid(), SIGTERM);
    const Result r = child.Wait();
    EXPECT_EQ(r.exit, 8) << r.err;
    EXPECT_THAT(r.err, HasSubstr("Stopping the flash."));
    EXPECT_THAT(r.out, Not(HasSubstr("Flash Complete!")));
    EXPECT_TRUE(NothingAfterClose(CallLog(child.Pid())));
    ASSERT_EQ(Lines("r.csv").size(), 2u);
    EXPECT_THAT(Lines("r.csv")[1], HasSubstr(",interrupted,"));
    EXPECT_NE(Memory("TV0001"), Updated(DeviceOf(1)));
}

// The trace of a flash stopped part-way (SIGTERM closes the box between two exchanges) runs
// again exactly: the same calls with the same bytes, the close where it came, the same message.
TEST_F(CliTest, TheTraceOfAFlashStoppedPartWayReplaysExactly)
{
    const fs::path bench = Bench("pace 1000\nbox programmer TV0001\ndevice TV0001 type=1\n");
    const fs::path file = dir_ / "flash.jsonl";
    Child child(bench, {"flash", "--yes", "--box", "programmer", "--trace", file.string()});
    ASSERT_TRUE(child.PumpUntil([&](const Result&) { return CallLog(child.Pid()).size() > 400; }));
    kill(child.Pid(), SIGTERM);
    const Result r = child.Wait();
    EXPECT_EQ(r.exit, 8) << r.err;

    std::ifstream in(file, std::ios::binary);
    trace::Trace t;
    std::string error;
    ASSERT_TRUE(trace::ReadTrace(in, t, error)) << error;
    EXPECT_EQ(t.header.program, "talvora-updater-cli");
    EXPECT_EQ(t.header.box, "Talvora Device Programmer");
    EXPECT_EQ(t.header.choice, BoxKind::DeviceProgrammer);
    const auto close = std::find_if(t.records.begin(), t.records.end(),
                                    [](const trace::Record& rec)
                                    { return rec.kind == trace::Record::Kind::Close; });
    ASSERT_NE(close, t.records.end());
    EXPECT_GT(close->line, 400u); // in the middle of the flash

    const BuiltInImages store;
    const workbench::ReplayResult replay = workbench::ReplayTrace(t, store);
    EXPECT_TRUE(replay.Exact()) << replay.departure->traceHas << " / "
                                << replay.departure->programDid;
    ASSERT_EQ(replay.messages.size(), 1u);
    EXPECT_NE(replay.status, "Flash Complete!");
}

TEST_F(CliTest, OnATerminalCtrlCAsksAndASecondOneStops)
{
    const fs::path bench = Bench("pace 1000\nbox programmer TV0001\ndevice TV0001 type=1\n");
    Child child(bench, {"flash", "--yes"}, true);
    ASSERT_TRUE(PressCtrlCDuringTheFlash(child));
    kill(child.Pid(), SIGINT);
    const Result r = child.Wait();
    EXPECT_EQ(r.exit, 8) << r.err;
    EXPECT_TRUE(NothingAfterClose(CallLog(child.Pid())));
}

TEST_F(CliTest, OnATerminalCtrlCThenNoLetsTheFlashGoOn)
{
    const fs::path bench = Bench("pace 1000\nbox programmer TV0001\ndevice TV0001 type=1\n");
    Child child(bench, {"flash", "--yes"}, true);
    ASSERT_TRUE(PressCtrlCDuringTheFlash(child));
    child.Type("n\n");
    const Result r = child.Wait();
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("The flash goes on."));
    EXPECT_EQ(Memory("TV0001"), Updated(DeviceOf(1)));
}

TEST_F(CliTest, OnATerminalFlashAsksFirst)
{
    const fs::path bench = Bench("box programmer TV0001\ndevice TV0001 type=1\n");
    {
        Child child(bench, {"flash"}, true);
        ASSERT_TRUE(child.PumpUntil([](const Result& r)
                                    { return r.err.find("[y/N]") != std::string::npos; }));
        child.Type("n\n");
        EXPECT_EQ(child.Wait().exit, 9);
        EXPECT_EQ(Memory("TV0001"), Untouched(DeviceOf(1)));
    }
}

// Ctrl-C at the question ends the program as its other endings do: the box gets its closing
// calls, and the user is told that nothing was written.
TEST_F(CliTest, OnATerminalCtrlCAtTheQuestionClosesTheBoxAndWritesNothing)
{
    const fs::path bench = Bench("box programmer TV0001\ndevice TV0001 type=1\n");
    Child child(bench, {"flash"}, true);
    ASSERT_TRUE(child.PumpUntilError("[y/N]"));
    const std::size_t asked = CallLog(child.Pid()).size();
    kill(child.Pid(), SIGINT);
    const Result r = child.Wait();
    EXPECT_EQ(r.exit, 8) << r.err;
    EXPECT_THAT(r.err, HasSubstr("Interrupted. Nothing was written."));
    const auto calls = CallLog(child.Pid());
    EXPECT_TRUE(NothingAfterClose(calls));
    // After the question: the bit mode reset and the close, no exchange.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(asked), calls.end()),
              (std::vector<std::string>{"SetBitMode", "Close"}));
    EXPECT_EQ(Memory("TV0001"), Untouched(DeviceOf(1)));
}

// On a terminal the progress line says what the flash does, with the first and last byte: the
// device's own bytes read before the first write, then the range written and verified.
TEST_F(CliTest, OnATerminalTheProgressLineSaysWhatTheFlashDoes)
{
    const fs::path bench = Bench("box programmer TV0001\ndevice TV0001 type=12\n");
    Child child(bench, {"flash", "--yes"}, false, true);
    const Result r = child.Wait();
    ASSERT_EQ(r.exit, 0) << r.err;
    const auto reading = r.err.find("reading 0-3071");
    const auto writing = r.err.find("writing 3072-8191");
    const auto verifying = r.err.find("verifying 3072-8191");
    ASSERT_NE(reading, std::string::npos) << r.err;
    ASSERT_NE(writing, std::string::npos) << r.err;
    ASSERT_NE(verifying, std::string::npos) << r.err;
    EXPECT_LT(reading, writing);
    EXPECT_LT(writing, verifying);
    // Nothing before the first write is called a verification.
    EXPECT_EQ(r.err.substr(0, writing).find("verifying"), std::string::npos) << r.err;
}

TEST_F(CliTest, TheHelpNamesTheThreeBoxesAndAnotherWordIsRefusedNamingThem)
{
    const Result help = Run("", {"flash", "--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_THAT(help.out, HasSubstr("\n  --box programmer|telemetry|serial\n"));
    EXPECT_THAT(help.out, HasSubstr("\n  --poll SECONDS  "));
    EXPECT_THAT(help.out, Not(HasSubstr("Needs:")));
    EXPECT_THAT(help.out, Not(HasSubstr("UINT")));

    const Result bogus = Run("box programmer TV0001\n", {"flash", "--yes", "--box", "bogus"});
    EXPECT_EQ(bogus.exit, 2);
    EXPECT_THAT(bogus.err, HasSubstr("--box: \"bogus\" is not a kind of box: programmer, "
                                     "telemetry or serial\n"));
    // Any case of the three words is taken.
    const Result telemetry =
        Run("box programmer TV0001\nbox telemetry TV0002\ndevice TV0002 type=1\n",
            {"find", "--box", "TeLeMeTrY"});
    EXPECT_EQ(telemetry.exit, 0) << telemetry.err;
    EXPECT_THAT(telemetry.out, HasSubstr("Talvora Telemetry Station, serial TV0002"));
}

TEST_F(CliTest, ListShowsEveryFtdiDeviceAndWhetherItOpens)
{
    const Result r =
        Run("box programmer TV0001\nbox serial TV0002\nother FT0042 USB serial cable\n", {"list"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"Talvora Device Programmer\""));
    EXPECT_THAT(r.out, HasSubstr("serial TV0001, chip FT232R: Talvora Device Programmer (--box "
                                 "programmer): opens."));
    EXPECT_THAT(
        r.out, HasSubstr("serial TV0002, chip FT232R: Talvora Serial Link (--box serial): opens."));
    EXPECT_THAT(r.out, HasSubstr("\"USB serial cable\""));
    EXPECT_THAT(r.out, HasSubstr("not a Talvora interface box."));

    const Result none = Run("other FT0042 USB serial cable\n", {"list", "--json"});
    EXPECT_EQ(none.exit, 3);
    const auto events = JsonLines(none.out);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["product"], "USB serial cable");
    EXPECT_EQ(events[0]["box"], nullptr);
    EXPECT_EQ(events[1]["exit"], 3);
}

} // namespace
} // namespace updater
