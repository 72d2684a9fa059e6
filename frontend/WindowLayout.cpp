// The window's layout and text fitting: the controls' places for the window's font, and each
// text line shown whole in the largest font that fits it.
#include "frontend/UpdaterWindow.h"

#include "frontend/WindowLanguage.h"
#include "frontend/WindowShared.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

namespace updater
{

namespace
{
constexpr int kTwipsPerPixel = 15;

// The places of the controls, in twips of the client area, as drawn for the usual desktop font.
// Arrange() keeps them for that font and widens the text area below the picture for a larger
// one.
constexpr int kClientTwips[2] = {4710, 4020};
constexpr int kPictureTwips[4] = {1125, 360, 2460, 1860};
constexpr int kDeviceNameTwips[4] = {375, 2400, 3975, 255};
constexpr int kStatusTwips[4] = {360, 2760, 3975, 255};
constexpr int kProgressTwips[4] = {1088, 3270, 2535, 435};

// The smallest share of the window's font a text line is shrunk to, to fit its line: below it
// the text is no longer legible beside the rest of the window, and a line that would need less
// is wrapped instead (the window is laid out so that the lines it shows never need to be). At
// the usual desktop fonts (9 pt) the prompt, the widest line, fits its fixed line at about three
// quarters of the font; the share leaves room below that, so that a font a little wider than
// the one the window was drawn for (the same family's widths differ a few percent between font
// renderers) does not grow the window.
constexpr double kLegibleShare = 0.7;
// No text is shrunk below this size, wrapped or not, whatever the window's font.
constexpr double kSmallestPoints = 6;

double PointsOf(const QFont& font)
{
    return QFontInfo(font).pointSizeF();
}

// The smallest size a line in `font` is shrunk to before it wraps; the layout leaves room for
// the prompt at this size.
double LegiblePoints(const QFont& font)
{
    return std::max(kSmallestPoints, PointsOf(font) * kLegibleShare);
}

QFont AtPoints(QFont font, double points)
{
    font.setPointSizeF(points);
    return font;
}

// The room a push button's style leaves for its caption.
QRect CaptionRoom(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}
} // namespace

void FitText(QLabel* label, const QString& text)
{
    const QFont base = label->parentWidget() ? label->parentWidget()->font() : label->font();
    const QRect room = label->contentsRect().adjusted(1, 0, -1, 0);
    const double full = PointsOf(base);
    const double legible = LegiblePoints(base);
    auto fits = [&](const QFont& font, int flags)
    {
        const QRect need = QFontMetrics(font).boundingRect(room, flags | Qt::AlignCenter, text);
        return room.contains(need);
    };
    QFont font = base;
    double points = full;
    bool wrap = false;
    while (!fits(font, 0))
    {
        if (points <= legible)
        {
            wrap = true;
            break;
        }
        points = std::max(points - 0.5, legible);
        font = AtPoints(base, points);
    }
    if (wrap)
    {
        points = full;
        font = base;
        while (!fits(font, Qt::TextWordWrap) && points - 0.5 >= kSmallestPoints)
        {
            points -= 0.5;
            font = AtPoints(base, points);
        }
    }
    label->setWordWrap(wrap);
    label->setFont(font);
    label->setText(text);
}

QRect UpdaterWindow::FromTwips(int left, int top, int width, int height)
{
    auto px = [](int twips)
    { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); };
    return QRect(px(left), px(top), px(width), px(height));
}

QRect UpdaterWindow::FromTwips(const int (&twips)[4])
{
    return FromTwips(twips[0], twips[1], twips[2], twips[3]);
}

double UpdaterWindow::TextScale() const
{
    const QFontMetricsF metrics(font());
    // The two text lines: one line of the window's font high, and the prompt (the widest line
    // the window shows) wide at a legible size.
    const QRect line = FromTwips(kStatusTwips);
    const double prompt = QFontMetricsF(AtPoints(font(), LegiblePoints(font())))
                              .horizontalAdvance(Shown("Status", kPromptText));
    double scale = std::max({1.0, metrics.height() / line.height(), (prompt + 4) / line.width()});
    // Each caption whole in the room its button's style leaves for it, at the buttons' places
    // for the usual font (the margins around the caption do not grow with the window).
    for (int i = 0; i < 4; ++i)
    {
        const QRect rect = FromTwips(kButtons[i].twips);
        QPushButton probe(WindowText(kButtons[i].caption));
        probe.setFont(font());
        probe.setGeometry(rect);
        const QRect room = CaptionRoom(&probe);
        const double margin = rect.width() - room.width();
        const double vmargin = rect.height() - room.height();
        scale = std::max(scale,
                         (metrics.horizontalAdvance(WindowText(kButtons[i].caption)) + margin + 1) /
                             rect.width());
        scale = std::max(scale, (metrics.height() + vmargin) / rect.height());
    }
    return scale;
}

void UpdaterWindow::Arrange()
{
    const double scale = TextScale();
    const QRect client = FromTwips(0, 0, kClientTwips[0], kClientTwips[1]);
    const QRect picture = FromTwips(kPictureTwips);
    // The text area below the picture grows in proportion; the picture keeps its size and stays
    // centred above it.
    const int top = picture.top() + picture.height();
    auto place = [scale, top](const int(&twips)[4])
    {
        const QRect r = FromTwips(twips);
        auto x = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
        auto y = [scale, top](int v)
        { return top + static_cast<int>(std::lround((v - top) * scale)); };
        const int left = x(r.left()), right = x(r.left() + r.width());
        const int upper = y(r.top()), lower = y(r.top() + r.height());
        return QRect(left, upper, right - left, lower - upper);
    };
    const int width = static_cast<int>(std::lround(client.width() * scale));
    setFixedSize(width, top + static_cast<int>(std::lround((client.height() - top) * scale)));
    picture_->setGeometry(
        QRect(QPoint((width - picture.width()) / 2, picture.top()), picture.size()));
    deviceName_->setGeometry(place(kDeviceNameTwips));
    status_->setGeometry(place(kStatusTwips));
    for (int i = 0; i < 4; ++i) buttons_[i]->setGeometry(place(kButtons[i].twips));
    progress_->setGeometry(place(kProgressTwips));
}

void UpdaterWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::FontChange || !progress_) return;
    // A new font for the window (the desktop's or the application's): the text area is laid
    // out again and the lines fitted anew.
    Arrange();
    FitText(deviceName_, deviceName_->text());
    FitText(status_, status_->text());
}

} // namespace updater
