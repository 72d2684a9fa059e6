// The window itself: its construction and start-up, the buttons, closing and the keys, and the
// Controls that UpdaterActions drives (the lines, the picture, the buttons, progress, messages).
#include "frontend/UpdaterWindow.h"

#include "frontend/FlashProgressBar.h"
#include "frontend/WindowLanguage.h"
#include "frontend/WindowShared.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <iostream>

namespace updater
{

namespace
{
QPixmap PixmapOf(std::optional<ByteView> bytes, const char* format)
{
    QPixmap pixmap;
    if (bytes) pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), format);
    return pixmap;
}
} // namespace

UpdaterWindow::UpdaterWindow(D2xx& driver, const ImageStore& store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      link_(driver), form_(link_, *this, store), store_(store)
{
    setObjectName("UpdaterWindow");
    form_.Report = &std::cerr;
    picture_ = new QLabel(this);
    picture_->setObjectName("DevicePicture");
    picture_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture_->setLineWidth(2);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setAccessibleName(QCoreApplication::translate("Window", "Device picture"));

    deviceName_ = new QLabel(this);
    deviceName_->setObjectName("DeviceName");
    deviceName_->setAlignment(Qt::AlignCenter);
    deviceName_->setAccessibleDescription(
        QCoreApplication::translate("Window", "The device found"));

    status_ = new QLabel(this);
    status_->setObjectName("StatusText");
    status_->setAlignment(Qt::AlignCenter);
    status_->setAccessibleDescription(WindowText(kStatusHelp));
    status_->setFocusPolicy(Qt::NoFocus); // focusable only while a device is identified

    for (int i = 0; i < 4; ++i)
    {
        auto* button = new QPushButton(WindowText(kButtons[i].caption), this);
        button->setObjectName(QString("Button%1").arg(i));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { Press(i); });
        buttons_[i] = button;
    }

    progress_ = new FlashProgressBar(this);
    progress_->setObjectName("ProgressBar");
    progress_->setMinimum(0);
    progress_->setTextVisible(false);
    progress_->setAccessibleName(QCoreApplication::translate("Window", "Flash progress"));
    progress_->setAccessibleDescription(WindowText(kProgressHelp));
    progress_->setFocusPolicy(Qt::NoFocus); // focusable only while a flash runs
    Arrange();
    SetDeviceName(""); // the picture's and the device line's accessible texts

    // Tab order: Find Device, the picture, the status line, Flash Device, Abort Flash, the
    // progress bar, the device line, Ok!.
    QWidget* order[] = {buttons_[kFindDevice], picture_,  status_,     buttons_[kFlashDevice],
                        buttons_[kAbortFlash], progress_, deviceName_, buttons_[kOkButton]};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    setWindowIcon(WindowIcon(store_));

    // The style draws the focus frame only once the focus has moved by keyboard in this
    // window; the focus here moves with the update, so it is marked from the start.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

UpdaterWindow::~UpdaterWindow() = default;

QIcon UpdaterWindow::WindowIcon(const ImageStore& store)
{
    // The 32 x 32 image doubled pixel by pixel serves the title bar and task switcher at scale
    // factors up to 4, where a 32-pixel source would otherwise be blurred up by the desktop.
    QIcon icon;
    for (int size : {16, 32}) icon.addPixmap(PixmapOf(store.Icon(size), "PNG"));
    if (const QPixmap large = PixmapOf(store.Icon(32), "PNG"); !large.isNull())
        for (int factor : {2, 4}) icon.addPixmap(large.scaled(large.size() * factor));
    return icon;
}

bool UpdaterWindow::Start()
{
    // What a helper needs to know of the system before anything else.
    LogLine(link_.Log(), "system: %s, %s, %s %s %s, Qt %s",
            QDate::currentDate().toString(Qt::ISODate).toUtf8().constData(),
            QSysInfo::prettyProductName().toUtf8().constData(),
            QSysInfo::kernelType().toUtf8().constData(),
            QSysInfo::kernelVersion().toUtf8().constData(),
            QSysInfo::currentCpuArchitecture().toUtf8().constData(), qVersion());
    if (!form_.StartUp()) return false;
    // Centred on the primary screen under X11 and Windows; a Wayland compositor places its
    // windows itself and Qt ignores the move there.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
    {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &UpdaterWindow::RenderPicture);
    RenderPicture();
    Present();
    return true;
}

void UpdaterWindow::Press(int index)
{
    if (unloaded_ || form_.Busy()) return;
    // Whatever sink the link was given reports through actionLog_ from here on.
    if (&link_.Log() != &actionLog_)
    {
        actionLog_.ForwardTo(link_.Log());
        link_.SetLog(actionLog_);
    }
    actionLog_.Mark();
    LogLine(link_.Log(), "button: %s", kButtons[index].caption);
    // The first status of "Find Device" and "Flash Device" ("Checking Device...", "Flashing
    // device...") is presented at once: an identification yields to the window nowhere else
    // before it ends. The other two buttons' changes are presented when they are complete.
    presentAtNextStatus_ = index == kFindDevice || index == kFlashDevice;
    identifying_ = index == kFindDevice;
    form_.Press(index);
    presentAtNextStatus_ = false;
    identifying_ = false;
    if (unloaded_)
    {
        emit Finished(); // the window closed while the action ran
        return;
    }
    stale_ = true; // the focus goes to the next step, wherever it was moved meanwhile
    Present();
}

void UpdaterWindow::Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    hide();
    form_.ShutDown();
}

