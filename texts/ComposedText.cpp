/*
 * Renders a composed text by looking up its pattern and walking it once. Each %1 to %9 that has a
 * part is replaced by that part, rendered through the same lookUp, so nested parts are translated
 * and verbatim parts pass through unchanged. English renders with a lookUp that returns its input.
 */
#include "texts/ComposedText.h"

namespace updater
{

ComposedText ComposedText::Verbatim(std::string text)
{
    ComposedText composed;
    composed.verbatim_ = std::move(text);
    return composed;
}

ComposedText& ComposedText::Arg(std::string verbatim)
{
    parts_.push_back(Verbatim(std::move(verbatim)));
    return *this;
}

ComposedText& ComposedText::Arg(ComposedText part)
{
    parts_.push_back(std::move(part));
    return *this;
}

std::string ComposedText::Rendered(const std::function<std::string(const char*)>& lookUp) const
{
    if (!pattern_) return verbatim_;
    const std::string pattern = lookUp(pattern_);
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // For "%2 of %1" with parts A and B, %2 gives place 1 and so B, and %1 gives place 0 and
        // so A, making "B of A". A %3 there, or a lone trailing %, is copied as it is.
        const std::size_t place = next >= '1' && next <= '9' ? std::size_t(next - '1') : 0;
        if (pattern[i] != '%' || next < '1' || next > '9' || place >= parts_.size())
        {
            text += pattern[i];
            continue;
        }
        text += parts_[place].Rendered(lookUp);
        ++i;
    }
    return text;
}

std::string ComposedText::English() const
{
    return Rendered([](const char* english) { return std::string(english); });
}

std::string Rendered(const TextLines& lines, const std::function<std::string(const char*)>& lookUp)
{
    std::string text;
    for (const ComposedText& line : lines) text += line.Rendered(lookUp) + "\n";
    return text;
}

std::string English(const TextLines& lines)
{
    return Rendered(lines, [](const char* english) { return std::string(english); });
}

} // namespace updater
