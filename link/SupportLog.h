// The support log: one short line for each thing worth telling whoever helps a user after a
// failed flash (the start-up, an identification, a message shown, a failed attempt, the end of a
// flash). The link carries the sink, so every procedure that has the link can report to it.
// The default sink takes nothing, and LogLine asks it before it formats anything, so the tests
// and the soak pay one virtual call per report and nothing else.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <deque>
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
    // "YYYY-MM-DD HH:MM:SS.mmm" of a moment, in local time: for a log that outlives a day.
    static std::string DateAndTime(std::chrono::system_clock::time_point t);

private:
    std::FILE* out_;
};

// Hands each line to two sinks (standard error and the log file), to each only while it keeps
// lines.
class TeeSupportLog : public SupportLog
{
public:
    TeeSupportLog(SupportLog& first, SupportLog& second) : first_(first), second_(second) {}
    bool On() const override { return first_.On() || second_.On(); }
    void Line(std::string_view text) override;

private:
    SupportLog& first_;
    SupportLog& second_;
};

// Forwards each line to another sink and keeps the lines since the last Mark(), each with its
// time of day: the window marks it when a button is pressed, and a message shown during that
// action carries these lines as its details. It keeps lines whether or not the sink behind it
// does. A long failing flash cannot make it grow without bound: it keeps at most `limit` lines,
// the first since the mark (what began) and the newest, and counts the ones between.
class RecentSupportLog : public SupportLog
{
public:
    explicit RecentSupportLog(std::size_t limit = 200) : limit_(limit < 2 ? 2 : limit) {}

    // The sink each line is forwarded to (at first the one that keeps nothing).
    void ForwardTo(SupportLog& next) { next_ = &next; }

    bool On() const override { return true; }
    void Line(std::string_view text) override;

    // Forgets the kept lines: what follows belongs to a new action.
    void Mark();
    // The lines kept since the mark, "19:42:07.125 text" each ending in a newline; where lines
    // were left out, a line "(N lines left out)" stands in their place.
    std::string Text() const;

private:
    SupportLog* next_ = &NullSupportLog();
    std::size_t limit_;
    std::string first_; // the first line since the mark
    std::deque<std::string> newest_;
    std::size_t leftOut_ = 0; // lines between first_ and newest_ that are not kept
    bool any_ = false;        // first_ holds a line
};

} // namespace updater
