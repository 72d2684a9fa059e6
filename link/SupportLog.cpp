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

namespace
{
// A moment in local time to the millisecond, with or without its date.
std::string LocalTime(std::chrono::system_clock::time_point t, bool withDate)
{
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(t);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
    if (ms < 0) ms += 1000;
    char text[48];
    if (withDate)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                      static_cast<int>(ms));
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<int>(ms));
    return text;
}
} // namespace

std::string StreamSupportLog::TimeOfDay(std::chrono::system_clock::time_point t)
{
    return LocalTime(t, false);
}

std::string StreamSupportLog::DateAndTime(std::chrono::system_clock::time_point t)
{
    return LocalTime(t, true);
}

void StreamSupportLog::Line(std::string_view text)
{
    const std::string time = TimeOfDay(std::chrono::system_clock::now());
    std::fprintf(out_, "%s %.*s\n", time.c_str(), static_cast<int>(text.size()), text.data());
    std::fflush(out_);
}

void TeeSupportLog::Line(std::string_view text)
{
    if (first_.On()) first_.Line(text);
    if (second_.On()) second_.Line(text);
}

void RecentSupportLog::Line(std::string_view text)
{
    if (next_->On()) next_->Line(text);
    std::string line = StreamSupportLog::TimeOfDay(std::chrono::system_clock::now());
    line += ' ';
    line += text;
    if (!any_)
    {
        first_ = std::move(line);
        any_ = true;
        return;
    }
    newest_.push_back(std::move(line));
    if (newest_.size() + 1 > limit_)
    {
        newest_.pop_front();
        ++leftOut_;
    }
}

void RecentSupportLog::Mark()
{
    first_.clear();
    newest_.clear();
    leftOut_ = 0;
    any_ = false;
}

std::string RecentSupportLog::Text() const
{
    std::string text;
    if (!any_) return text;
    text += first_ + "\n";
    if (leftOut_ > 0)
        text +=
            "(" + std::to_string(leftOut_) + (leftOut_ == 1 ? " line" : " lines") + " left out)\n";
    for (const std::string& line : newest_) text += line + "\n";
    return text;
}

} // namespace updater
