/*
 * Records a session as it runs. TracingDriver wraps another D2xx driver: each method forwards to
 * it first, then hands the TraceFile a Record of the call, its arguments and its result, and
 * returns the inner result unchanged. TraceFile must be opened before it records anything; Add
 * numbers the calls, stamps the time and writes each line with a flush, but the first lines wait
 * in memory until the first successful open names the box in the header. Finish, also run by the
 * destructor, writes the header if it has not been written and closes the file.
 */
#include "trace/TraceRecorder.h"

#include "Version.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace updater::trace
{

TraceFile::~TraceFile()
{
    Finish();
}

// Fills program and version into the header, creates the file, and starts the clock every record's
// t is measured from. On failure error names the path and the reason.
bool TraceFile::Open(const std::string& path, const std::string& program, std::string& error)
{
    header.program = program;
    header.version = std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
    // A new file, readable by this user only: an existing one (another trace, a file named by
    // mistake, the trace of a copy of the program that is running already) is never emptied.
#if defined(_WIN32)
    // The command line's path is in the ANSI code page, as the program's narrow arguments are.
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    // The length MultiByteToWideChar reports includes the terminating null, since the input length
    // is -1; a failed conversion leaves fd at -1.
    std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 0, L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    const int fd = length > 0 ? _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                       _S_IREAD | _S_IWRITE)
                              : -1;
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
#endif
    if (fd < 0)
    {
        error = path + ": " +
                (errno == EEXIST ? std::string("the file exists already; give another name, or "
                                               "remove it first")
                                 : std::string(std::strerror(errno)));
        return false;
    }
#if defined(_WIN32)
    // If no stream can be made on the descriptor, it is closed here so it does not stay open.
    out_ = _fdopen(fd, "wb");
    if (out_ == nullptr) _close(fd);
#else
    out_ = fdopen(fd, "wb");
    if (out_ == nullptr) ::close(fd);
#endif
    if (out_ == nullptr)
    {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    started_ = std::chrono::steady_clock::now();
    return true;
}

// Each line is flushed at once, so the file holds every record written so far even if the program
// stops. The first failed write sets failed_ and prints one message, and every later line is
// dropped.
void TraceFile::Put(const std::string& line)
{
    if (out_ == nullptr || failed_) return;
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() ||
        std::fputc('\n', out_) == EOF || std::fflush(out_) != 0)
    {
        failed_ = true;
        std::fprintf(stderr, "The trace %s cannot be written (%s); it stops here.\n", path_.c_str(),
                     std::strerror(errno));
    }
}

// Runs once: writes the header, then the lines that waited for it in their order, and frees their
// memory.
void TraceFile::WriteHeader()
{
    if (headerWritten_) return;
    headerWritten_ = true;
    Put(HeaderLine(header));
    for (const std::string& line : waiting_) Put(line);
    waiting_.clear();
    waiting_.shrink_to_fit();
}

// Any n and t the caller set are replaced here.
void TraceFile::Add(Record record)
{
    if (out_ == nullptr || full_) return;
    // A trace past the reader's limits could not be replayed: it ends before them.
    if (++records_ >= kMaxRecords)
    {
        full_ = true;
        std::fprintf(stderr, "The trace %s is full (%zu records); it stops here.\n", path_.c_str(),
                     kMaxRecords - 1);
        return;
    }
    // Only calls are numbered, from 1 with no gap, which is what ReadTrace checks.
    if (record.kind == Record::Kind::Call) record.n = ++calls_;
    record.t = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - started_)
                                              .count());
    std::string line = RecordLine(record);
    // Until a box opens, the records wait for the header that names it; a driver that keeps
    // failing to open one does not make them wait without end.
    if (!headerWritten_ && waiting_.size() < 256)
        waiting_.push_back(std::move(line));
    else
    {
        WriteHeader();
        Put(line);
    }
}

