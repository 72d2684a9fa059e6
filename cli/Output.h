// Where updater-cli writes: results on standard output (or, with --json, one JSON object per
// line and nothing else), notes, messages and the progress bar on standard error.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace updater::cli
{

using Json = nlohmann::ordered_json;

// Whether the stream is a terminal (a person may be reading or answering there).
bool IsTerminal(std::FILE* stream);

class Output
{
public:
    Output(bool json, bool quiet);

    const bool json;
    const bool quiet;
    const bool stderrIsTerminal;

    // One event as a line of JSON on standard output (with --json only).
    void Event(const Json& event);
    // A line of the result on standard output (not with --json).
    void Result(const std::string& line);
    // A line of information on standard output (not with --json or --quiet).
    void Info(const std::string& line);
    // A note on standard error (not with --quiet).
    void Note(const std::string& line);
    // A message or an error on standard error, always.
    void Error(const std::string& line);

    // The progress line on standard error: redrawn in place on a terminal.
    void DrawProgress(const std::string& line);
    // Removes the progress line, so that other lines start at the left edge.
    void ClearProgress();

private:
    bool barShown_ = false;
};

} // namespace updater::cli
