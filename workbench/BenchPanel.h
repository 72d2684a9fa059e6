// The bench panel: a second window beside the updater's own, which owns the simulated box the
// updater runs on and lets a person change the world around it: which box is attached (the
// updater is restarted on a fresh box, since it opens the box only at start-up), which device is
// connected (swapped at once, like plugging in another device), faults on the device's replies,
// an unplug, and whether the link costs real time. It also watches the device: a map of its
// memory and the last frames on the wire, refreshed by a timer that keeps running while the
// updater flashes (the updater lets the event loop run between frames).
#pragma once

#include "frontend/UpdaterWindow.h"
#include "images/ImageStore.h"
#include "sim/SimBox.h"

#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace updater::workbench
{

class DeviceMapView;

class BenchPanel : public QWidget
{
    Q_OBJECT
public:
    explicit BenchPanel(const ImageStore& store, QWidget* parent = nullptr);
    ~BenchPanel() override;

    // Starts the updater window on a fresh box of the chosen kind. While the updater is busy,
    // its window is closed first (the action unwinds) and the restart follows.
    void RestartUpdater();
    // Connects a device of this type (the bench's usual version and hardware code), makes the
    // link wire-timed, and clicks "Find Device" and then "Flash Device" in the updater window.
    void DemoFlash(std::uint8_t typeCode);

    UpdaterWindow* Window() const { return window_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* MakeBoxGroup();
    QWidget* MakeDeviceGroup();
    QWidget* MakeFaultGroup();
    QWidget* MakeTimingGroup();
    QWidget* MakeWatchGroup();

    void StartUpdater();
    void UpdaterFinished();
    void PlaceUpdaterWindow();
    void SelectType(std::uint8_t typeCode, bool withDefaults);
    void RowChosen(int index);
    void TypeCodeChanged(int code);
    sim::DeviceSetup ChosenDevice() const;
    void ConnectDevice();
    void ApplyFaults();
    void ApplyTiming();
    void Refresh();
    void ShowFrames();

    const ImageStore& store_;
    // The box outlives the window that drives it: declared first, destroyed last.
    std::unique_ptr<sim::SimBox> box_;
    std::unique_ptr<UpdaterWindow> window_;
    int windowGeneration_ = 0; // counts the windows started, to tell their Finished apart
    bool restartPending_ = false;
    bool starting_ = false;

    QComboBox* boxKind_ = nullptr;
    QLabel* updaterState_ = nullptr;

    QComboBox* deviceRow_ = nullptr;
    QSpinBox* typeCode_ = nullptr;
    QSpinBox* version_ = nullptr;
    QSpinBox* hardware_ = nullptr;
    QSpinBox* rfMajor_ = nullptr;
    QSpinBox* rfMinor_ = nullptr;
    QCheckBox* programmingMode_ = nullptr;

    std::map<sim::FaultKind, QCheckBox*> faultKinds_;
    QComboBox* faultWhen_ = nullptr;
    QDoubleSpinBox* faultRate_ = nullptr;
    QSpinBox* faultSeed_ = nullptr;
    QSpinBox* faultAt_ = nullptr;
    QComboBox* faultCommand_ = nullptr;
    QCheckBox* unplug_ = nullptr;
    QSpinBox* unplugAfter_ = nullptr;
    QLabel* faultState_ = nullptr;

    QRadioButton* instant_ = nullptr;
    QRadioButton* wireTimed_ = nullptr;

    DeviceMapView* map_ = nullptr;
    QLabel* mapCaption_ = nullptr;
    QLabel* counters_ = nullptr;
    QPlainTextEdit* frames_ = nullptr;

    QTimer refresh_;
    const sim::SimBox* framesBox_ = nullptr; // the box and log length the frame list shows
    std::size_t framesLogSize_ = 0;
};

} // namespace updater::workbench
