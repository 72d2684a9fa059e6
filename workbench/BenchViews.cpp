// The bench's views of the device: the map of its memory against the image the updater writes,
// the link's counters and the last frames on the wire, refreshed by the panel's timer.
#include "workbench/BenchPanel.h"

#include "workbench/DeviceMapView.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace updater::workbench
{

namespace
{
constexpr std::size_t kCellBytes = 32;
constexpr int kFramesShown = 24;
constexpr int kBytesShownPerFrame = 12;

QString Seconds(std::uint64_t us)
{
    return QString::number(us / 1e6, 'f', 4) + " s";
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

} // namespace updater::workbench
