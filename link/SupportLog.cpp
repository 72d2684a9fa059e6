#include "link/SupportLog.h"

#include <algorithm>
#include <cstdarg>
#include <ctime>

namespace updater
{

namespace
{
class NullLog final : public SupportLog
{
public:
    bool On() const override { return false; }
    void Line(std::string_view) override {}
};
} // namespace

SupportLog& NullSupportLog()
{
    static NullLog log;
    return log;
}

void LogLine(SupportLog& log, const char* format, ...)
{
    if (!log.On()) return;
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    log.Line(std::string_view(line,
                              std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1)));
}

std::string StreamSupportLog::TimeOfDay(std::chrono::system_clock::time_point t)
{
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(t);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(ms));
    return text;
}

void StreamSupportLog::Line(std::string_view text)
{
    const std::string time = TimeOfDay(std::chrono::system_clock::now());
    std::fprintf(out_, "%s %.*s\n", time.c_str(), static_cast<int>(text.size()), text.data());
    std::fflush(out_);
}

} // namespace updater
