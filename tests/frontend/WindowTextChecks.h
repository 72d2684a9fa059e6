// Checks shared by the window's text tests: a label's or a button's text drawn whole.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

namespace updater
{

// Where the label draws its text, and where its text's ink and line boxes reach.
inline void ExpectWhole(const QLabel* label)
{
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect need = QFontMetrics(label->font()).boundingRect(room, flags, label->text());
    EXPECT_TRUE(room.contains(need))
        << label->objectName().toStdString() << ": \"" << label->text().toStdString() << "\" needs "
        << need.width() << " x " << need.height() << " in " << room.width() << " x "
        << room.height();
}

// The button's caption, whole in the room its style leaves for it.
inline void ExpectCaptionWhole(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QRect need =
        QFontMetrics(button->font()).boundingRect(room, Qt::AlignCenter, button->text());
    EXPECT_TRUE(room.contains(need))
        << "\"" << button->text().toStdString() << "\" needs " << need.width() << " x "
        << need.height() << " in " << room.width() << " x " << room.height();
}

} // namespace updater
