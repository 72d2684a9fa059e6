// The little JSON a trace needs: writing string literals, and reading one line's value with
// limits, so that a trace from anywhere is read in bounded time and memory. Numbers are
// whole and not negative (every number of a trace is a count, a status, a time or a byte).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace updater::trace
{

// Appends `text` as a JSON string literal: quotes, backslashes and control characters escaped,
// anything else (UTF-8 included) as it is.
void AppendJsonString(std::string& out, std::string_view text);

struct JsonField;

struct JsonValue
{
    enum class Kind
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t number = 0;
    std::string string;
    std::vector<JsonValue> items;  // Array
    std::vector<JsonField> fields; // Object, in their order

    // The field of this name, or null when there is none (or this is no object).
    const JsonValue* Field(std::string_view name) const;
};

struct JsonField
{
    std::string name;
    JsonValue value;
};

// Parses one whole JSON text. On a fault returns false and says what and at which column
// (counted from 1) in `error`. Nesting deeper than 8, a number above 2^53 and a duplicate
// field name are faults too.
bool ParseJson(std::string_view text, JsonValue& value, std::string& error);

} // namespace updater::trace
