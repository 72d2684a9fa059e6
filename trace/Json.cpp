#include "trace/Json.h"

#include <cstdio>

namespace updater::trace
{

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text)
    {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += c;
        }
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (u < 0x20 || u == 0x7f)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        }
        else
            out += c;
    }
    out += '"';
}

const JsonValue* JsonValue::Field(std::string_view name) const
{
    for (const JsonField& field : fields)
        if (field.name == name) return &field.value;
    return nullptr;
}

namespace
{
constexpr int kMaxDepth = 8;
constexpr std::size_t kMaxFields = 64;
constexpr std::uint64_t kMaxNumber = std::uint64_t{1} << 53;

class Parser
{
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool Whole(JsonValue& value, std::string& error)
    {
        if (!Value(value, 0))
        {
            error = error_ + " at column " + std::to_string(at_ + 1);
            return false;
        }
        Space();
        if (at_ != text_.size())
        {
            error = "text after the end of the value at column " + std::to_string(at_ + 1);
            return false;
        }
        return true;
    }

private:
    bool Fail(const char* what)
    {
        error_ = what;
        return false;
    }
    void Space()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }
    bool Word(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word) return Fail("an unknown word");
        at_ += word.size();
        return true;
    }

    bool Value(JsonValue& v, int depth)
    {
        Space();
        if (at_ >= text_.size()) return Fail("the line ends where a value should be");
        const char c = text_[at_];
        if (c == '{' || c == '[')
        {
            if (depth >= kMaxDepth) return Fail("values nested too deep");
            return c == '{' ? Object(v, depth + 1) : Array(v, depth + 1);
        }
        if (c == '"')
        {
            v.kind = JsonValue::Kind::String;
            return String(v.string);
        }
        if (c >= '0' && c <= '9') return Number(v);
        if (c == '-') return Fail("a negative number");
        if (c == 't' || c == 'f')
        {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = c == 't';
            return Word(c == 't' ? "true" : "false");
        }
        if (c == 'n')
        {
            v.kind = JsonValue::Kind::Null;
            return Word("null");
        }
        return Fail("an unexpected character");
    }

    bool Number(JsonValue& v)
    {
        v.kind = JsonValue::Kind::Number;
        if (text_[at_] == '0' && at_ + 1 < text_.size() && text_[at_ + 1] >= '0' &&
            text_[at_ + 1] <= '9')
            return Fail("a number with a leading zero");
        std::uint64_t n = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
        {
            n = n * 10 + static_cast<std::uint64_t>(text_[at_] - '0');
            if (n > kMaxNumber) return Fail("a number too large");
            ++at_;
        }
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
            return Fail("a number that is not whole");
        v.number = n;
        return true;
    }

    static void AppendUtf8(std::string& out, std::uint32_t cp)
    {
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool Hex4(std::uint32_t& cp)
    {
        if (at_ + 4 > text_.size()) return Fail("a \\u escape cut short");
        cp = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char h = text_[at_++];
            cp <<= 4;
            if (h >= '0' && h <= '9')
                cp |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                cp |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                cp |= static_cast<std::uint32_t>(h - 'A' + 10);
            else
                return Fail("a \\u escape that is not hexadecimal");
        }
        return true;
    }

    bool String(std::string& out)
    {
        ++at_; // the opening quote
        while (true)
        {
            if (at_ >= text_.size()) return Fail("a string without its closing quote");
            const char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("a control character in a string");
            if (c != '\\')
            {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return Fail("a string without its closing quote");
            const char e = text_[at_++];
            switch (e)
            {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
            {
                std::uint32_t cp = 0;
                if (!Hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("a lone low surrogate");
                if (cp >= 0xD800 && cp <= 0xDBFF)
                {
                    std::uint32_t low = 0;
                    if (text_.substr(at_, 2) != "\\u") return Fail("a lone high surrogate");
                    at_ += 2;
                    if (!Hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone high surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                return Fail("an unknown escape in a string");
            }
        }
    }

    bool Array(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Array;
        ++at_;
        Space();
        if (at_ < text_.size() && text_[at_] == ']')
        {
            ++at_;
            return true;
        }
        while (true)
        {
            v.items.emplace_back();
            if (!Value(v.items.back(), depth)) return false;
            Space();
            if (at_ >= text_.size()) return Fail("an array without its closing bracket");
            const char c = text_[at_++];
            if (c == ']') return true;
            if (c != ',') return Fail("a missing comma in an array");
        }
    }

    bool Object(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Object;
        ++at_;
        Space();
        if (at_ < text_.size() && text_[at_] == '}')
        {
            ++at_;
            return true;
        }
        while (true)
        {
            Space();
            if (at_ >= text_.size() || text_[at_] != '"') return Fail("a field without its name");
            std::string name;
            if (!String(name)) return false;
            if (v.fields.size() >= kMaxFields) return Fail("an object with too many fields");
            if (v.Field(name) != nullptr) return Fail("a field named twice");
            Space();
            if (at_ >= text_.size() || text_[at_] != ':') return Fail("a field without its colon");
            ++at_;
            v.fields.emplace_back();
            v.fields.back().name = std::move(name);
            if (!Value(v.fields.back().value, depth)) return false;
            Space();
            if (at_ >= text_.size()) return Fail("an object without its closing brace");
            const char c = text_[at_++];
            if (c == '}') return true;
            if (c != ',') return Fail("a missing comma in an object");
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string error_;
};
} // namespace

bool ParseJson(std::string_view text, JsonValue& value, std::string& error)
{
    value = JsonValue{};
    return Parser(text).Whole(value, error);
}

} // namespace updater::trace
