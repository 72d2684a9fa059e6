// Paints the device map: a grid of small cells, 32 to a row, each row labelled with the address
// of its first byte, in the colours of DeviceMapColor. Hovering a cell names its bytes and state.
#pragma once

#include "workbench/DeviceMap.h"

#include <QColor>
#include <QWidget>
#include <vector>

namespace updater::workbench
{

QColor DeviceMapColor(CellState state);

class DeviceMapView : public QWidget
{
public:
    explicit DeviceMapView(QWidget* parent = nullptr);

    // Shows these cells of cellBytes bytes each; repaints only when something changed.
    void Show(std::vector<CellState> cells, std::size_t cellBytes, std::size_t memoryBytes);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect CellRect(std::size_t index) const;
    int CellSize() const;

    std::vector<CellState> cells_;
    std::size_t cellBytes_ = 1;
    std::size_t memoryBytes_ = 0;
};

} // namespace updater::workbench
