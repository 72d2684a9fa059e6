#include "frontend/UpdaterWindow.h"

#include "frontend/FlashProgressBar.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

namespace updater
{

namespace
{
constexpr int kTwipsPerPixel = 15;
constexpr const char* kProgressHelp = "How much of the device has been written and read back";
constexpr const char* kStatusHelp = "What the updater is doing, or how the last step ended";
// How long the event loop runs, with a screen reader on, once the focus has moved to what an
// action waits on and before the action goes on. The action answers the screen reader's
// questions only between two exchanges with the device (or not at all while a device is
// identified), so the reader falls behind and drops a focus it reaches after a newer one: this
// lead lets it read "Checking Device..." and "Flashing device..." as they begin.
constexpr int kScreenReaderLeadMs = 500;

QPixmap PixmapOf(std::optional<ByteView> bytes, const char* format)
{
    QPixmap pixmap;
    if (bytes) pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), format);
    return pixmap;
}

// The places of the controls, in twips of the client area, as drawn for the usual desktop font.
// Arrange() keeps them for that font and widens the text area below the picture for a larger
// one.
constexpr int kClientTwips[2] = {4710, 4020};
constexpr int kPictureTwips[4] = {1125, 360, 2460, 1860};
constexpr int kDeviceNameTwips[4] = {375, 2400, 3975, 255};
constexpr int kStatusTwips[4] = {360, 2760, 3975, 255};
constexpr int kProgressTwips[4] = {1088, 3270, 2535, 435};
constexpr struct
{
    const char* caption;
    int twips[4];
} kButtons[4] = {
    {"Find Device", {1448, 3240, 1815, 495}},
    {"Flash Device", {608, 3240, 1455, 495}},
    {"Abort Flash", {2648, 3240, 1455, 495}},
    {"Ok!", {1815, 3240, 1080, 495}},
};

// The smallest share of the window's font a text line is shrunk to, to fit its line: below it
// the text is no longer legible beside the rest of the window, and a line that would need less
// is wrapped instead (the window is laid out so that the lines it shows never need to be). At
// the usual desktop fonts (9 pt) the prompt, the widest line, fits its fixed line at about three
// quarters of the font; the share leaves room below that, so that a font a little wider than
// the one the window was drawn for (the same family's widths differ a few percent between font
// renderers) does not grow the window.
constexpr double kLegibleShare = 0.7;
// No text is shrunk below this size, wrapped or not, whatever the window's font.
constexpr double kSmallestPoints = 6;

double PointsOf(const QFont& font)
{
    return QFontInfo(font).pointSizeF();
}

// The smallest size a line in `font` is shrunk to before it wraps; the layout leaves room for
// the prompt at this size.
double LegiblePoints(const QFont& font)
{
    return std::max(kSmallestPoints, PointsOf(font) * kLegibleShare);
}

QFont AtPoints(QFont font, double points)
{
    font.setPointSizeF(points);
    return font;
}

// The room a push button's style leaves for its caption.
QRect CaptionRoom(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// Shows `text` on `label` whole: in the window's font where it fits the line's width and height,
// else in the largest smaller font that does, down to a legible size. A text that does not fit
// even then is wrapped onto more lines (down to the smallest size), rather than cut off.
void FitText(QLabel* label, const QString& text)
{
    const QFont base = label->parentWidget() ? label->parentWidget()->font() : label->font();
    const QRect room = label->contentsRect().adjusted(1, 0, -1, 0);
    const double full = PointsOf(base);
    const double legible = LegiblePoints(base);
    auto fits = [&](const QFont& font, int flags)
    {
        const QRect need = QFontMetrics(font).boundingRect(room, flags | Qt::AlignCenter, text);
        return room.contains(need);
    };
    QFont font = base;
    double points = full;
    bool wrap = false;
    while (!fits(font, 0))
    {
        if (points <= legible)
        {
            wrap = true;
            break;
        }
        points = std::max(points - 0.5, legible);
        font = AtPoints(base, points);
    }
    if (wrap)
    {
        points = full;
        font = base;
        while (!fits(font, Qt::TextWordWrap) && points - 0.5 >= kSmallestPoints)
        {
            points -= 0.5;
            font = AtPoints(base, points);
        }
    }
    label->setWordWrap(wrap);
    label->setFont(font);
    label->setText(text);
}
} // namespace