void UpdaterWindow::closeEvent(QCloseEvent* event)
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

bool UpdaterWindow::ConfirmCloseDuringFlash()
{
    askingToClose_ = true;
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::translate("Window", "Flash In Progress"),
                    QCoreApplication::translate(
                        "Window",
                        "The device is being flashed. If you close the window now, the device is "
                        "left partly written and will not work until you run \"%1\" and \"%2\" "
                        "again.")
                        .arg(WindowText(kButtons[kFindDevice].caption),
                             WindowText(kButtons[kFlashDevice].caption)),
                    QMessageBox::NoButton, this);
    QPushButton* keep = box.addButton(QCoreApplication::translate("Window", "Keep Flashing"),
                                      QMessageBox::RejectRole);
    QPushButton* close = box.addButton(QCoreApplication::translate("Window", "Close Anyway"),
                                       QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.setWindowModality(Qt::ApplicationModal);
    WaitFor(box);
    askingToClose_ = false;
    // The support log keeps the English words.
    LogLine(link_.Log(), "question: Flash In Progress: %s",
            box.clickedButton() == close ? "Close Anyway" : "Keep Flashing");
    return box.clickedButton() == close;
}

// Escape does not close the window: a running flash must not be ended by a stray key; the
// window's close button is the way out.
void UpdaterWindow::reject() {}

void UpdaterWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
    {
        event->accept();
        return;
    }
    // Enter presses the focused button, as Space does (the focused button is the default one
    // and takes Enter itself; this serves any other focus).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        event->accept();
        for (QPushButton* button : buttons_)
            if (button == focusWidget() && button->isVisible() && button->isEnabled())
                return button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UpdaterWindow::SetCaption(const std::string& text)
{
    setWindowTitle(ShownCaption(text));
}
// The status line's text is its accessible name (it is never empty once the window shows).
// Screen readers do not speak a label's new name unless it has the focus, so Present() also
// hands the line to the focused control's description.
void UpdaterWindow::SetStatusText(const std::string& text)
{
    FitText(status_, ShownStatus(text));
    stale_ = true;
    if (presentAtNextStatus_)
    {
        presentAtNextStatus_ = false;
        Present();
        LeadScreenReader();
    }
}
// The device line is empty while no device is identified, so its name is set here: it names
// the device, or says that none is identified. The picture's description follows it.
void UpdaterWindow::SetDeviceName(const std::string& text)
{
    const QString line = QString::fromStdString(text);
    FitText(deviceName_, line);
    stale_ = true;
    deviceName_->setAccessibleName(
        line.isEmpty() ? QCoreApplication::translate("Window", "No device identified") : line);
    picture_->setAccessibleDescription(
        line.isEmpty() ? QCoreApplication::translate("Window", "No device identified")
                       : QCoreApplication::translate("Window", "Picture of the %1").arg(line));
}

