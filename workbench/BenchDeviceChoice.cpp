// The bench's device choice: the type from the device type table or any type code, its version,
// hardware code and RF pair, and connecting that device behind the box.
#include "workbench/BenchPanel.h"

#include "devices/DeviceTypeTable.h"
#include "workbench/HeadlessRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

namespace updater::workbench
{

namespace
{
// Item data of the "Other type code" entry; no table key can match it, since type codes are 0 to
// 255, so RowChosen and SelectType can tell this entry apart from every table row.
constexpr int kUnknownRow = -1;

// Makes a spin box for one byte (0 to 255); with hex it shows and reads base 16 behind a 0x
// prefix, so the value 0x17 (23) is shown as 0x17.
QSpinBox* ByteSpin(int value, bool hex)
{
    auto* spin = new QSpinBox;
    spin->setRange(0, 255);
    if (hex)
    {
        spin->setDisplayIntegerBase(16);
        spin->setPrefix("0x");
    }
    // The range is set before the value because a QSpinBox starts at 0 to 99, and a value such as
    // 255 set first would be clamped to 99.
    spin->setValue(value);
    return spin;
}
} // namespace

QWidget* BenchPanel::MakeDeviceGroup()
{
    auto* group = new QGroupBox("Device");
    auto* form = new QFormLayout(group);
    deviceRow_ = new QComboBox;
    deviceRow_->setObjectName("DeviceRow");
    for (const auto& row : DeviceTypeRows())
        deviceRow_->addItem(QString("%1  %2").arg(row.key).arg(row.displayName), row.key);
    deviceRow_->addItem("Other type code", kUnknownRow);
    // activated is emitted only when the user picks an entry, not when SelectType calls
    // setCurrentIndex.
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

void BenchPanel::SelectType(std::uint8_t typeCode, bool withDefaults)
{
    // Blocking both widgets keeps the changes below from calling TypeCodeChanged or RowChosen,
    // which would run SelectType again from inside itself.
    const QSignalBlocker blockCode(typeCode_);
    const QSignalBlocker blockRow(deviceRow_);
    typeCode_->setValue(typeCode);
    const int index = deviceRow_->findData(typeCode);
    // A code with no item of its own selects the "Other type code" entry.
    deviceRow_->setCurrentIndex(index >= 0 ? index : deviceRow_->findData(kUnknownRow));
    const auto row = FindDeviceType(typeCode);
    // Defaults apply only when the row found has exactly this key; otherwise the version and
    // hardware code stay as the user left them.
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
        // The scan tries at most 256 codes and wraps from 255 to 0; for example, if the current
        // code is 1 and codes 1 and 2 have rows, the result is 3. If every code has a row, the
        // loop ends back at the starting code.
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
    // The casts cannot lose anything, because every spin box here is limited to 0 to 255.
    setup.typeCode = static_cast<std::uint8_t>(typeCode_->value());
    setup.installedVersion = static_cast<std::uint8_t>(version_->value());
    setup.hardwareCode = static_cast<std::uint8_t>(hardware_->value());
    setup.rfMajor = static_cast<std::uint8_t>(rfMajor_->value());
    setup.rfMinor = static_cast<std::uint8_t>(rfMinor_->value());
    return setup;
}

void BenchPanel::ConnectDevice()
{
    // Before StartUpdater has made a box, there is nothing to plug the device into.
    if (!box_) return;
    box_->device = std::make_unique<sim::SimDevice>(ChosenDevice());
    // The new device's exchange count is taken as "now" in ApplyFaults, so "once at" and "unplug
    // after" are counted from it.
    ApplyFaults(); // the new device gets the faults the panel shows, counted from its start
    framesBox_ = nullptr;
    Refresh();
}

} // namespace updater::workbench
