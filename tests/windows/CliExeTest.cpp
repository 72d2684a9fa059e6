// updater-cli.exe as a Windows user runs it from a console: a copy of the program in a folder
// of its own with the stand-in ftd2xx.dll beside it (a simulated box and device behind FTDI's
// thirteen functions), started as a process with its standard input from NUL and its standard
// output and error in files; the exit code and the device's memory, which the stand-in writes
// beside itself, are checked.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace updater
{
namespace
{

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct Result
{
    DWORD exit = 0xFFFFFFFF;
    std::string out, err;
};

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class CliExe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        folder_ =
            fs::path(temp) / ("updater-cli-exe-" + std::to_string(::GetCurrentProcessId()) + "-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(UPDATER_CLI_EXE, folder_ / "updater-cli.exe");
        fs::copy_file(UPDATER_STANDIN_FTD2XX, folder_ / "ftd2xx.dll");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Runs updater-cli.exe with this command line, the stand-in's box and device type set.
    Result Run(const std::string& arguments, const char* box = "programmer", int type = 1)
    {
        ::SetEnvironmentVariableA("UPDATER_STANDIN_BOX", box);
        ::SetEnvironmentVariableA("UPDATER_STANDIN_TYPE", std::to_string(type).c_str());
        // The support log file goes to <folder>\talvora-updater\updater.log.
        ::SetEnvironmentVariableA("LOCALAPPDATA", folder_.string().c_str());
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        // Files of their own for each run: the last run's may still be held open a moment.
        const std::string run = std::to_string(++runs_);
        const fs::path outFile = folder_ / ("out" + run + ".txt");
        const fs::path errFile = folder_ / ("err" + run + ".txt");
        HANDLE in = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
        HANDLE out = ::CreateFileA(outFile.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                   &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE err = ::CreateFileA(errFile.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                   &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        const std::string program = (folder_ / "updater-cli.exe").string();
        std::string commandLine = "\"" + program + "\" " + arguments;
        Result result;
        // No console of its own: a program run with its output redirected, as from a script.
        if (::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW, nullptr, folder_.string().c_str(), &startup,
                             &process))
        {
            ::WaitForSingleObject(process.hProcess, 120'000);
            ::GetExitCodeProcess(process.hProcess, &result.exit);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
        for (HANDLE h : {in, out, err}) ::CloseHandle(h);
        result.out = Contents(outFile);
        result.err = Contents(errFile);
        return result;
    }
    std::string Stored(const char* name) const { return Contents(folder_ / name); }

    fs::path folder_;
    int runs_ = 0;
};

TEST_F(CliExe, FindShowsTheDeviceAndWritesNothing)
{
    const Result r = Run("find");
    EXPECT_EQ(r.exit, 0u) << r.err;
    EXPECT_THAT(r.out, HasSubstr("8 channel KB receiver (type code 1)"));
    EXPECT_THAT(r.out, HasSubstr("Installed: v1.7")); // the bench device's 0x17
    EXPECT_THAT(r.out, HasSubstr("Talvora Device Programmer"));
    ASSERT_FALSE(Stored("standin-before.bin").empty());
    EXPECT_EQ(Stored("standin-memory.bin"), Stored("standin-before.bin"));
    // Without --verbose the support log goes to the log file alone, in the local application
    // data folder.
    EXPECT_THAT(r.err, Not(HasSubstr(" start: Updater v5.8")));
    const std::string log = Contents(folder_ / "talvora-updater" / "updater.log");
    EXPECT_THAT(log, HasSubstr(" session: the command line, Updater v5.8: find, process "));
    EXPECT_THAT(log, HasSubstr(" start: Updater v5.8, driver libftd2xx"));
    EXPECT_THAT(log, HasSubstr(" identified: type 1 (8 channel KB receiver), installed v1.7"));
}

TEST_F(CliExe, FlashWithYesCompletesAndTheDeviceHoldsTheUpdate)
{
    const Result r = Run("flash --yes", "telemetry");
    EXPECT_EQ(r.exit, 0u) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Flash Complete!"));
    ASSERT_FALSE(Stored("standin-expected.bin").empty());
    EXPECT_EQ(Stored("standin-memory.bin"), Stored("standin-expected.bin"));
}

// Refusals end with their own exit codes and leave the device as it was. Standard input is
// NUL, a character device but no console: flash without --yes does not wait for an answer.
TEST_F(CliExe, RefusalsExitWithTheirCodesAndWriteNothing)
{
    const Result expect = Run("flash --yes --expect ZV3");
    EXPECT_EQ(expect.exit, 6u) << expect.err;
    EXPECT_THAT(expect.err, HasSubstr("Not the expected device: found 8 channel KB receiver "
                                      "(type code 1), expected ZV3. Nothing was written."));
    EXPECT_EQ(Stored("standin-memory.bin"), Stored("standin-before.bin"));

    const Result unasked = Run("flash");
    EXPECT_EQ(unasked.exit, 2u) << unasked.err;
    EXPECT_THAT(unasked.err, HasSubstr("--yes"));

    const Result none = Run("flash --yes", "none");
    EXPECT_EQ(none.exit, 3u) << none.err;
    EXPECT_THAT(none.err, HasSubstr("Hardware Not Present: Serial Link, TPR, or Telemetry Station "
                                    "not found!"));
    EXPECT_THAT(none.out, Not(HasSubstr("Flash Complete!")));
}

} // namespace
} // namespace updater