void UpdaterWindow::ShowPicture(int bitmapId)
{
    shownPicture_ = bitmapId;
    RenderPicture();
}

void UpdaterWindow::RenderPicture()
{
    QPixmap pixmap = PixmapOf(store_.Bitmap(shownPicture_), "BMP");
    const qreal ratio = devicePixelRatioF();
    if (!pixmap.isNull() && ratio != 1.0)
    {
        pixmap =
            pixmap.scaled(pixmap.size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(ratio);
    }
    picture_->setPixmap(pixmap);
}

void UpdaterWindow::SetButtonVisible(int index, bool visible)
{
    if (!visible) ReleaseFocus(buttons_.at(index));
    stale_ = true;
    buttons_.at(index)->setVisible(visible);
}
void UpdaterWindow::SetButtonEnabled(int index, bool enabled)
{
    if (!enabled) ReleaseFocus(buttons_.at(index));
    stale_ = true;
    buttons_.at(index)->setEnabled(enabled);
}
// While a flash runs no button is shown, and the progress bar takes the focus: it is what the
// user waits on, and a screen reader can read it.
void UpdaterWindow::SetProgressVisible(bool visible)
{
    if (!visible) ReleaseFocus(progress_);
    stale_ = true;
    progress_->setFocusPolicy(visible ? Qt::TabFocus : Qt::NoFocus);
    progress_->setVisible(visible);
}
void UpdaterWindow::SetProgressMaximum(int maximum)
{
    progress_->setMaximum(maximum);
}

void UpdaterWindow::SetProgressValue(float value)
{
    progress_->SetProgress(static_cast<int>(std::lround(value)));
}

void UpdaterWindow::MessageBox(const std::string& title, const std::string& text)
{
    MessageBoxWithDetails(title, text, {});
}

void UpdaterWindow::MessageBoxWithDetails(const std::string& title, const std::string& text,
                                          const TextLines& details)
{
    if (closedDuringAction_) return; // the user closed the window: nothing more to say
    NoteMessage(link_.Log(), link_.Notes(), title, text);
    Present(); // what led to the message is said before it
    // The focus comes back to the window as the message closes, before the step that showed it
    // sets the next status: the control is left without an announcement meanwhile, so that the
    // status it carried is not spoken again as if it were new. The next Present() restores it.
    Silence();
    stale_ = true;
    QMessageBox box(QMessageBox::NoIcon, Shown("Message", title), Shown("Message", text),
                    QMessageBox::Ok, unloaded_ ? nullptr : this);
    box.setWindowModality(Qt::ApplicationModal);
    // A message during an action is a failure: its details are the support log lines since
    // its button was pressed (with the message's own line last), for the user to read or copy
    // and send. A message with details of its own (what was seen on the bus) keeps those.
    const QString shown = details.empty() && form_.Busy()
                              ? QString::fromStdString(actionLog_.Text())
                              : ShownDetails(details);
    if (!shown.isEmpty()) box.setDetailedText(shown);
    WaitFor(box);
}

void UpdaterWindow::WaitFor(QDialog& box)
{
    const auto start = std::chrono::steady_clock::now();
    box.exec();
    waitingSeconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void UpdaterWindow::Yield()
{
    Present();
    QCoreApplication::processEvents();
}

void UpdaterWindow::UnloadWindow()
{
    Unload();
}

} // namespace updater
