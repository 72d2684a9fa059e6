// A text put together from parts: an English pattern marked for translation, whose places %1 to
// %9 are filled by parts that are either verbatim (a name, a number, what a device or the system
// said) or composed texts themselves. updater-cli and standard error say it in English; the
// window says it in the user's language by looking up each pattern, and no verbatim part is ever
// looked up or changed.
#pragma once

#include "texts/Translatable.h"

#include <functional>
#include <string>
#include <vector>

namespace updater
{

class ComposedText
{
public:
    ComposedText() = default;
    // `pattern` is a text marked with UPDATER_TEXT; it must outlive the composed text (a literal).
    explicit ComposedText(const char* pattern) : pattern_(pattern) {}
    static ComposedText Verbatim(std::string text);

    // Fills the next place: %1 with the first part given, %2 with the second, ...
    ComposedText& Arg(std::string verbatim);
    ComposedText& Arg(ComposedText part);
    // A bare literal could be a name or a pattern: the caller says which, with std::string or
    // ComposedText, so that a marked pattern is never passed as a verbatim part by mistake.
    ComposedText& Arg(const char*) = delete;

    // The pattern looked up by `lookUp` (an English pattern in, its translation out) with its
    // places filled, each part rendered the same way. The places are filled in one pass, so a %1
    // inside a part (a product string can hold anything) is not filled again. A place without a
    // part stays as it is.
    std::string Rendered(const std::function<std::string(const char*)>& lookUp) const;
    std::string English() const;

private:
    const char* pattern_ = nullptr; // null: the text is verbatim_
    std::string verbatim_;
    std::vector<ComposedText> parts_;
};

// Lines of composed text, such as the details of a message.
using TextLines = std::vector<ComposedText>;

// Each line rendered, each ending in a newline.
std::string Rendered(const TextLines& lines, const std::function<std::string(const char*)>& lookUp);
std::string English(const TextLines& lines);

} // namespace updater