QRect UpdaterWindow::FromTwips(int left, int top, int width, int height)
{
    auto px = [](int twips)
    { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); };
    return QRect(px(left), px(top), px(width), px(height));
}

QRect UpdaterWindow::FromTwips(const int (&twips)[4])
{
    return FromTwips(twips[0], twips[1], twips[2], twips[3]);
}

double UpdaterWindow::TextScale() const
{
    const QFontMetricsF metrics(font());
    // The two text lines: one line of the window's font high, and the prompt (the widest line
    // the window shows) wide at a legible size.
    const QRect line = FromTwips(kStatusTwips);
    const double prompt =
        QFontMetricsF(AtPoints(font(), LegiblePoints(font()))).horizontalAdvance(kPromptText);
    double scale = std::max({1.0, metrics.height() / line.height(), (prompt + 4) / line.width()});
    // Each caption whole in the room its button's style leaves for it, at the buttons' places
    // for the usual font (the margins around the caption do not grow with the window).
    for (int i = 0; i < 4; ++i)
    {
        const QRect rect = FromTwips(kButtons[i].twips);
        QPushButton probe(kButtons[i].caption);
        probe.setFont(font());
        probe.setGeometry(rect);
        const QRect room = CaptionRoom(&probe);
        const double margin = rect.width() - room.width();
        const double vmargin = rect.height() - room.height();
        scale = std::max(scale, (metrics.horizontalAdvance(kButtons[i].caption) + margin + 1) /
                                    rect.width());
        scale = std::max(scale, (metrics.height() + vmargin) / rect.height());
    }
    return scale;
}

void UpdaterWindow::Arrange()
{
    const double scale = TextScale();
    const QRect client = FromTwips(0, 0, kClientTwips[0], kClientTwips[1]);
    const QRect picture = FromTwips(kPictureTwips);
    // The text area below the picture grows in proportion; the picture keeps its size and stays
    // centred above it.
    const int top = picture.top() + picture.height();
    auto place = [scale, top](const int(&twips)[4])
    {
        const QRect r = FromTwips(twips);
        auto x = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
        auto y = [scale, top](int v)
        { return top + static_cast<int>(std::lround((v - top) * scale)); };
        const int left = x(r.left()), right = x(r.left() + r.width());
        const int upper = y(r.top()), lower = y(r.top() + r.height());
        return QRect(left, upper, right - left, lower - upper);
    };
    const int width = static_cast<int>(std::lround(client.width() * scale));
    setFixedSize(width, top + static_cast<int>(std::lround((client.height() - top) * scale)));
    picture_->setGeometry(
        QRect(QPoint((width - picture.width()) / 2, picture.top()), picture.size()));
    deviceName_->setGeometry(place(kDeviceNameTwips));
    status_->setGeometry(place(kStatusTwips));
    for (int i = 0; i < 4; ++i) buttons_[i]->setGeometry(place(kButtons[i].twips));
    progress_->setGeometry(place(kProgressTwips));
}

void UpdaterWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::FontChange || !progress_) return;
    // A new font for the window (the desktop's or the application's): the text area is laid
    // out again and the lines fitted anew.
    Arrange();
    FitText(deviceName_, deviceName_->text());
    FitText(status_, status_->text());
}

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
    picture_->setAccessibleName("Device picture");

    deviceName_ = new QLabel(this);
    deviceName_->setObjectName("DeviceName");
    deviceName_->setAlignment(Qt::AlignCenter);
    deviceName_->setAccessibleDescription("The device found");

    status_ = new QLabel(this);
    status_->setObjectName("StatusText");
    status_->setAlignment(Qt::AlignCenter);
    status_->setAccessibleDescription(kStatusHelp);
    status_->setFocusPolicy(Qt::NoFocus); // focusable only while a device is identified

    for (int i = 0; i < 4; ++i)
    {
        auto* button = new QPushButton(kButtons[i].caption, this);
        button->setObjectName(QString("Button%1").arg(i));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { Press(i); });
        buttons_[i] = button;
    }

    progress_ = new FlashProgressBar(this);
    progress_->setObjectName("ProgressBar");
    progress_->setMinimum(0);
    progress_->setTextVisible(false);
    progress_->setAccessibleName("Flash progress");
    progress_->setAccessibleDescription(kProgressHelp);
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

