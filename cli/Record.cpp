/*
 * Writes each finished device as one line of an appended record, either CSV or one JSON object per
 * line, chosen once in Open. Open must succeed first, since Append returns false while no file is
 * held. Append formats a RecordLine and passes it to WriteDurably, which writes, flushes and syncs
 * it so the line is on the disk before Append returns. Now gives the UTC time stamp a line
 * carries.
 */
#include "cli/Record.h"

#include "cli/Output.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace updater::cli
{

namespace
{
// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text)
{
    // Text without a comma, quote or line break goes out as it is; otherwise every quote is
    // doubled inside surrounding quotes, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
} // namespace

RecordFile::~RecordFile()
{
    if (file_ != nullptr) std::fclose(file_);
}

bool RecordFile::Open(const std::string& path, bool json, std::string& error)
{
    json_ = json;
    // Append mode puts every write at the end of the file, whatever the current position.
    file_ = std::fopen(path.c_str(), "ab");
    if (file_ == nullptr)
    {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Seeking to the end first makes ftell report the file's size, so only an empty CSV file gets
    // the header and an existing one keeps its own.
    std::fseek(file_, 0, SEEK_END);
    if (!json_ && std::ftell(file_) == 0 && !WriteDurably(std::string(kRecordCsvHeader) + "\n"))
    {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool RecordFile::Append(const RecordLine& line)
{
    if (file_ == nullptr) return false;
    char seconds[32];
    // The duration is rounded to one decimal once, and the JSON number is parsed back from that
    // text, so both formats carry the same value: 12.345 becomes "12.3" and 12.3.
    std::snprintf(seconds, sizeof seconds, "%.1f", line.seconds);
    std::string text;
    if (json_)
    {
        const Json object = {{"time", line.time},
                             {"box_serial", line.boxSerial},
                             {"device_type", line.typeCode},
                             {"device_name", line.device},
                             {"version_before", line.before},
                             {"version_installed", line.installed},
                             {"result", line.result},
                             {"message", line.message},
                             {"duration_s", std::strtod(seconds, nullptr)}};
        // One line without indentation; invalid UTF-8 in a field is replaced instead of throwing.
        text = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    else
    {
        // Fields follow the order of kRecordCsvHeader; the type code is an integer and needs no
        // quoting.
        text = CsvField(line.time) + "," + CsvField(line.boxSerial) + "," +
               std::to_string(line.typeCode) + "," + CsvField(line.device) + "," +
               CsvField(line.before) + "," + CsvField(line.installed) + "," +
               CsvField(line.result) + "," + CsvField(line.message) + "," + seconds;
    }
    return WriteDurably(text + "\n");
}

bool RecordFile::WriteDurably(const std::string& text)
{
    // A short write, a failed flush or a failed sync each returns false; the flush empties the
    // stdio buffer before the sync asks the system to write the file to the disk.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) return false;
    if (std::fflush(file_) != 0) return false;
#if defined(_WIN32)
    return _commit(_fileno(file_)) == 0;
#else
    return fsync(fileno(file_)) == 0;
#endif
}

std::string RecordFile::Now()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#if defined(_WIN32)
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    // For example 2026-12-13T09:50:12Z: twenty characters and the terminator fit in the 32.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace updater::cli
