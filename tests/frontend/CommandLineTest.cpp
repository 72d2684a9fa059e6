// The window program started from a terminal: --help and --version answer without a display,
// an unknown argument is refused, and without a display the program says so in one line and
// ends with status 1 instead of aborting.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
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
        EXPECT_EQ(run.out.rfind("Usage: talvora-updater [--help] [--version]\n", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
    }
    for (const char* version : {"--version", "-v"})
    {
        const Outcome run = Start(version, false);
        EXPECT_EQ(run.status, 0) << version;
        EXPECT_EQ(run.out, "talvora-updater v5.8\n");
    }
}

TEST(CommandLine, WithoutADisplayOneLineAndStatusOne)
{
    const struct
    {
        const char* environment;
        const char* line;
    } cases[] = {
        {"", "talvora-updater: no display is set (DISPLAY and WAYLAND_DISPLAY are empty); the "
             "window needs a graphical desktop (talvora-updater-cli works without)\n"},
        {"DISPLAY=:97", "talvora-updater: cannot open the display :97; the window needs a "
                        "graphical desktop (talvora-updater-cli works without)\n"},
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
    const Outcome run = Start("-platform offscreen --flash", true);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("talvora-updater: unknown argument '--flash' (see talvora-updater "
                           "--help)\n"),
              std::string::npos)
        << run.out;
}

} // namespace
