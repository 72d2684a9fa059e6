// Running the command-line tools from tests: a scratch directory per test and the exit code and
// output of a tool run.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace updater::tooltest
{

namespace fs = std::filesystem;

// A fresh directory for the current test, removed afterwards.
class ScratchDir
{
public:
    ScratchDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("updater-") + info->test_suite_name() + "-" + info->name() +
                           "-" + std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() / name;
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& Path() const { return path_; }
    fs::path operator/(const std::string& relative) const { return path_ / relative; }

private:
    fs::path path_;
};

inline std::string Quote(const fs::path& p)
{
    return "'" + p.string() + "'";
}

inline std::vector<std::uint8_t> ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

struct ToolRun
{
    int exitCode;
    std::string output; // standard output and standard error together
};

// Runs a shell command line that starts with a tool, its output captured in a file in the scratch
// directory. A cross build's tools run through its emulator.
inline ToolRun RunTool(const std::string& commandLine, const ScratchDir& scratch)
{
    const fs::path log = scratch / "tool-output.txt";
#ifdef UPDATER_EMULATOR
    const std::string tool = Quote(UPDATER_EMULATOR) + " " + commandLine;
#else
    const std::string& tool = commandLine;
#endif
    const int status = std::system((tool + " >" + Quote(log) + " 2>&1").c_str());
    const auto bytes = ReadBytes(log);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(bytes.begin(), bytes.end())};
}

} // namespace updater::tooltest
