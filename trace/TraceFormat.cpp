#include "trace/TraceFormat.h"

#include "trace/Json.h"

#include <array>
#include <cstdio>
#include <limits>

namespace updater::trace
{

namespace
{
// Indexed by Record::button. A Press line stores the name and the reader turns it back into its
// position here, so reordering this changes which button each existing trace names.
constexpr std::array<std::string_view, 4> kButtons{"Find Device", "Flash Device", "Abort Flash",
                                                   "Ok!"};

// The calls of the driver a trace holds, and how many numeric arguments each takes.
struct CallShape
{
    std::string_view name;
    std::size_t args;
};
// ReadRecord rejects a call not named here and checks the length of "args" against the count; the
// extra fields each call carries are read by name in ReadRecord.
constexpr std::array<CallShape, 16> kCalls{{
    {"OpenEx", 1}, // the flags; the description in "text"
    {"OpenBySerial", 0},
    {"SetBitMode", 2},
    {"SetBaudRate", 1},
    {"SetFlowControl", 3},
    {"SetLatencyTimer", 1},
    {"SetUSBParameters", 2},
    {"SetDataCharacteristics", 3},
    {"SetChars", 4},
    {"SetTimeouts", 2},
    {"Write", 0},
    {"Read", 1},
    {"Purge", 1},
    {"Close", 0},
    {"NextDriver", 0},
    {"Survey", 0},
}};

// Linear search of kCalls; null for an unknown name, which ReadRecord turns into a fault.
const CallShape* ShapeOf(std::string_view name)
{
    for (const CallShape& shape : kCalls)
        if (shape.name == name) return &shape;
    return nullptr;
}

// The words a device's access is written as and read back from. SurveyObject omits "access" for a
// value not in this table, and ReadSurvey takes a missing one as "openable".
constexpr std::array<std::pair<DeviceAccess, std::string_view>, 5> kAccess{{
    {DeviceAccess::Openable, "openable"},
    {DeviceAccess::PermissionDenied, "permission denied"},
    {DeviceAccess::KernelDriver, "kernel driver"},
    {DeviceAccess::Busy, "busy"},
    {DeviceAccess::Failed, "failed"},
}};

// Two lowercase digits per byte inside quotes, high nibble first: {0x0a, 0xff} gives "0aff".
// LineReader::Bytes reads it back and also accepts uppercase.
void AppendHex(std::string& out, const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '"';
    for (const std::uint8_t b : bytes)
    {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    out += '"';
}

// Adds a key and its colon, with a comma first unless out holds only the opening brace. The check
// looks at the whole string, so every nested object must be built in a string of its own and
// appended whole, as SurveyObject does for each device and RecordLine does for the survey.
void Field(std::string& out, std::string_view name)
{
    if (out.size() > 1) out += ',';
    AppendJsonString(out, name);
    out += ':';
}
void Field(std::string& out, std::string_view name, std::string_view value)
{
    Field(out, name);
    AppendJsonString(out, value);
}
void Field(std::string& out, std::string_view name, std::uint64_t value)
{
    Field(out, name);
    out += std::to_string(value);
}

// Builds the survey as its own string so Field's comma rule sees only this object's brace;
// ReadSurvey reads back each key written here.
std::string SurveyObject(const BusSurvey& survey)
{
    std::string out = "{";
    Field(out, "looked");
    out += survey.looked ? "true" : "false";
    if (!survey.error.empty()) Field(out, "error", survey.error);
    Field(out, "devices");
    out += '[';
    for (std::size_t i = 0; i < survey.devices.size(); ++i)
    {
        const SeenDevice& d = survey.devices[i];
        std::string device = "{";
        Field(device, "vendor", d.vendorId);
        Field(device, "product", d.productId);
        Field(device, "location", d.location);
        // Written as null when the device reported no product name; ReadSurvey accepts a string or
        // null here and nothing else.
        Field(device, "name");
        if (d.product)
            AppendJsonString(device, *d.product);
        else
            device += "null";
        Field(device, "serial", d.serial);
        Field(device, "chip", d.chip);
        // At most one entry matches, so "access" appears once, or not at all for a value outside
        // kAccess.
        for (const auto& [access, word] : kAccess)
            if (access == d.access) Field(device, "access", word);
        if (!d.kernelDriver.empty()) Field(device, "kernelDriver", d.kernelDriver);
        if (!d.serialPort.empty()) Field(device, "port", d.serialPort);
        if (!d.detail.empty()) Field(device, "detail", d.detail);
        device += '}';
        if (i > 0) out += ',';
        out += device;
    }
    out += ']';
    Field(out, "tried");
    out += '[';
    for (std::size_t i = 0; i < survey.driversTried.size(); ++i)
    {
        if (i > 0) out += ',';
        AppendJsonString(out, survey.driversTried[i]);
    }
    out += "]}";
    return out;
}

// --- reading ---

class LineReader
{
public:
    // Reads typed fields of one JSON object into the caller's error string, so several readers
    // over nested objects share one fault and a caller can check that string after a loop.
    LineReader(const JsonValue& object, std::string& error) : o_(object), error_(error) {}

    // Keeps only the first fault, which later ones never overwrite; returns false so a reader can
    // return its result directly.
    bool Fail(const std::string& what)
    {
        if (error_.empty()) error_ = what;
        return false;
    }
    // Null when the field is absent (a fault only when required) or of another kind (always a
    // fault).
    const JsonValue* Get(std::string_view name, JsonValue::Kind kind, bool required)
    {
        const JsonValue* v = o_.Field(name);
        if (v == nullptr)
        {
            if (required) Fail("no \"" + std::string(name) + "\"");
            return nullptr;
        }
        if (v->kind != kind)
        {
            Fail("\"" + std::string(name) + "\" is not a " + KindName(kind));
            return nullptr;
        }
        return v;
    }
    // An absent optional field leaves out unchanged. The result is false whenever any fault has
    // been recorded, even one from an earlier field.
    bool String(std::string_view name, std::string& out, bool required = false)
    {
        const JsonValue* v = Get(name, JsonValue::Kind::String, required);
        if (v) out = v->string;
        return error_.empty();
    }
    template <typename T> bool Number(std::string_view name, T& out, bool required = false)
    {
        const JsonValue* v = Get(name, JsonValue::Kind::Number, required);
        if (!v) return error_.empty();
        // Only the upper bound of T is checked: a "count" above the type's maximum fails here
        // rather than being cut down by the cast.
        if (v->number > std::numeric_limits<T>::max())
            return Fail("\"" + std::string(name) + "\" is too large");
        out = static_cast<T>(v->number);
        return true;
    }
    bool Bool(std::string_view name, bool& out, bool required = false)
    {
        const JsonValue* v = Get(name, JsonValue::Kind::Bool, required);
        if (v) out = v->boolean;
        return error_.empty();
    }
    // An absent field reads as an empty hex string and so clears out. Each pair of digits is one
    // byte: "3F" gives 3 shifted left by 4, ored with 15, which is 63.
    bool Bytes(std::string_view name, std::vector<std::uint8_t>& out)
    {
        std::string hex;
        if (!String(name, hex)) return false;
        // Length is checked before decoding, so a field too long to be a call's bytes is refused
        // before anything is allocated for it.
        if (hex.size() % 2 != 0) return Fail("\"" + std::string(name) + "\" has an odd length");
        if (hex.size() / 2 > kMaxCallBytes)
            return Fail("\"" + std::string(name) + "\" holds more than " +
                        std::to_string(kMaxCallBytes) + " bytes");
        out.clear();
        out.reserve(hex.size() / 2);
        for (std::size_t i = 0; i < hex.size(); i += 2)
        {
            int value = 0;
            for (std::size_t k = i; k < i + 2; ++k)
            {
                const char h = hex[k];
                value <<= 4;
                if (h >= '0' && h <= '9')
                    value |= h - '0';
                else if (h >= 'a' && h <= 'f')
                    value |= h - 'a' + 10;
                else if (h >= 'A' && h <= 'F')
                    value |= h - 'A' + 10;
                else
                    return Fail("\"" + std::string(name) + "\" is not hexadecimal");
            }
            out.push_back(static_cast<std::uint8_t>(value));
        }
        return true;
    }

private:
    static std::string KindName(JsonValue::Kind kind)
    {
        switch (kind)
        {
        case JsonValue::Kind::Number:
            return "whole number";
        case JsonValue::Kind::String:
            return "string";
        case JsonValue::Kind::Bool:
            return "true or false";
        case JsonValue::Kind::Array:
            return "list";
        case JsonValue::Kind::Object:
            return "object";
        case JsonValue::Kind::Null:
            break;
        }
        return "null";
    }

    const JsonValue& o_;
    std::string& error_;
};

// Reads an object as SurveyObject writes it, appending to survey's lists; "looked" is required and
// every other field is optional.
bool ReadSurvey(const JsonValue& v, BusSurvey& survey, std::string& error)
{
    if (v.kind != JsonValue::Kind::Object) return error = "\"survey\" is not an object", false;
    LineReader r(v, error);
    if (!r.Bool("looked", survey.looked, true) || !r.String("error", survey.error)) return false;
    // A "devices" of the wrong kind makes Get record a fault and return null, so the loop is
    // skipped and the check after it catches the fault.
    if (const JsonValue* devices = r.Get("devices", JsonValue::Kind::Array, false))
        for (const JsonValue& d : devices->items)
        {
            if (d.kind != JsonValue::Kind::Object)
                return error = "a device of \"survey\" is not an object", false;
            // Checked before each push, so at most kMaxSurveyDevices devices are kept.
            if (survey.devices.size() >= kMaxSurveyDevices)
                return error = "\"survey\" lists more than " + std::to_string(kMaxSurveyDevices) +
                               " devices",
                       false;
            // Shares error with r, so a fault in any device field ends the read through the return
            // below.
            LineReader dr(d, error);
            SeenDevice seen;
            // The value used when a device has no "access" field.
            std::string access = "openable";
            if (!dr.Number("vendor", seen.vendorId) || !dr.Number("product", seen.productId) ||
                !dr.String("location", seen.location) || !dr.String("serial", seen.serial) ||
                !dr.String("chip", seen.chip) || !dr.String("access", access) ||
                !dr.String("kernelDriver", seen.kernelDriver) ||
                !dr.String("port", seen.serialPort) || !dr.String("detail", seen.detail))
                return false;
            // Read directly instead of through LineReader because null is valid here and leaves
            // product empty.
            if (const JsonValue* name = d.Field("name"))
            {
                if (name->kind == JsonValue::Kind::String)
                    seen.product = name->string;
                else if (name->kind != JsonValue::Kind::Null)
                    return error = "a device's \"name\" is neither a string nor null", false;
            }
            bool known = false;
            for (const auto& [kind, word] : kAccess)
                if (word == access) seen.access = kind, known = true;
            if (!known) return error = "a device's \"access\" is none of the known words", false;
            survey.devices.push_back(std::move(seen));
        }
    // Catches a fault that Get recorded for "devices" without the loop running.
    if (!error.empty()) return false;
    if (const JsonValue* tried = r.Get("tried", JsonValue::Kind::Array, false))
        for (const JsonValue& t : tried->items)
        {
            if (t.kind != JsonValue::Kind::String)
                return error = "a driver of \"tried\" is not a string", false;
            if (survey.driversTried.size() >= kMaxSurveyDrivers)
                return error = "\"tried\" lists more than " + std::to_string(kMaxSurveyDrivers) +
                               " drivers",
                       false;
            survey.driversTried.push_back(t.string);
        }
    return error.empty();
}

// Chooses the kind by key: a line with "event" is a user event, one with "query" a Query, and any
// other a driver call. "t" is optional and stays 0 when absent.
bool ReadRecord(const JsonValue& v, Record& rec, std::string& error)
{
    if (v.kind != JsonValue::Kind::Object) return error = "the line is not a JSON object", false;
    LineReader r(v, error);
    if (!r.Number("t", rec.t)) return false;
    if (v.Field("event") != nullptr)
    {
        std::string event;
        if (!r.String("event", event, true)) return false;
        if (event == "press")
        {
            rec.kind = Record::Kind::Press;
            std::string name;
            if (!r.String("button", name, true)) return false;
            // Relies on rec.call starting empty: it is set only when a name matches, so an unknown
            // name leaves it empty and fails below.
            for (std::size_t i = 0; i < kButtons.size(); ++i)
                if (kButtons[i] == name) rec.button = static_cast<int>(i), rec.call = name;
            if (rec.call.empty()) return r.Fail("\"button\" names no button of the window");
            return true;
        }
        if (event == "close")
        {
            rec.kind = Record::Kind::Close;
            return true;
        }
        if (event == "message")
        {
            rec.kind = Record::Kind::Message;
            return r.String("title", rec.title, true) && r.String("text", rec.text, true);
        }
        if (event == "end")
        {
            rec.kind = Record::Kind::End;
            return r.String("result", rec.text, true);
        }
        return r.Fail("\"event\" is none of press, close, message and end");
    }
    if (v.Field("query") != nullptr)
    {
        rec.kind = Record::Kind::Query;
        if (!r.String("query", rec.call, true) || !r.String("answer", rec.text, true)) return false;
        // SerialNumber is the only query a trace may hold.
        if (rec.call != "SerialNumber") return r.Fail("\"query\" is not SerialNumber");
        return true;
    }
    rec.kind = Record::Kind::Call;
    if (!r.Number("n", rec.n, true) || !r.String("call", rec.call, true)) return false;
    const CallShape* shape = ShapeOf(rec.call);
    if (shape == nullptr) return r.Fail("\"call\" names no driver call: \"" + rec.call + "\"");
    // Required only for calls that take arguments; a call of none may still carry "args", but then
    // it must be empty. SetTimeouts, for one, needs exactly two numbers.
    if (const JsonValue* args = r.Get("args", JsonValue::Kind::Array, shape->args > 0))
    {
        if (args->items.size() != shape->args)
            return r.Fail(rec.call + " takes " + std::to_string(shape->args) + " arguments, not " +
                          std::to_string(args->items.size()));
        for (const JsonValue& a : args->items)
        {
            // Each argument must fit the 32 bits the args vector holds.
            if (a.kind != JsonValue::Kind::Number || a.number > 0xFFFFFFFFu)
                return r.Fail("an argument is not a whole number below 2^32");
            rec.args.push_back(static_cast<std::uint32_t>(a.number));
        }
    }
    // Get may have recorded a fault, a non-list "args", while returning null.
    if (!error.empty()) return false;
    // NextDriver and Survey carry no status; every other call must have one.
    if (rec.call != "NextDriver" && rec.call != "Survey" && !r.Number("status", rec.status, true))
        return false;
    // Both opens need "text"; the short-circuit asks for "serial" only from OpenBySerial.
    if (rec.call == "OpenEx" || rec.call == "OpenBySerial")
        return r.String("text", rec.text, true) &&
               (rec.call == "OpenEx" || r.String("serial", rec.serial, true));
    if (rec.call == "Write")
    {
        if (!r.Bytes("bytes", rec.bytes) || !r.Number("count", rec.count, true)) return false;
        // count may be at most the number of bytes handed over, as TracingDriver::Write clamps it.
        if (rec.count > rec.bytes.size())
            return r.Fail("a Write that took more bytes than it was handed");
        return true;
    }
    if (rec.call == "Read")
    {
        if (!r.Bytes("bytes", rec.bytes)) return false;
        // args[0] exists because Read's shape takes one argument and the count was checked above.
        // It is the number of bytes asked for; the delivered bytes may be fewer but never more.
        if (rec.args[0] > kMaxCallBytes)
            return r.Fail("a Read of more than " + std::to_string(kMaxCallBytes) + " bytes");
        if (rec.bytes.size() > rec.args[0])
            return r.Fail("a Read whose bytes are more than it asked for");
        return true;
    }
    if (rec.call == "NextDriver")
        return r.Bool("result", rec.result, true) && r.String("driver", rec.driver);
    if (rec.call == "Survey")
    {
        const JsonValue* survey = r.Get("survey", JsonValue::Kind::Object, true);
        return survey != nullptr && ReadSurvey(*survey, rec.survey, error);
    }
    return true;
}

// "trace" must equal kTraceName and "format" kFormat before any other field is looked at; among
// the rest only "program" is required.
bool ReadHeader(const JsonValue& v, Header& header, std::string& error)
{
    if (v.kind != JsonValue::Kind::Object) return error = "the line is not a JSON object", false;
    LineReader r(v, error);
    std::string name;
    std::uint64_t format = 0;
    if (!r.String("trace", name, true)) return false;
    if (name != kTraceName)
        return r.Fail(std::string("this is no trace: \"trace\" is not ") + kTraceName);
    if (!r.Number("format", format, true)) return false;
    if (format != kFormat)
        return r.Fail("a trace of format " + std::to_string(format) +
                      "; this program reads format " + std::to_string(kFormat));
    std::string choice;
    if (!r.String("program", header.program, true) || !r.String("version", header.version) ||
        !r.String("driver", header.driver) || !r.String("driverVersion", header.driverVersion) ||
        !r.String("driverLocation", header.driverLocation) || !r.String("box", header.box) ||
        !r.String("choice", choice) || !r.String("choiceSerial", header.choiceSerial))
        return false;
    // An empty choice means none; a non-empty one that maps to BoxKind::None is refused.
    header.choice = BoxKindOf(choice);
    if (!choice.empty() && header.choice == BoxKind::None)
        return r.Fail("\"choice\" names no box: \"" + choice + "\"");
    return true;
}

// About what a record read takes in memory.
std::size_t MemoryOf(const Record& r)
{
    // Adds each string's characters and each vector's elements to the struct sizes, ignoring
    // capacity and allocator overhead, so the total is an estimate that ReadTrace compares with
    // kMaxTraceMemory.
    std::size_t n = sizeof(Record) + r.call.size() + r.text.size() + r.serial.size() +
                    r.bytes.size() + r.driver.size() + r.title.size() + r.survey.error.size() +
                    r.args.size() * sizeof(std::uint32_t);
    for (const SeenDevice& d : r.survey.devices)
        n += sizeof(SeenDevice) + d.location.size() + d.serial.size() + d.chip.size() +
             d.kernelDriver.size() + d.serialPort.size() + d.detail.size() +
             (d.product ? d.product->size() : 0);
    for (const std::string& t : r.survey.driversTried) n += sizeof(std::string) + t.size();
    return n;
}

// Reads one line of at most kMaxLineLength characters; false at the end of the input.
enum class LineResult
{
    Line,
    End,
    TooLong,
};
// Takes characters straight from the stream buffer one at a time, so a line is refused as soon as
// it passes kMaxLineLength instead of after it is read in full. The newline is not kept; a "\r"
// before it is, and counts toward the length. A final line without a newline is still a Line; End
// comes only when nothing was read.
LineResult NextLine(std::istream& in, std::string& line)
{
    line.clear();
    // Once end of input has been reached (eofbit is set below), every later call returns End.
    if (!in.good()) return LineResult::End;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    while (true)
    {
        const auto c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof())
        {
            in.setstate(std::ios::eofbit);
            return any ? LineResult::Line : LineResult::End;
        }
        any = true;
        if (c == '\n') return LineResult::Line;
        // A line of exactly kMaxLineLength characters passes; one more character that is not the
        // newline makes it TooLong.
        if (line.size() >= kMaxLineLength) return LineResult::TooLong;
        line += static_cast<char>(c);
    }
}
} // namespace

// An index outside kButtons gives an empty name, which ReadRecord refuses in a Press line.
std::string_view ButtonName(int button)
{
    return button >= 0 && button < static_cast<int>(kButtons.size()) ? kButtons[button]
                                                                     : std::string_view();
}

// Writes every header field, even empty ones; the choice is written as BoxDescription's text and
// ReadHeader turns it back with BoxKindOf.
std::string HeaderLine(const Header& h)
{
    std::string out = "{";
    Field(out, "trace", kTraceName);
    Field(out, "format", kFormat);
    Field(out, "program", h.program);
    Field(out, "version", h.version);
    Field(out, "driver", h.driver);
    Field(out, "driverVersion", h.driverVersion);
    Field(out, "driverLocation", h.driverLocation);
    Field(out, "box", h.box);
    Field(out, "choice", BoxDescription(h.choice));
    Field(out, "choiceSerial", h.choiceSerial);
    out += '}';
    return out;
}

// Writes only the keys ReadRecord expects for the kind and call: "args" only when there are some,
// "text", "serial", "bytes" and "count" for the calls that carry them, and "status" for every call
// but NextDriver and Survey.
std::string RecordLine(const Record& rec)
{
    std::string out = "{";
    switch (rec.kind)
    {
    case Record::Kind::Press:
        Field(out, "event", "press");
        Field(out, "button", ButtonName(rec.button));
        Field(out, "t", rec.t);
        break;
    case Record::Kind::Close:
        Field(out, "event", "close");
        Field(out, "t", rec.t);
        break;
    case Record::Kind::Message:
        Field(out, "event", "message");
        Field(out, "title", rec.title);
        Field(out, "text", rec.text);
        Field(out, "t", rec.t);
        break;
    case Record::Kind::End:
        Field(out, "event", "end");
        Field(out, "result", rec.text);
        Field(out, "t", rec.t);
        break;
    case Record::Kind::Query:
        Field(out, "query", rec.call);
        Field(out, "answer", rec.text);
        Field(out, "t", rec.t);
        break;
    case Record::Kind::Call:
        Field(out, "n", rec.n);
        Field(out, "t", rec.t);
        Field(out, "call", rec.call);
        if (!rec.args.empty())
        {
            Field(out, "args");
            out += '[';
            for (std::size_t i = 0; i < rec.args.size(); ++i)
            {
                if (i > 0) out += ',';
                out += std::to_string(rec.args[i]);
            }
            out += ']';
        }
        if (rec.call == "OpenEx" || rec.call == "OpenBySerial") Field(out, "text", rec.text);
        if (rec.call == "OpenBySerial") Field(out, "serial", rec.serial);
        if (rec.call == "Write" || rec.call == "Read")
        {
            Field(out, "bytes");
            AppendHex(out, rec.bytes);
        }
        if (rec.call == "Write") Field(out, "count", rec.count);
        if (rec.call == "NextDriver")
        {
            Field(out, "result");
            out += rec.result ? "true" : "false";
            Field(out, "driver", rec.driver);
        }
        else if (rec.call == "Survey")
        {
            Field(out, "survey");
            out += SurveyObject(rec.survey);
        }
        else
            Field(out, "status", rec.status);
        break;
    }
    out += '}';
    return out;
}

bool ReadTrace(std::istream& in, Trace& trace, std::string& error)
{
    trace = Trace{};
    std::string line;
    std::size_t number = 0;
    std::uint64_t calls = 0;
    std::size_t memory = 0;
    const auto fail = [&](const std::string& what)
    {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (true)
    {
        const LineResult got = NextLine(in, line);
        if (got == LineResult::End) break;
        ++number;
        if (got == LineResult::TooLong)
            return fail("longer than " + std::to_string(kMaxLineLength) + " characters");
        // Lines ending in "\r\n" are read like lines ending in "\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line anywhere is a fault, but a newline after the last line is not, since
        // NextLine then returns End.
        if (line.empty()) return fail("an empty line");
        JsonValue value;
        std::string why;
        if (!ParseJson(line, value, why)) return fail(why);
        if (number == 1)
        {
            if (!ReadHeader(value, trace.header, why)) return fail(why);
            continue;
        }
        // Checked before each record, so at most kMaxRecords records are kept.
        if (trace.records.size() >= kMaxRecords)
            return fail("more than " + std::to_string(kMaxRecords) + " records");
        Record rec;
        rec.line = number;
        if (!ReadRecord(value, rec, why)) return fail(why);
        // Only Call records are numbered: their n must run 1, 2, 3 in file order, and events and
        // queries between them do not count.
        if (rec.kind == Record::Kind::Call && rec.n != ++calls)
            return fail("call number " + std::to_string(rec.n) + " where " + std::to_string(calls) +
                        " comes next");
        // Running total of the estimates; the read stops as soon as it passes kMaxTraceMemory, 256
        // MiB.
        memory += MemoryOf(rec);
        if (memory > kMaxTraceMemory)
            return fail("the trace would take more than " +
                        std::to_string(kMaxTraceMemory / (1024 * 1024)) + " MiB to hold");
        trace.records.push_back(std::move(rec));
    }
    // No line at all, not even a header.
    if (number == 0)
    {
        error = "the trace is empty";
        return false;
    }
    return true;
}

// Escapes each byte below 0x20 and 0x7f as \xNN, so an escape character becomes \x1b. The C1
// controls, 0xC2 followed by 0x80 to 0x9F in UTF-8, are escaped byte by byte with both bytes
// consumed; every other byte, other UTF-8 sequences included, is copied unchanged.
std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](unsigned char u)
    {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
        out += escaped;
    };
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto u = static_cast<unsigned char>(text[i]);
        // 0 past the end, so a lone 0xC2 at the end is copied.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (u < 0x20 || u == 0x7f)
            escape(u);
        else if (u == 0xC2 && next >= 0x80 && next <= 0x9F) // U+0080..U+009F, C1 controls
        {
            escape(u);
            escape(next);
            ++i;
        }
        else
            out += text[i];
    }
    return out;
}

