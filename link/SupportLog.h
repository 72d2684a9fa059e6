// The support log: one short line for each thing worth telling whoever helps a user after a
// failed flash (the start-up, an identification, a message shown, a failed attempt, the end of a
// flash). The link carries the sink, so every procedure that has the link can report to it.
// The default sink takes nothing, and LogLine asks it before it formats anything, so the tests
// and the soak pay one virtual call per report and nothing else.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace updater
{

class SupportLog
{
public:
    virtual ~SupportLog() = default;
    // False when the sink keeps nothing: the line is then not even formatted.
    virtual bool On() const { return true; }
    virtual void Line(std::string_view text) = 0;
};

// The sink that keeps nothing.
SupportLog& NullSupportLog();

// Formats one line printf-style and hands it to the sink when the sink keeps lines.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void LogLine(SupportLog& log, const char* format, ...);

// Writes each line to a stdio stream (the product: standard error), prefixed with the local
// time to the millisecond, "19:42:07.125 ", and flushed at once so nothing is lost when the
// program ends.
class StreamSupportLog : public SupportLog
{
public:
    explicit StreamSupportLog(std::FILE* out) : out_(out) {}
    void Line(std::string_view text) override;

    // "HH:MM:SS.mmm" of a moment, in local time.
    static std::string TimeOfDay(std::chrono::system_clock::time_point t);

private:
    std::FILE* out_;
};

} // namespace updater
