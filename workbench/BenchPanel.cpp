#include "workbench/BenchPanel.h"

#include "identify/DeviceTypeTable.h"
#include "workbench/DeviceMapView.h"
#include "workbench/HeadlessRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace updater::workbench
{

namespace
{
constexpr std::size_t kCellBytes = 32;
constexpr int kRefreshMs = 100;
constexpr int kFramesShown = 24;
constexpr int kBytesShownPerFrame = 12;
constexpr int kControlsWidth = 390;
constexpr int kWindowGap = 24;

constexpr int kUnknownRow = -1;

enum FaultWhen
{
    kNever,
    kAtRandom,
    kOnce,
};

QString Seconds(std::uint64_t us)
{
    return QString::number(us / 1e6, 'f', 4) + " s";
}

QSpinBox* ByteSpin(int value, bool hex)
{
    auto* spin = new QSpinBox;
    spin->setRange(0, 255);
    if (hex)
    {
        spin->setDisplayIntegerBase(16);
        spin->setPrefix("0x");
    }
    spin->setValue(value);
    return spin;
}

// The letters a frame opens with and, for requests carrying one, its address: "WM 4092". An
// address byte may itself look like a letter, so only "QRV" is taken as three letters. Replies
// (and the Serial Link's echo) show their letters only.
QString FrameTitle(const std::vector<std::uint8_t>& bytes, bool request)
{
    const auto letter = [&bytes](std::size_t i)
    { return i < bytes.size() && bytes[i] >= 'A' && bytes[i] <= 'Z'; };
    if (bytes.size() >= 3 && bytes[0] == 'Q' && bytes[1] == 'R' && bytes[2] == 'V') return "QRV";
    if (!letter(0) || !letter(1)) return "";
    QString title = QString(QChar(bytes[0])) + QChar(bytes[1]);
    if (request && (title == "WM" || title == "RM" || title == "EX") && bytes.size() >= 4)
        title += " " + QString::number(bytes[2] | (bytes[3] << 8));
    return title;
}

QString FrameLine(const sim::DriverCall& call)
{
    const bool sent = call.name == "Write";
    QString line = QString("%1 %2 %3 ")
                       .arg(Seconds(call.atUs), 10)
                       .arg(sent ? "->" : "<-")
                       .arg(FrameTitle(call.bytes, sent), -8);
    if (call.bytes.empty()) return line + (sent ? "(not sent)" : "(nothing arrived)");
    const std::size_t shown = std::min<std::size_t>(call.bytes.size(), kBytesShownPerFrame);
    for (std::size_t i = 0; i < shown; ++i)
        line += QString("%1 ").arg(call.bytes[i], 2, 16, QChar('0')).toUpper();
    if (shown < call.bytes.size()) line += QString("..%1 bytes").arg(call.bytes.size());
    return line;
}

QWidget* Swatch(CellState state)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 8, 0);
    auto* colour = new QLabel;
    colour->setFixedSize(12, 12);
    colour->setStyleSheet(QString("background: %1").arg(DeviceMapColor(state).name()));
    layout->addWidget(colour);
    layout->addWidget(new QLabel(CellStateName(state)));
    return row;
}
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

QWidget* BenchPanel::MakeDeviceGroup()
{
    auto* group = new QGroupBox("Device");
    auto* form = new QFormLayout(group);
    deviceRow_ = new QComboBox;
    deviceRow_->setObjectName("DeviceRow");
    for (const auto& row : DeviceTypeRows())
        deviceRow_->addItem(QString("%1  %2").arg(row.key).arg(row.displayName), row.key);
    deviceRow_->addItem("Other type code", kUnknownRow);
    connect(deviceRow_, &QComboBox::activated, this, &BenchPanel::RowChosen);
    form->addRow("Type", deviceRow_);

    typeCode_ = ByteSpin(1, false);
    typeCode_->setObjectName("TypeCode");
    connect(typeCode_, &QSpinBox::valueChanged, this, &BenchPanel::TypeCodeChanged);
    form->addRow("Type code", typeCode_);
    version_ = ByteSpin(0x17, true);
    form->addRow("Installed version", version_);
    hardware_ = ByteSpin(10, false);
    form->addRow("Hardware code", hardware_);
    rfMajor_ = ByteSpin(32, false);
    rfMinor_ = ByteSpin(24, false);
    auto* rf = new QHBoxLayout;
    rf->addWidget(rfMajor_);
    rf->addWidget(rfMinor_);
    form->addRow("RF firmware pair", rf);
    programmingMode_ = new QCheckBox("In programming mode");
    programmingMode_->setChecked(true);
    form->addRow(programmingMode_);
    auto* connectButton = new QPushButton("Connect this device");
    connectButton->setObjectName("ConnectDevice");
    connectButton->setToolTip("Replaces the device behind the box at once; the updater keeps "
                              "running and finds the new device at its next exchange.");
    connect(connectButton, &QPushButton::clicked, this, &BenchPanel::ConnectDevice);
    form->addRow(connectButton);
    return group;
}

