// The bench panel and the updater it hosts: the panel's controls, the box the updater runs on and
// the link's timing, starting and restarting the updater window and placing it beside the panel.
#include "workbench/BenchPanel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace updater::workbench
{

namespace
{
constexpr int kRefreshMs = 100;
constexpr int kControlsWidth = 390;
constexpr int kWindowGap = 24;
} // namespace

BenchPanel::BenchPanel(const ImageStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName("BenchPanel");
    setWindowTitle("Updater Workbench - simulated box and device");

    auto* controls = new QWidget;
    controls->setMaximumWidth(kControlsWidth);
    auto* left = new QVBoxLayout(controls);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(MakeBoxGroup());
    left->addWidget(MakeDeviceGroup());
    left->addWidget(MakeFaultGroup());
    left->addWidget(MakeTimingGroup());
    left->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(controls);
    layout->addWidget(MakeWatchGroup(), 1);

    SelectType(1, true);
    connect(&refresh_, &QTimer::timeout, this, &BenchPanel::Refresh);
    refresh_.start(kRefreshMs);
}

BenchPanel::~BenchPanel() = default;

QWidget* BenchPanel::MakeBoxGroup()
{
    auto* group = new QGroupBox("Interface box");
    auto* layout = new QVBoxLayout(group);
    boxKind_ = new QComboBox;
    boxKind_->setObjectName("BoxKind");
    for (auto kind :
         {BoxKind::None, BoxKind::DeviceProgrammer, BoxKind::TelemetryStation, BoxKind::SerialLink})
        boxKind_->addItem(kind == BoxKind::None ? "None attached" : BoxName(kind),
                          static_cast<int>(kind));
    boxKind_->setCurrentIndex(1);
    auto* restart = new QPushButton("Restart updater with this box");
    restart->setObjectName("RestartUpdater");
    connect(restart, &QPushButton::clicked, this, &BenchPanel::RestartUpdater);
    auto* row = new QHBoxLayout;
    row->addWidget(boxKind_, 1);
    row->addWidget(restart);
    layout->addLayout(row);
    updaterState_ = new QLabel;
    updaterState_->setObjectName("UpdaterState");
    updaterState_->setWordWrap(true);
    layout->addWidget(updaterState_);
    return group;
}

QWidget* BenchPanel::MakeTimingGroup()
{
    auto* group = new QGroupBox("Timing");
    auto* layout = new QVBoxLayout(group);
    instant_ = new QRadioButton("Instant: transfers cost no time");
    wireTimed_ = new QRadioButton("Wire-timed: a flash takes as long as on real hardware");
    instant_->setObjectName("Instant");
    wireTimed_->setObjectName("WireTimed");
    instant_->setChecked(true);
    connect(wireTimed_, &QRadioButton::toggled, this, &BenchPanel::ApplyTiming);
    layout->addWidget(instant_);
    layout->addWidget(wireTimed_);
    return group;
}

void BenchPanel::RestartUpdater()
{
    if (starting_) return;
    if (window_ && window_->Form().Busy())
    {
        // The action runs below this call: close the window, which closes the link; the action
        // unwinds and the window reports Finished, and the restart follows from there.
        restartPending_ = true;
        updaterState_->setText("Closing the updater window; it restarts once its action has "
                               "unwound.");
        window_->close();
        return;
    }
    StartUpdater();
}

void BenchPanel::StartUpdater()
{
    starting_ = true;
    // The old window closes as the product's would (closing its link) before it goes.
    if (window_ && !window_->Unloaded()) window_->close();
    window_.reset();
    const auto kind = static_cast<BoxKind>(boxKind_->currentData().toInt());
    box_ = std::make_unique<sim::SimBox>(kind, ChosenDevice());
    ApplyTiming();
    ApplyFaults();
    framesBox_ = nullptr;

    window_ = std::make_unique<UpdaterWindow>(*box_, store_);
    static StreamSupportLog log(stderr); // the product's support log, as the product writes it
    window_->Link().SetLog(log);
    // Finished may arrive after this window has been replaced: only the current one counts.
    connect(
        window_.get(), &UpdaterWindow::Finished, this,
        [this, generation = ++windowGeneration_]
        {
            if (generation == windowGeneration_) UpdaterFinished();
        },
        Qt::QueuedConnection);
    updaterState_->setText(QString("Starting the updater on the %1...").arg(BoxName(kind)));
    if (window_->Start())
    {
        PlaceUpdaterWindow();
        updaterState_->setText(QString("Updater running on the %1.").arg(BoxName(kind)));
    }
    else
        updaterState_->setText("The updater found no box, showed \"Hardware Not Present\" and "
                               "ended. Choose a box and restart it.");
    starting_ = false;
    Refresh();
}

void BenchPanel::UpdaterFinished()
{
    if (restartPending_)
    {
        restartPending_ = false;
        StartUpdater();
        return;
    }
    updaterState_->setText("The updater window has closed (the program would end here). "
                           "Restart it to run it again.");
}

void BenchPanel::PlaceUpdaterWindow()
{
    const QScreen* screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect panel = frameGeometry();
    int x = panel.left() - kWindowGap - window_->frameGeometry().width();
    if (screen && x < available.left()) x = available.left();
    window_->move(x, panel.top() + 2 * kWindowGap);
}

void BenchPanel::closeEvent(QCloseEvent* event)
{
    // Closing the window ends any action in it at its next exchange; the event loop then ends.
    restartPending_ = false;
    if (window_ && !window_->Unloaded()) window_->close();
    event->accept();
    QCoreApplication::exit(0);
}

void BenchPanel::ApplyTiming()
{
    if (!box_) return;
    const bool wire = wireTimed_->isChecked();
    box_->clock.timing.wireTimed = wire;
    box_->clock.timing.sleepReal = wire;
}

void BenchPanel::DemoFlash(std::uint8_t typeCode)
{
    SelectType(typeCode, true);
    wireTimed_->setChecked(true);
    ConnectDevice();
    if (!window_ || window_->Unloaded() || window_->Form().Busy()) return;
    window_->Button(0)->click();
    if (window_ && !window_->Unloaded() && !window_->Button(1)->isHidden())
        window_->Button(1)->click();
}

} // namespace updater::workbench
