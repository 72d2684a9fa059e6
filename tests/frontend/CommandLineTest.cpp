// The window program started from a terminal: --help and --version answer without a display,
// an unknown argument is refused, and without a display the program says so in one line and
// ends with status 1 instead of aborting.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{

struct Outcome
{
    int status = -1;
    std::string out; // standard output, or standard error with `errors`
};

// Runs the program with `arguments` in an environment without any display.
Outcome Start(const std::string& arguments, bool errors, const std::string& environment = "")
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                environment + " '" UPDATER_PROGRAM "' " + arguments +
                                (errors ? " 2>&1 >/dev/null" : " 2>/dev/null");
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    for (const char* help : {"--help", "-h"})
    {
        const Outcome run = Start(help, false);
        EXPECT_EQ(run.status, 0) << help;
        EXPECT_EQ(
            run.out.rfind("Usage: talvora-updater [--help] [--version] [--trace <file>]\n", 0), 0u)
            << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
    }
    for (const char* version : {"--version", "-v"})
    {
        const Outcome run = Start(version, false);
        EXPECT_EQ(run.status, 0) << version;
        EXPECT_EQ(run.out, "talvora-updater v5.8\n");
    }
}

std::string FileText(const char* path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Whether a program listens on this TCP port of this machine (IPv4 or IPv6, any address).
bool TcpListening(int port, const std::string& table)
{
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const auto colon = local.rfind(':');
        if (state == "0A" && colon != std::string::npos &&
            std::stoi(local.substr(colon + 1), nullptr, 16) == port)
            return true;
    }
    return false;
}

// A display number that no X server on this machine answers now: neither the socket file nor
// the abstract socket of that name exists, nor a listener on its TCP port. (A fixed number can
// be a developer's Xvfb or another test's server, which the program would then open.)
std::string AbsentDisplay()
{
    const std::string unixSockets = FileText("/proc/net/unix");
    const std::string tcp = FileText("/proc/net/tcp") + FileText("/proc/net/tcp6");
    for (int n = 4711; n < 5711; ++n)
    {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!std::filesystem::exists(socket) &&
            unixSockets.find("@" + socket + "\n") == std::string::npos &&
            !TcpListening(6000 + n, tcp))
            return ":" + std::to_string(n);
    }
    return {};
}

TEST(CommandLine, WithoutADisplayOneLineAndStatusOne)
{
    const std::string absent = AbsentDisplay();
    ASSERT_FALSE(absent.empty()) << "every display number tried is in use";
    const struct
    {
        std::string environment;
        std::string line;
    } cases[] = {
        {"", "talvora-updater: no display is set (DISPLAY and WAYLAND_DISPLAY are empty); the "
             "window needs a graphical desktop (talvora-updater-cli works without)\n"},
        {"DISPLAY=" + absent, "talvora-updater: cannot open the display " + absent +
                                  "; the window needs a graphical desktop (talvora-updater-cli "
                                  "works without)\n"},
    };
    for (const auto& c : cases)
    {
        const Outcome run = Start("", true, c.environment);
        EXPECT_EQ(run.status, 1) << c.environment;
        EXPECT_EQ(run.out, c.line);
    }
}

TEST(CommandLine, AnUnknownArgumentIsRefused)
{
    // Qt's own options are taken by Qt; what is left is refused before any window opens.
    // --trace takes its file with it, in either form.
    for (const char* arguments :
         {"-platform offscreen --flash", "-platform offscreen --trace t.jsonl --flash",
          "-platform offscreen --flash --trace=t.jsonl"})
    {
        const Outcome run = Start(arguments, true);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.out.find("talvora-updater: unknown argument '--flash' (see talvora-updater "
                               "--help)\n"),
                  std::string::npos)
            << run.out;
    }
    for (const char* arguments : {"--trace", "--trace="})
    {
        const Outcome run = Start(arguments, true);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "talvora-updater: --trace needs the file to write the trace to\n");
    }
}

} // namespace