QWidget* BenchPanel::MakeFaultGroup()
{
    auto* group = new QGroupBox("Faults between the box and the device");
    auto* layout = new QVBoxLayout(group);
    const std::pair<sim::FaultKind, const char*> kinds[] = {
        {sim::FaultKind::RefusedWrite, "Refused writes"},
        {sim::FaultKind::WrongByte, "Wrong read-back bytes"},
        {sim::FaultKind::NoReply, "Lost replies"},
        {sim::FaultKind::ShortReply, "Short replies"},
        {sim::FaultKind::SplitReply, "Replies in two pieces"},
        {sim::FaultKind::WrongChecksum, "Wrong checksum"},
        {sim::FaultKind::WrongLetters, "Wrong letters"},
        {sim::FaultKind::LateReply, "Late replies"},
        {sim::FaultKind::DuplicatedReply, "Duplicated replies"},
        {sim::FaultKind::ExtraByte, "An extra byte"},
        {sim::FaultKind::RequestBitFlip, "Bits flipped in requests"},
        {sim::FaultKind::AckedNotStored, "Writes acknowledged, not stored"},
    };
    auto* grid = new QGridLayout;
    int i = 0;
    for (const auto& [kind, text] : kinds)
    {
        auto* box = new QCheckBox(text);
        box->setObjectName(QString("Fault %1").arg(sim::FaultName(kind)));
        faultKinds_[kind] = box;
        grid->addWidget(box, i / 2, i % 2);
        ++i;
    }
    layout->addLayout(grid);

    auto* form = new QFormLayout;
    faultWhen_ = new QComboBox;
    faultWhen_->setObjectName("FaultWhen");
    faultWhen_->addItems({"Never", "At random", "Once, at one exchange"});
    form->addRow("When", faultWhen_);
    faultRate_ = new QDoubleSpinBox;
    faultRate_->setRange(0.1, 100);
    faultRate_->setDecimals(1);
    faultRate_->setSuffix(" %");
    faultRate_->setValue(2);
    faultSeed_ = new QSpinBox;
    faultSeed_->setRange(0, 1'000'000);
    faultSeed_->setPrefix("seed ");
    faultSeed_->setValue(1);
    auto* random = new QHBoxLayout;
    random->addWidget(faultRate_, 1);
    random->addWidget(faultSeed_);
    form->addRow("Random, rate", random);
    faultCommand_ = new QComboBox;
    faultCommand_->addItems({"any request", "WM", "RM", "QRV", "IF", "EX"});
    form->addRow("Random, only for", faultCommand_);
    faultAt_ = new QSpinBox;
    faultAt_->setRange(1, 1'000'000);
    faultAt_->setValue(100);
    faultAt_->setPrefix("exchange ");
    faultAt_->setSuffix(" from now");
    form->addRow("Once, at", faultAt_);
    unplug_ = new QCheckBox("Unplug the box after");
    unplug_->setObjectName("Unplug");
    unplugAfter_ = new QSpinBox;
    unplugAfter_->setObjectName("UnplugAfter");
    unplugAfter_->setRange(0, 1'000'000);
    unplugAfter_->setValue(500);
    unplugAfter_->setSuffix(" more exchanges");
    form->addRow(unplug_, unplugAfter_);
    layout->addLayout(form);

    auto* apply = new QPushButton("Apply faults");
    apply->setObjectName("ApplyFaults");
    connect(apply, &QPushButton::clicked, this, &BenchPanel::ApplyFaults);
    layout->addWidget(apply);
    faultState_ = new QLabel("No faults.");
    faultState_->setObjectName("FaultState");
    faultState_->setWordWrap(true);
    layout->addWidget(faultState_);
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

QWidget* BenchPanel::MakeWatchGroup()
{
    auto* group = new QGroupBox("Device memory and the wire");
    auto* layout = new QVBoxLayout(group);
    mapCaption_ = new QLabel;
    mapCaption_->setWordWrap(true);
    layout->addWidget(mapCaption_);
    map_ = new DeviceMapView;
    map_->setObjectName("DeviceMap");
    layout->addWidget(map_);
    auto* legend = new QHBoxLayout;
    for (auto state :
         {CellState::Untouched, CellState::Written, CellState::Verified, CellState::Differs})
        legend->addWidget(Swatch(state));
    legend->addStretch(1);
    layout->addLayout(legend);
    counters_ = new QLabel;
    counters_->setObjectName("Counters");
    layout->addWidget(counters_);
    layout->addWidget(new QLabel("Last frames on the wire (-> sent by the updater, <- received):"));
    frames_ = new QPlainTextEdit;
    frames_->setObjectName("Frames");
    frames_->setReadOnly(true);
    frames_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(fixed.pointSizeF() * 0.9);
    frames_->setFont(fixed);
    layout->addWidget(frames_, 1);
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

void BenchPanel::SelectType(std::uint8_t typeCode, bool withDefaults)
{
    const QSignalBlocker blockCode(typeCode_);
    const QSignalBlocker blockRow(deviceRow_);
    typeCode_->setValue(typeCode);
    const int index = deviceRow_->findData(typeCode);
    deviceRow_->setCurrentIndex(index >= 0 ? index : deviceRow_->findData(kUnknownRow));
    const auto row = FindDeviceType(typeCode);
    if (withDefaults && row && row->key == typeCode)
    {
        const sim::DeviceSetup setup = BenchSetupFor(*row);
        version_->setValue(setup.installedVersion);
        hardware_->setValue(setup.hardwareCode);
    }
}

void BenchPanel::RowChosen(int index)
{
    const int key = deviceRow_->itemData(index).toInt();
    if (key == kUnknownRow)
    {
        // A code the updater finds no row for: the first one from the current code on.
        int code = typeCode_->value();
        for (int n = 0; n < 256; ++n, code = (code + 1) % 256)
            if (!FindDeviceType(static_cast<std::uint8_t>(code))) break;
        SelectType(static_cast<std::uint8_t>(code), false);
        typeCode_->setFocus();
        return;
    }
    SelectType(static_cast<std::uint8_t>(key), true);
}

void BenchPanel::TypeCodeChanged(int code)
{
    SelectType(static_cast<std::uint8_t>(code), false);
}

sim::DeviceSetup BenchPanel::ChosenDevice() const
{
    sim::DeviceSetup setup;
    setup.inProgrammingMode = programmingMode_->isChecked();
    setup.typeCode = static_cast<std::uint8_t>(typeCode_->value());
    setup.installedVersion = static_cast<std::uint8_t>(version_->value());
    setup.hardwareCode = static_cast<std::uint8_t>(hardware_->value());
    setup.rfMajor = static_cast<std::uint8_t>(rfMajor_->value());
    setup.rfMinor = static_cast<std::uint8_t>(rfMinor_->value());
    return setup;
}

void BenchPanel::ConnectDevice()
{
    if (!box_) return;
    box_->device = std::make_unique<sim::SimDevice>(ChosenDevice());
    ApplyFaults(); // the new device gets the faults the panel shows, counted from its start
    framesBox_ = nullptr;
    Refresh();
}

void BenchPanel::ApplyFaults()
{
    if (!box_) return;
    sim::SimDevice* device = box_->device.get();
    if (!device)
    {
        faultState_->setText("No device is connected to the box.");
        return;
    }
    const int now = device->ExchangeCount();
    sim::FaultPlan plan;
    QStringList kinds;
    for (const auto& [kind, box] : faultKinds_)
        if (box->isChecked())
        {
            plan.kinds.push_back(kind);
            kinds << sim::FaultName(kind);
        }
    QStringList active;
    const int when = faultWhen_->currentIndex();
    if (!plan.kinds.empty() && when == kAtRandom)
    {
        plan.rate = faultRate_->value() / 100.0;
        plan.seed = static_cast<std::uint32_t>(faultSeed_->value());
        if (faultCommand_->currentIndex() > 0)
            plan.onlyCommand = faultCommand_->currentText().toStdString();
        active << QString("%1 at random, %2 % of %3 (seed %4)")
                      .arg(kinds.join(", "))
                      .arg(faultRate_->value())
                      .arg(plan.onlyCommand.empty()
                               ? QString("exchanges")
                               : QString::fromStdString(plan.onlyCommand) + " requests")
                      .arg(plan.seed);
    }
    else if (!plan.kinds.empty() && when == kOnce)
    {
        const int at = now + faultAt_->value();
        for (auto kind : plan.kinds) plan.at.push_back({at, kind});
        plan.kinds.clear();
        active << QString("%1 at exchange %2").arg(kinds.join(", ")).arg(at);
    }
    else
        plan.kinds.clear();
    box_->unplugAfterExchanges = unplug_->isChecked() ? now + unplugAfter_->value() : -1;
    if (unplug_->isChecked())
        active << QString("the box unplugs at exchange %1").arg(box_->unplugAfterExchanges);

    device->SetFaults(std::move(plan));
    faultState_->setText(active.isEmpty() ? "No faults." : "Active: " + active.join("; ") + ".");
}

void BenchPanel::ApplyTiming()
{
    if (!box_) return;
    const bool wire = wireTimed_->isChecked();
    box_->clock.timing.wireTimed = wire;
    box_->clock.timing.sleepReal = wire;
}

void BenchPanel::Refresh()
{
    if (!box_) return;
    const sim::SimDevice* device = box_->device.get();
    if (device)
    {
        std::span<const std::uint8_t> image;
        if (window_) image = window_->Form().state.ImageData;
        const bool compared = image.size() == device->memory.size();
        map_->Show(ClassifyCells(MemoryOf(*device), image, kCellBytes), kCellBytes,
                   device->memory.size());
        mapCaption_->setText(
            QString("Memory of the device (type code %1%2): %3 bytes, %4 to a cell. %5")
                .arg(device->Setup().typeCode)
                .arg(device->Setup().inProgrammingMode ? "" : ", not in programming mode")
                .arg(device->memory.size())
                .arg(kCellBytes)
                .arg(compared ? "Compared with the image the updater is writing."
                              : "The updater holds no image of this size now (a loader or "
                                "nothing): only writes and read-backs show."));
    }
    else
    {
        map_->Show({}, kCellBytes, 0);
        mapCaption_->setText("No device is connected to the box.");
    }
    const char* state = box_->unplugged ? "unplugged" : box_->open ? "open" : "closed";
    counters_->setText(QString("Exchanges %1    sent %2 bytes    received %3 bytes\n"
                               "Link time %4    %5 %6    hand-overs (EX) %7")
                           .arg(device ? device->ExchangeCount() : 0)
                           .arg(box_->bytesOut)
                           .arg(box_->bytesIn)
                           .arg(Seconds(box_->clock.NowUs()))
                           .arg(BoxName(box_->kind))
                           .arg(state)
                           .arg(device ? device->handOvers.size() : 0));
    ShowFrames();
}

void BenchPanel::ShowFrames()
{
    if (framesBox_ == box_.get() && framesLogSize_ == box_->log.size()) return;
    framesBox_ = box_.get();
    framesLogSize_ = box_->log.size();
    // From the end of the log back, so the work stays small however long the log grows.
    QStringList lines;
    for (auto it = box_->log.rbegin(); it != box_->log.rend() && lines.size() < kFramesShown; ++it)
        if (it->name == "Write" || it->name == "Read") lines.prepend(FrameLine(*it));
    frames_->setPlainText(lines.join('\n'));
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