// Events become a short phrase; a call becomes its name followed by its texts and arguments. A
// Read shows its requested size instead of its argument list, as "Read of 17 bytes", and a Write
// shows each byte it was handed in hex, as "Write 51 52".
std::string Describe(const Record& rec)
{
    std::string out;
    switch (rec.kind)
    {
    case Record::Kind::Press:
        return "press \"" + std::string(ButtonName(rec.button)) + "\"";
    case Record::Kind::Close:
        return "close the box";
    case Record::Kind::Message:
        return "message \"" + Printable(rec.title) + ": " + Printable(rec.text) + "\"";
    case Record::Kind::End:
        return "the action ends: " + Printable(rec.text);
    case Record::Kind::Query:
        return rec.call;
    case Record::Kind::Call:
        break;
    }
    out = rec.call;
    if (rec.call == "OpenEx" || rec.call == "OpenBySerial")
        out += " \"" + Printable(rec.text) + "\"";
    if (rec.call == "OpenBySerial") out += " serial \"" + Printable(rec.serial) + "\"";
    for (const std::uint32_t a : rec.args)
        if (rec.call != "Read") out += " " + std::to_string(a);
    if (rec.call == "Write")
    {
        // Room for a space, two hex digits and the terminator.
        char hex[4];
        for (std::size_t i = 0; i < rec.bytes.size(); ++i)
        {
            std::snprintf(hex, sizeof hex, " %02x", rec.bytes[i]);
            out += hex;
        }
    }
    if (rec.call == "Read")
        out += " of " + std::to_string(rec.args.empty() ? 0 : rec.args[0]) + " bytes";
    return out;
}

} // namespace updater::trace
