#include "workbench/DeviceMapView.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace updater::workbench
{

namespace
{
constexpr int kColumns = 32;
constexpr int kRowsShown = 16; // room for the largest memory at 32 bytes a cell
constexpr int kLabelWidth = 56;
constexpr int kLargestCell = 13;

QString Hex4(std::size_t n)
{
    return "0x" + QString("%1").arg(n, 4, 16, QChar('0')).toUpper();
}
} // namespace

QColor DeviceMapColor(CellState state)
{
    switch (state)
    {
    case CellState::Untouched:
        return QColor(0xD8, 0xD8, 0xD8);
    case CellState::Written:
        return QColor(0xF2, 0xB1, 0x1B);
    case CellState::Verified:
        return QColor(0x3C, 0xA0, 0x46);
    case CellState::Differs:
        return QColor(0xD6, 0x2F, 0x2F);
    }
    return Qt::black;
}

DeviceMapView::DeviceMapView(QWidget* parent) : QWidget(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DeviceMapView::Show(std::vector<CellState> cells, std::size_t cellBytes,
                         std::size_t memoryBytes)
{
    if (cells == cells_ && cellBytes == cellBytes_ && memoryBytes == memoryBytes_) return;
    cells_ = std::move(cells);
    cellBytes_ = std::max<std::size_t>(cellBytes, 1);
    memoryBytes_ = memoryBytes;
    update();
}

QSize DeviceMapView::sizeHint() const
{
    return QSize(kLabelWidth + kColumns * kLargestCell + 1, kRowsShown * kLargestCell + 1);
}

int DeviceMapView::CellSize() const
{
    return std::clamp((width() - kLabelWidth - 1) / kColumns, 4, kLargestCell);
}

QRect DeviceMapView::CellRect(std::size_t index) const
{
    const int size = CellSize();
    const int column = static_cast<int>(index % kColumns);
    const int row = static_cast<int>(index / kColumns);
    return QRect(kLabelWidth + column * size, row * size, size - 1, size - 1);
}

void DeviceMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (cells_.empty())
    {
        painter.drawText(rect(), Qt::AlignCenter, "No device connected to the box");
        return;
    }
    const int size = CellSize();
    for (std::size_t i = 0; i < cells_.size(); ++i)
        painter.fillRect(CellRect(i), DeviceMapColor(cells_[i]));
    painter.setPen(palette().color(QPalette::WindowText));
    const std::size_t rowBytes = kColumns * cellBytes_;
    for (std::size_t row = 0; row * kColumns < cells_.size(); ++row)
    {
        const QRect label(0, static_cast<int>(row) * size, kLabelWidth - 6, size);
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, Hex4(row * rowBytes));
    }
}

bool DeviceMapView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const QPoint at = static_cast<QHelpEvent*>(event)->pos();
    for (std::size_t i = 0; i < cells_.size(); ++i)
    {
        if (!CellRect(i).adjusted(0, 0, 1, 1).contains(at)) continue;
        const std::size_t first = i * cellBytes_;
        const std::size_t last = std::min(memoryBytes_, first + cellBytes_) - 1;
        QToolTip::showText(
            static_cast<QHelpEvent*>(event)->globalPos(),
            QString("Bytes %1-%2: %3").arg(Hex4(first), Hex4(last), CellStateName(cells_[i])),
            this);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace updater::workbench
