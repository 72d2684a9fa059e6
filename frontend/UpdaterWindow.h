// The updater's one window: a fixed-size dialog with the device picture, the device and status
// lines, a row of four buttons (one click handler taking the index) and a progress bar. It
// implements the controls the procedures below it use, and forwards its events to UpdaterActions.
#pragma once

#include "actions/UpdaterActions.h"
#include "frontend/FlashProgressBar.h"
#include "images/ImageStore.h"
#include "link/BoxLink.h"

#include <QDialog>
#include <array>

class QIcon;
class QLabel;
class QPushButton;

namespace updater
{

// frmStart in the system's documents.
class UpdaterWindow : public QDialog, public Controls
{
    Q_OBJECT
public:
    UpdaterWindow(D2xx& driver, const ImageStore& store, QWidget* parent = nullptr);
    ~UpdaterWindow() override;

    // Runs the start-up; shows the window in its idle state, or returns false when no box
    // opened (the "Hardware Not Present" message has been shown) and the program should end.
    bool Start();

    // --- Controls ---
    void SetCaption(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void SetDeviceName(const std::string& text) override;
    void ShowPicture(int bitmapId) override;
    void SetButtonVisible(int index, bool visible) override;
    void SetButtonEnabled(int index, bool enabled) override;
    void SetProgressVisible(bool visible) override;
    void SetProgressMaximum(int maximum) override;
    void SetProgressValue(float value) override;
    void MessageBox(const std::string& title, const std::string& text) override;
    void MessageBoxWithDetails(const std::string& title, const std::string& text,
                               const TextLines& details) override;
    void Yield() override;
    void UnloadWindow() override;
    double WaitingSeconds() const override { return waitingSeconds_; }

    // For tests and the bench.
    UpdaterActions& Form() { return form_; }
    BoxLink& Link() { return link_; }
    QPushButton* Button(int index) const { return buttons_.at(index); }
    QLabel* DevicePicture() const { return picture_; } // Picture1 in the documents
    QLabel* StatusText() const { return status_; }
    QLabel* DeviceName() const { return deviceName_; }
    FlashProgressBar* ProgressBar() const { return progress_; }
    int ShownPicture() const { return shownPicture_; }
    bool Unloaded() const { return unloaded_; }

    // The program's icon, for the window and every message box.
    static QIcon WindowIcon(const ImageStore& store);

    // Window geometry: twips of the client area, 15 twips to a pixel.
    static QRect FromTwips(int left, int top, int width, int height);
    static QRect FromTwips(const int (&twips)[4]);

signals:
    // Emitted when the window has been closed and any action has unwound: the program ends.
    void Finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // How much the text area below the picture grows for the window's font: 1 at the usual
    // desktop fonts (the window keeps its drawn geometry), more where a line of text, a button's
    // caption or the prompt at a legible size would not fit.
    double TextScale() const;
    // Places the controls for the window's font (see TextScale()).
    void Arrange();
    // Button_Click in the documents. Each press begins a new action in the support log: a line
    // names the button, and the lines from there on are what a message of this action carries
    // as its details.
    void Press(int index);
    // Brings the keyboard focus and the screen reader up to date with what the window shows.
    // The focus goes to the progress bar while it is shown, to the status line while a device is
    // identified ("Checking Device..."), otherwise to the button that comes
    // next in a whole update: "Flash Device" once a device is identified, "Ok!" after a flash,
    // otherwise "Find Device"; Enter then carries the user through find, flash and back. The
    // focused control is the default button, drawn as such with its focus frame. Its
    // accessible description carries the device line and the status line, so a screen reader
    // speaks them with the control as the focus arrives, or on their own when they change
    // while the focus stays: screen readers speak such changes for the focused control, but
    // not a label's new text.
    void Present();
    // What `speaker`'s description carries: the device line (when there is one) and the status
    // line; the status line itself carries the device line.
    QString Announcement(const QWidget* speaker) const;
    // Takes the announcement off the control that carries it (the progress bar keeps its help).
    void Silence();
    // With a screen reader on, runs the event loop a moment (without user input) so that the
    // reader announces the focus just moved before the action goes on.
    void LeadScreenReader();
    // Takes the focus off `widget` when it has it, before it is hidden: the focus is never left
    // on a control that is not shown. Present() then puts it where it belongs.
    void ReleaseFocus(QWidget* widget);
    // Draws the shown picture for the window's screen: at a scale factor above 1 it is scaled
    // smoothly to the screen's pixels rather than enlarged pixel by pixel.
    void RenderPicture();
    void Unload();
    // Asked when the window is closed during a flash: true to close anyway.
    bool ConfirmCloseDuringFlash();
    // Runs `box` until the user answers it, counting the time as waiting.
    void WaitFor(QDialog& box);

    // The support log lines of the action under way, for the details of the message it shows
    // (made before the link that reports to it, and gone after it).
    RecentSupportLog actionLog_;
    BoxLink link_;
    UpdaterActions form_;
    const ImageStore& store_;
    QLabel* picture_ = nullptr;
    QLabel* deviceName_ = nullptr;
    QLabel* status_ = nullptr;
    std::array<QPushButton*, 4> buttons_{};
    FlashProgressBar* progress_ = nullptr;
    QWidget* speaker_ = nullptr;       // the control whose description carries the announcement
    bool presentAtNextStatus_ = false; // an action has started and said nothing yet
    bool identifying_ = false;         // "Find Device" runs
    bool stale_ = true;                // the window has changed since Present() last ran
    int shownPicture_ = 0;
    bool unloaded_ = false;
    bool closedDuringAction_ = false;
    bool askingToClose_ = false;
    double waitingSeconds_ = 0; // spent in message boxes and questions
};

} // namespace updater
