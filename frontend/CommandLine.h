// The window program's command line. Its options are the conventions, --help and --version,
// answered on standard output without opening a window, and --trace FILE, for support; any other
// argument (that Qt does not take for itself) is refused. Without a display it says so in one
// line and ends with status 1, where Qt would abort with a core dump.
#pragma once

#include <optional>
#include <string>

class QApplication;

namespace updater
{

// Exit statuses of the window program besides 0.
constexpr int kExitNoDisplay = 1;
constexpr int kExitUsage = 2;

// Before the QApplication is made: answers --help and --version. Returns the exit status when
// the program ends here.
std::optional<int> AnswerCommandLine(int argc, char** argv);

// Makes the QApplication for the window. When it cannot open the display, prints one line on
// standard error and ends the program with kExitNoDisplay (Qt's own messages of the attempt are
// dropped; on success they are passed on as they would have been).
class WindowApplication
{
public:
    WindowApplication(int& argc, char** argv);
    ~WindowApplication();
    WindowApplication(const WindowApplication&) = delete;
    WindowApplication& operator=(const WindowApplication&) = delete;

    QApplication& App() { return *app_; }

private:
    QApplication* app_;
};

// Takes "--trace FILE" (or "--trace=FILE") out of argc and argv, so that neither Qt nor the
// refusal of unknown arguments sees it, and gives FILE in `path`. Returns the exit status when
// the option has no file.
std::optional<int> TakeTraceOption(int& argc, char** argv, std::string& path);

// After the QApplication has taken its own options (-platform, -style, ...) from argc and argv:
// refuses any argument left. Returns the exit status when the program ends here.
std::optional<int> RefuseArguments(int argc, char** argv);

} // namespace updater
