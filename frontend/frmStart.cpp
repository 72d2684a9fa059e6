#include "frontend/frmStart.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <iostream>

namespace updater
{

namespace
{
constexpr int kTwipsPerPixel = 15;

QPixmap PixmapOf(std::optional<ByteView> bytes, const char* format)
{
    QPixmap pixmap;
    if (bytes) pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), format);
    return pixmap;
}
} // namespace

QRect frmStart::FromTwips(int left, int top, int width, int height)
{
    auto px = [](int twips)
    { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); };
    return QRect(px(left), px(top), px(width), px(height));
}

frmStart::frmStart(D2xx& driver, const ImageStore& store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      link_(driver), form_(link_, *this, store), store_(store)
{
    setObjectName("frmStart");
    form_.Report = &std::cerr;
    setFixedSize(FromTwips(0, 0, 4710, 4020).size());

    picture_ = new QLabel(this);
    picture_->setObjectName("Picture1");
    picture_->setGeometry(FromTwips(1125, 360, 2460, 1860));
    picture_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture_->setLineWidth(2);
    picture_->setAlignment(Qt::AlignCenter);

    deviceName_ = new QLabel(this);
    deviceName_->setObjectName("DeviceName");
    deviceName_->setGeometry(FromTwips(375, 2400, 3975, 255));
    deviceName_->setAlignment(Qt::AlignCenter);

    status_ = new QLabel(this);
    status_->setObjectName("StatusText");
    status_->setGeometry(FromTwips(360, 2760, 3975, 255));
    status_->setAlignment(Qt::AlignCenter);

    const struct
    {
        const char* caption;
        QRect rect;
    } buttons[4] = {
        {"Find Device", FromTwips(1448, 3240, 1815, 495)},
        {"Flash Device", FromTwips(608, 3240, 1455, 495)},
        {"Abort Flash", FromTwips(2648, 3240, 1455, 495)},
        {"Ok!", FromTwips(1815, 3240, 1080, 495)},
    };
    for (int i = 0; i < 4; ++i)
    {
        auto* button = new QPushButton(buttons[i].caption, this);
        button->setObjectName(QString("Button%1").arg(i));
        button->setGeometry(buttons[i].rect);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { Button_Click(i); });
        buttons_[i] = button;
    }

    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar");
    progress_->setGeometry(FromTwips(1088, 3270, 2535, 435));
    progress_->setMinimum(0);
    progress_->setTextVisible(false);

    // Tab order: Find Device, the picture, the status line, Flash Device, Abort Flash, the
    // progress bar, the device line, Ok!.
    QWidget* order[] = {buttons_[0], picture_,  status_,     buttons_[1],
                        buttons_[2], progress_, deviceName_, buttons_[3]};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    QIcon icon;
    for (int size : {16, 32}) icon.addPixmap(PixmapOf(store_.Icon(size), "PNG"));
    setWindowIcon(icon);
}

frmStart::~frmStart() = default;

bool frmStart::Start()
{
    if (!form_.Form_Load()) return false;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
    {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    return true;
}

void frmStart::Button_Click(int index)
{
    if (unloaded_ || form_.Busy()) return;
    form_.Button_Click(index);
    if (unloaded_) emit Finished(); // the window closed while the action ran
}

void frmStart::Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    hide();
    form_.Form_Unload();
}

void frmStart::closeEvent(QCloseEvent* event)
{
    if (unloaded_)
    {
        event->accept();
        return;
    }
    // During a flash, closing would leave the device partly written: ask first. The question
    // opens at one of the flash's yields, between two exchanges, so the flash waits under it
    // with no request outstanding; "Keep Flashing" lets it go on from there.
    if (form_.Flashing() && (askingToClose_ || !ConfirmCloseDuringFlash()))
    {
        event->ignore();
        return;
    }
    event->accept();
    // Closing during an action closes the link at once; the action then fails at its next
    // exchange, shows nothing more and unwinds, and the program ends.
    closedDuringAction_ = form_.Busy();
    Unload();
    if (!closedDuringAction_) emit Finished();
}

bool frmStart::ConfirmCloseDuringFlash()
{
    askingToClose_ = true;
    QMessageBox box(QMessageBox::NoIcon, "Flash In Progress",
                    "The device is being flashed. If you close the window now, the device is left "
                    "partly written and will not work until you run \"Find Device\" and "
                    "\"Flash Device\" again.",
                    QMessageBox::NoButton, this);
    QPushButton* keep = box.addButton("Keep Flashing", QMessageBox::RejectRole);
    QPushButton* close = box.addButton("Close Anyway", QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    askingToClose_ = false;
    return box.clickedButton() == close;
}

// Escape does not close the window: a running flash must not be ended by a stray key; the
// window's close button is the way out.
void frmStart::reject() {}

void frmStart::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
    {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmStart::SetCaption(const std::string& text)
{
    setWindowTitle(QString::fromStdString(text));
}
void frmStart::SetStatusText(const std::string& text)
{
    status_->setText(QString::fromStdString(text));
}
void frmStart::SetDeviceName(const std::string& text)
{
    deviceName_->setText(QString::fromStdString(text));
}

void frmStart::ShowPicture(int bitmapId)
{
    shownPicture_ = bitmapId;
    picture_->setPixmap(PixmapOf(store_.Bitmap(bitmapId), "BMP"));
}

void frmStart::SetButtonVisible(int index, bool visible)
{
    buttons_.at(index)->setVisible(visible);
}
void frmStart::SetButtonEnabled(int index, bool enabled)
{
    buttons_.at(index)->setEnabled(enabled);
}
void frmStart::SetProgressVisible(bool visible)
{
    progress_->setVisible(visible);
}
void frmStart::SetProgressMaximum(int maximum)
{
    progress_->setMaximum(maximum);
}

// A flash moves the bar thousands of steps, one per exchange, and every value the bar takes
// costs it a style query and an accessibility event, and now and then a repaint: the largest
// part of the window's time per exchange. Steps of a hundredth of the bar look no different, so
// the bar takes a value only when it has moved a hundredth of its range, goes back, or reaches
// either end.
void frmStart::SetProgressValue(float value)
{
    const int v = static_cast<int>(std::lround(value));
    const qint64 span = qint64(progress_->maximum()) - progress_->minimum();
    const qint64 ahead = qint64(v) - progress_->value();
    const bool atEnd = v <= progress_->minimum() || v >= progress_->maximum();
    if (!atEnd && ahead >= 0 && ahead * 100 < span) return;
    progress_->setValue(v);
}

void frmStart::MessageBox(const std::string& title, const std::string& text)
{
    MessageBoxWithDetails(title, text, "");
}

void frmStart::MessageBoxWithDetails(const std::string& title, const std::string& text,
                                     const std::string& details)
{
    if (closedDuringAction_) return; // the user closed the window: nothing more to say
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, unloaded_ ? nullptr : this);
    box.setWindowModality(Qt::ApplicationModal);
    if (!details.empty()) box.setDetailedText(QString::fromStdString(details));
    box.exec();
}

void frmStart::Yield()
{
    QCoreApplication::processEvents();
}

void frmStart::UnloadWindow()
{
    Unload();
}

} // namespace updater