// A button and a message are moments the user sees: the trace is on the disk by then, header
// and all, even when no box has opened (the "Hardware Not Present" message stays open until the
// user answers it).
void TraceFile::Pressed(int button)
{
    Record r;
    r.kind = Record::Kind::Press;
    r.button = button;
    Add(std::move(r));
    if (out_ != nullptr) WriteHeader();
}

void TraceFile::Closed()
{
    Record r;
    r.kind = Record::Kind::Close;
    Add(std::move(r));
}

void TraceFile::Shown(const std::string& title, const std::string& text)
{
    Record r;
    r.kind = Record::Kind::Message;
    r.title = title;
    r.text = text;
    Add(std::move(r));
    if (out_ != nullptr) WriteHeader();
}

void TraceFile::Ended(const std::string& result)
{
    Record r;
    r.kind = Record::Kind::End;
    r.text = result;
    Add(std::move(r));
}

// Writes the header, with an empty box if none has opened, then closes; out_ set to null makes a
// second call, and every later Add, do nothing.
void TraceFile::Finish()
{
    if (out_ == nullptr) return;
    WriteHeader();
    std::fclose(out_);
    out_ = nullptr;
}

// The header names the driver at construction; a later NextDriver appears as its own record and
// leaves these fields as they are.
TracingDriver::TracingDriver(D2xx& inner, TraceFile& file) : inner_(inner), file_(file)
{
    file_.header.driver = inner.Name();
    file_.header.driverVersion = inner.Version();
    file_.header.driverLocation = inner.Location();
}

namespace
{
Record CallRecord(const char* call, std::vector<std::uint32_t> args, FtStatus status)
{
    Record r;
    r.call = call;
    r.args = std::move(args);
    r.status = status;
    return r;
}
} // namespace

// Records a call whose only data are its numeric arguments and passes the inner driver's status
// back unchanged.
FtStatus TracingDriver::Plain(const char* call, std::vector<std::uint32_t> args, FtStatus status)
{
    file_.Add(CallRecord(call, std::move(args), status));
    return status;
}

// Only the first successful open with a description names the box; later opens, failed ones and
// opens by location leave the header as it is.
void TracingDriver::Opened(FtStatus status, const char* description)
{
    if (status != FT_OK || !file_.header.box.empty() || description == nullptr) return;
    file_.header.box = description;
    file_.WriteHeader(); // before the open's own record, after the attempts that came first
}

FtStatus TracingDriver::OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle)
{
    const FtStatus status = inner_.OpenEx(arg, flags, handle);
    // By description or serial number the argument is a string; otherwise (a location) it is
    // not read.
    const char* description = (flags & (FT_OPEN_BY_DESCRIPTION | FT_OPEN_BY_SERIAL_NUMBER)) != 0
                                  ? static_cast<const char*>(arg)
                                  : nullptr;
    // The flags are OpenEx's one argument, matching its shape in the reader; an open by location
    // records an empty text.
    Record r = CallRecord("OpenEx", {flags}, status);
    r.text = description != nullptr ? description : "";
    Opened(status, description);
    file_.Add(std::move(r));
    return status;
}

FtStatus TracingDriver::OpenBySerial(const char* description, const char* serial, FtHandle* handle)
{
    const FtStatus status = inner_.OpenBySerial(description, serial, handle);
    Record r = CallRecord("OpenBySerial", {}, status);
    r.text = description != nullptr ? description : "";
    r.serial = serial != nullptr ? serial : "";
    Opened(status, description);
    file_.Add(std::move(r));
    return status;
}

