// The record file: one line per device, appended, flushed and synced to the disk as soon as the
// device is done, so that a crash or a power cut loses at most the device in progress. CSV with
// a header line when the file is new, or JSON lines.
#pragma once

#include <cstdio>
#include <string>

namespace updater::cli
{

struct RecordLine
{
    std::string time;      // UTC, "2026-12-13T09:50:12Z"
    std::string boxSerial; // the box's USB serial number
    int typeCode = 0;      // the device's type byte
    std::string device;    // its name ("" when the type has none)
    std::string before;    // the version it ran: "2.1"
    std::string installed; // the version the flash installed; "" unless complete
    std::string result;    // complete, failed, refused, not expected, declined, interrupted
    std::string message;   // "Flash Complete!" or the message that ended it
    double seconds = 0;    // from the device found to its end
};

// The CSV header line, without its newline.
constexpr const char* kRecordCsvHeader =
    "time,box_serial,device_type,device_name,version_before,version_installed,result,message,"
    "duration_s";

class RecordFile
{
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens path for appending; a new (empty) CSV file gets its header. False with `error` set
    // when it cannot be opened or written.
    bool Open(const std::string& path, bool json, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    // Appends the line and syncs it to the disk; false when that failed.
    bool Append(const RecordLine& line);

    // The current time as the record writes it.
    static std::string Now();

private:
    bool WriteDurably(const std::string& text);

    std::FILE* file_ = nullptr;
    bool json_ = false;
};

} // namespace updater::cli
