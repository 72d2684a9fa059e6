// Composed texts: the places of a pattern filled once each, in English and through a lookup that
// stands for a translation, with verbatim parts never looked up nor filled again.
#include "texts/ComposedText.h"

#include <gtest/gtest.h>

#include <map>

namespace updater
{
namespace
{

using namespace std::string_literals;

// A lookup that answers a few patterns in German and records every pattern asked for.
struct GermanLookUp
{
    std::vector<std::string> asked;
    std::string operator()(const char* english)
    {
        asked.emplace_back(english);
        static const std::map<std::string, std::string> german = {
            {"Driver tried: %1.", "Versuchter Treiber: %1."},
            {"%1, then %2", "%1, dann %2"},
            {"%1 holds %2, then %1 again", "%2 wird von %1 gehalten, dann wieder von %1"},
        };
        const auto found = german.find(english);
        return found == german.end() ? english : found->second;
    }
};

TEST(ComposedText, FillsEachPlaceOnceInEnglishAndThroughALookUp)
{
    struct Case
    {
        const char* name;
        ComposedText text;
        std::string english, german;
    };
    const Case cases[] = {
        {"a verbatim text", ComposedText::Verbatim("libftdi1"), "libftdi1", "libftdi1"},
        {"a part", ComposedText("Driver tried: %1.").Arg("libftdi1"s), "Driver tried: libftdi1.",
         "Versuchter Treiber: libftdi1."},
        {"a composed part",
         ComposedText("Driver tried: %1.")
             .Arg(ComposedText("%1, then %2").Arg("libftd2xx"s).Arg("libftdi1"s)),
         "Driver tried: libftd2xx, then libftdi1.",
         "Versuchter Treiber: libftd2xx, dann libftdi1."},
        {"places reordered and repeated",
         ComposedText("%1 holds %2, then %1 again").Arg("ftdi_sio"s).Arg("the box"s),
         "ftdi_sio holds the box, then ftdi_sio again",
         "the box wird von ftdi_sio gehalten, dann wieder von ftdi_sio"},
        // A product string is the device's own: what looks like a place in it stays as it is.
        {"a place inside a part", ComposedText("Driver tried: %1.").Arg("%1%2%%"s),
         "Driver tried: %1%2%%.", "Versuchter Treiber: %1%2%%."},
        {"a place without a part, a percent sign, a place at the end",
         ComposedText("100% sure: %1 and %2").Arg("one"s), "100% sure: one and %2",
         "100% sure: one and %2"},
        {"an empty text", ComposedText(), "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.English(), c.english);
        GermanLookUp lookUp;
        EXPECT_EQ(c.text.Rendered(std::ref(lookUp)), c.german);
        for (const std::string& asked : lookUp.asked)
            EXPECT_EQ(asked.find("libftd"), std::string::npos) << "a verbatim part was looked up";
    }
}

TEST(ComposedText, LinesEachEndInANewline)
{
    const TextLines lines = {ComposedText("FTDI devices on the USB bus:"),
                             ComposedText("Driver tried: %1.").Arg("simulated box"s)};
    EXPECT_EQ(English(lines), "FTDI devices on the USB bus:\nDriver tried: simulated box.\n");
    EXPECT_EQ(Rendered(lines, GermanLookUp()),
              "FTDI devices on the USB bus:\nVersuchter Treiber: simulated box.\n");
    EXPECT_EQ(English(TextLines{}), "");
}

} // namespace
} // namespace updater