FtStatus TracingDriver::SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode)
{
    return Plain("SetBitMode", {mask, mode}, inner_.SetBitMode(h, mask, mode));
}
FtStatus TracingDriver::SetBaudRate(FtHandle h, std::uint32_t baud)
{
    return Plain("SetBaudRate", {baud}, inner_.SetBaudRate(h, baud));
}
FtStatus TracingDriver::SetFlowControl(FtHandle h, std::uint16_t flow, std::uint8_t xon,
                                       std::uint8_t xoff)
{
    return Plain("SetFlowControl", {flow, xon, xoff}, inner_.SetFlowControl(h, flow, xon, xoff));
}
FtStatus TracingDriver::SetLatencyTimer(FtHandle h, std::uint8_t ms)
{
    return Plain("SetLatencyTimer", {ms}, inner_.SetLatencyTimer(h, ms));
}
FtStatus TracingDriver::SetUSBParameters(FtHandle h, std::uint32_t inSize, std::uint32_t outSize)
{
    return Plain("SetUSBParameters", {inSize, outSize},
                 inner_.SetUSBParameters(h, inSize, outSize));
}
FtStatus TracingDriver::SetDataCharacteristics(FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                               std::uint8_t parity)
{
    return Plain("SetDataCharacteristics", {bits, stop, parity},
                 inner_.SetDataCharacteristics(h, bits, stop, parity));
}
FtStatus TracingDriver::SetChars(FtHandle h, std::uint8_t event, std::uint8_t eventOn,
                                 std::uint8_t error, std::uint8_t errorOn)
{
    return Plain("SetChars", {event, eventOn, error, errorOn},
                 inner_.SetChars(h, event, eventOn, error, errorOn));
}
FtStatus TracingDriver::SetTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs)
{
    return Plain("SetTimeouts", {readMs, writeMs}, inner_.SetTimeouts(h, readMs, writeMs));
}
FtStatus TracingDriver::Purge(FtHandle h, std::uint32_t mask)
{
    return Plain("Purge", {mask}, inner_.Purge(h, mask));
}
FtStatus TracingDriver::Close(FtHandle h)
{
    return Plain("Close", {}, inner_.Close(h));
}

FtStatus TracingDriver::Write(FtHandle h, const void* buf, std::uint32_t n, std::uint32_t* written)
{
    // The driver writes into a local so the count is recorded even when the caller passes no
    // pointer for it.
    std::uint32_t took = 0;
    const FtStatus status = inner_.Write(h, buf, n, &took);
    if (written != nullptr) *written = took;
    Record r = CallRecord("Write", {}, status);
    const auto* bytes = static_cast<const std::uint8_t*>(buf);
    // All n bytes handed over are recorded, whatever the driver took.
    if (bytes != nullptr) r.bytes.assign(bytes, bytes + n);
    // Clamped to n so the record keeps count no larger than its bytes, as ReadRecord requires.
    r.count = std::min(took, n);
    file_.Add(std::move(r));
    return status;
}

FtStatus TracingDriver::Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got)
{
    std::uint32_t arrived = 0;
    const FtStatus status = inner_.Read(h, buf, n, &arrived);
    if (got != nullptr) *got = arrived;
    // n, the number of bytes asked for, is Read's one argument.
    Record r = CallRecord("Read", {n}, status);
    const auto* bytes = static_cast<const std::uint8_t*>(buf);
    // Only the bytes that arrived, at most n, are copied, so the record never holds more bytes
    // than args[0].
    if (bytes != nullptr) r.bytes.assign(bytes, bytes + std::min(arrived, n));
    file_.Add(std::move(r));
    return status;
}

bool TracingDriver::NextDriver()
{
    // The record takes the name the inner driver reports after this call, and carries no status.
    const bool result = inner_.NextDriver();
    Record r;
    r.call = "NextDriver";
    r.result = result;
    r.driver = inner_.Name();
    file_.Add(std::move(r));
    return result;
}

BusSurvey TracingDriver::Survey()
{
    BusSurvey survey = inner_.Survey();
    Record r;
    r.call = "Survey";
    // The record keeps its own copy; the caller gets the survey as the driver returned it.
    r.survey = survey;
    file_.Add(std::move(r));
    return survey;
}

std::string TracingDriver::SerialNumber(FtHandle h)
{
    std::string serial = inner_.SerialNumber(h);
    Record r;
    // A Query, not a Call, so Add gives it no call number.
    r.kind = Record::Kind::Query;
    r.call = "SerialNumber";
    r.text = serial;
    file_.Add(std::move(r));
    return serial;
}

} // namespace updater::trace
