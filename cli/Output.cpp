#include "cli/Output.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace updater::cli
{

bool IsTerminal(std::FILE* stream)
{
#if defined(_WIN32)
    // A console, not merely a character device: _isatty is also true for NUL, which would make
    // "updater-cli flash <NUL" wait for an answer that never comes.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

Output::Output(bool json, bool quiet)
    : json(json), quiet(quiet), stderrIsTerminal(IsTerminal(stderr))
{
}

void Output::Event(const Json& event)
{
    if (!json) return;
    const std::string line = event.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void Output::Result(const std::string& line)
{
    if (json) return;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Output::Info(const std::string& line)
{
    if (json || quiet) return;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Output::Note(const std::string& line)
{
    if (quiet) return;
    Error(line);
}

void Output::Error(const std::string& line)
{
    ClearProgress();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void Output::DrawProgress(const std::string& line)
{
    if (stderrIsTerminal)
    {
        // Back to the line's start, the new text, then erase what the old text left beyond it.
        std::fprintf(stderr, "\r%s\033[K", line.c_str());
        barShown_ = true;
    }
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void Output::ClearProgress()
{
    if (!barShown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    barShown_ = false;
}

} // namespace updater::cli
