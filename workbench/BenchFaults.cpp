// The bench's faults: which faults the device's replies suffer and when (at random or once),
// and unplugging the box after a number of exchanges.
#include "workbench/BenchPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

namespace updater::workbench
{

namespace
{
// These values match the item order of faultWhen_ ("Never", "At random", "Once"), because
// ApplyFaults compares them with currentIndex; if one order changes, the other must change with
// it.
enum FaultWhen
{
    kNever,
    kAtRandom,
    kOnce,
};
} // namespace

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
        // The object name comes from FaultName, so each check box can be found by the fault's
        // name.
        box->setObjectName(QString("Fault %1").arg(sim::FaultName(kind)));
        // faultKinds_ is a map, so ApplyFaults visits the boxes in FaultKind order, not in the
        // order of this list.
        faultKinds_[kind] = box;
        // Places the boxes in two columns: i = 0 goes to (0,0), i = 1 to (0,1), and i = 2 to
        // (1,0).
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
    // ApplyFaults divides this percentage by 100, so the default of 2 % becomes a rate of 0.02.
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
    // Index 0 means no filter, and onlyCommand stays empty; any other item's text is used as the
    // command name.
    faultCommand_->addItems({"any request", "WM", "RM", "QRV", "IF", "EX"});
    form->addRow("Random, only for", faultCommand_);
    faultAt_ = new QSpinBox;
    // The minimum of 1 puts a one-time fault at least one exchange after the current count.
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
    // The controls take effect only when this is clicked, or when StartUpdater or ConnectDevice
    // calls ApplyFaults.
    connect(apply, &QPushButton::clicked, this, &BenchPanel::ApplyFaults);
    layout->addWidget(apply);
    faultState_ = new QLabel("No faults.");
    faultState_->setObjectName("FaultState");
    faultState_->setWordWrap(true);
    layout->addWidget(faultState_);
    return group;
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
    // Offsets are added to the device's current exchange count, so the plan holds absolute
    // exchange numbers.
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
    // If no kind is ticked, every choice of "When" leads to the final branch, and no fault kinds
    // are planned.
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
        // For example, if now is 40 and "once at" is 100, every ticked kind is scheduled at
        // exchange 140; kinds is then cleared so the same faults are not also drawn at random.
        const int at = now + faultAt_->value();
        for (auto kind : plan.kinds) plan.at.push_back({at, kind});
        plan.kinds.clear();
        active << QString("%1 at exchange %2").arg(kinds.join(", ")).arg(at);
    }
    else
        plan.kinds.clear();
    // The unplug does not depend on the fault kinds or on "When"; with now at 40 and 500 more
    // exchanges it is set to 540, and to -1 when unticked.
    box_->unplugAfterExchanges = unplug_->isChecked() ? now + unplugAfter_->value() : -1;
    if (unplug_->isChecked())
        active << QString("the box unplugs at exchange %1").arg(box_->unplugAfterExchanges);

    // The plan is handed over in one call even when it holds no faults.
    device->SetFaults(std::move(plan));
    faultState_->setText(active.isEmpty() ? "No faults." : "Active: " + active.join("; ") + ".");
}

} // namespace updater::workbench
