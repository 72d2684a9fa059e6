// What the window's source files share: the buttons' captions and places, the help texts of the
// status line and the progress bar, and fitting a text to its line.
#pragma once

#include <QtGlobal>

class QLabel;
class QString;

namespace updater
{

// In English; the window shows them through tr("Window", ...).
constexpr const char* kProgressHelp =
    QT_TRANSLATE_NOOP("Window", "How much of the device has been written and read back");
constexpr const char* kStatusHelp =
    QT_TRANSLATE_NOOP("Window", "What the updater is doing, or how the last step ended");

// A text of the window's own in the user's language (context "Window").
QString WindowText(const char* english);

// The four buttons: their English captions (the support log names them so), and their places in
// twips of the client area as drawn for the usual desktop font (the other controls' places are with
// the layout, WindowLayout.cpp).
constexpr struct
{
    const char* caption;
    int twips[4];
} kButtons[4] = {
    {QT_TRANSLATE_NOOP("Window", "Find Device"), {1448, 3240, 1815, 495}},
    {QT_TRANSLATE_NOOP("Window", "Flash Device"), {608, 3240, 1455, 495}},
    {QT_TRANSLATE_NOOP("Window", "Abort Flash"), {2648, 3240, 1455, 495}},
    {QT_TRANSLATE_NOOP("Window", "Ok!"), {1815, 3240, 1080, 495}},
};

// Shows `text` on `label` whole: in the window's font where it fits the line's width and height,
// else in the largest smaller font that does, down to a legible size. A text that does not fit
// even then is wrapped onto more lines (down to the smallest size), rather than cut off.
void FitText(QLabel* label, const QString& text);

} // namespace updater
