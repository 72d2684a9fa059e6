// The window's progress bar. A flash moves it thousands of steps, one per exchange. It draws
// the flash's progress to the pixel, but takes it as its value (the one a screen reader is told
// of, with one accessibility event per value) only every twentieth of its range and at either
// end: a screen reader is not flooded with a hundred events a flash, and a step that moves no
// pixel costs no more than a comparison.
#pragma once

#include <QProgressBar>
#include <QStyleOptionProgressBar>

namespace updater
{

class FlashProgressBar : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;

    // The flash's progress: drawn when it moves the bar by a pixel, announced when it has moved
    // a twentieth of the range since the last announced value, goes back, or reaches either end.
    void SetProgress(int value)
    {
        const qint64 span = qint64(maximum()) - minimum();
        const bool atEnd = value <= minimum() || value >= maximum();
        const qint64 ahead = qint64(value) - this->value();
        if (atEnd || ahead < 0 || ahead * kAnnouncedSteps >= span)
        {
            shown_ = value;
            setValue(value); // repaints the bar itself when the drawing changes
            return;
        }
        if (Pixel(value) != Pixel(shown_))
        {
            shown_ = value;
            update(); // drawn at the next pass of the event loop
        }
    }
    // What the bar draws (its value() is what was last announced).
    int Shown() const { return shown_; }

    static constexpr int kAnnouncedSteps = 20;

protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override
    {
        QProgressBar::initStyleOption(option);
        if (shown_ >= minimum() && shown_ <= maximum()) option->progress = shown_;
    }

private:
    // The bar's filled width in pixels for `value`, to the precision of the drawing.
    int Pixel(int value) const
    {
        const qint64 span = qint64(maximum()) - minimum();
        if (span <= 0) return 0;
        return static_cast<int>((qint64(value) - minimum()) * width() / span);
    }

    int shown_ = 0;
};

} // namespace updater