QString UpdaterWindow::Announcement(const QWidget* speaker) const
{
    const QString device = deviceName_->text(), status = status_->text();
    if (speaker == status_) return device; // the status line's name is the status itself
    return device.isEmpty() ? status : device + ". " + status;
}

void UpdaterWindow::Present()
{
    if (!stale_ || unloaded_ || !isVisible()) return;
    stale_ = false;
    QWidget* target = nullptr;
    if (progress_->isVisible())
        target = progress_;
    else if (identifying_)
        target = status_;
    else
        for (int index : {kFlashDevice, kOkButton, kFindDevice})
            if (!buttons_[index]->isHidden() && buttons_[index]->isEnabled())
            {
                target = buttons_[index];
                break;
            }
    QWidget* const previous = speaker_;
    if (speaker_ != target) Silence();
    speaker_ = target;
    for (QPushButton* button : buttons_) button->setDefault(button == target);
    if (!target) return;
    // The description first: a screen reader speaks it with the control as the focus arrives,
    // or as a change of the control that has the focus.
    const QString text = Announcement(target);
    if (target->accessibleDescription() != text) target->setAccessibleDescription(text);
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (target == status_) status_->setFocusPolicy(Qt::TabFocus);
    if (focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
    if (target == status_) return;
    status_->setFocusPolicy(Qt::NoFocus);
    // The status line's own help comes back once the focus has left it (a change while it has
    // the focus would be spoken as a status).
    if (previous == status_) status_->setAccessibleDescription(kStatusHelp);
}

void UpdaterWindow::Silence()
{
    if (speaker_) speaker_->setAccessibleDescription(speaker_ == progress_ ? kProgressHelp : "");
}

void UpdaterWindow::LeadScreenReader()
{
    if (!QAccessible::isActive()) return;
    QEventLoop lead;
    QTimer::singleShot(kScreenReaderLeadMs, &lead, &QEventLoop::quit);
    lead.exec(QEventLoop::ExcludeUserInputEvents);
}

void UpdaterWindow::ReleaseFocus(QWidget* widget)
{
    if (widget->hasFocus() || focusWidget() == widget) widget->clearFocus();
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
    WaitFor(box);
    askingToClose_ = false;
    LogLine(link_.Log(), "question: %s: %s", box.windowTitle().toUtf8().constData(),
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
    setWindowTitle(QString::fromStdString(text));
}
// The status line's text is its accessible name (it is never empty once the window shows).
// Screen readers do not speak a label's new name unless it has the focus, so Present() also
// hands the line to the focused control's description.
void UpdaterWindow::SetStatusText(const std::string& text)
{
    FitText(status_, QString::fromStdString(text));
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
    deviceName_->setAccessibleName(line.isEmpty() ? QString("No device identified") : line);
    picture_->setAccessibleDescription(line.isEmpty() ? QString("No device identified")
                                                      : "Picture of the " + line);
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
    MessageBoxWithDetails(title, text, "");
}

void UpdaterWindow::MessageBoxWithDetails(const std::string& title, const std::string& text,
                                          const std::string& details)
{
    if (closedDuringAction_) return; // the user closed the window: nothing more to say
    LogLine(link_.Log(), "message: %s: %s", title.c_str(), text.c_str());
    Present(); // what led to the message is said before it
    // The focus comes back to the window as the message closes, before the step that showed it
    // sets the next status: the control is left without an announcement meanwhile, so that the
    // status it carried is not spoken again as if it were new. The next Present() restores it.
    Silence();
    stale_ = true;
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, unloaded_ ? nullptr : this);
    box.setWindowModality(Qt::ApplicationModal);
    if (!details.empty()) box.setDetailedText(QString::fromStdString(details));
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
