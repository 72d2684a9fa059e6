// What the window's source files share: the buttons' captions and places, the help texts of the
// status line and the progress bar, and fitting a text to its line.
#pragma once

class QLabel;
class QString;

namespace updater
{

constexpr const char* kProgressHelp = "How much of the device has been written and read back";
constexpr const char* kStatusHelp = "What the updater is doing, or how the last step ended";

// The four buttons: their captions, and their places in twips of the client area as drawn for
// the usual desktop font (the other controls' places are with the layout, WindowLayout.cpp).
constexpr struct
{
    const char* caption;
    int twips[4];
} kButtons[4] = {
    {"Find Device", {1448, 3240, 1815, 495}},
    {"Flash Device", {608, 3240, 1455, 495}},
    {"Abort Flash", {2648, 3240, 1455, 495}},
    {"Ok!", {1815, 3240, 1080, 495}},
};

// Shows `text` on `label` whole: in the window's font where it fits the line's width and height,
// else in the largest smaller font that does, down to a legible size. A text that does not fit
// even then is wrapped onto more lines (down to the smallest size), rather than cut off.
void FitText(QLabel* label, const QString& text);

} // namespace updater
