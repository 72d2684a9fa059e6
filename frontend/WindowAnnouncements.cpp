// The window for screen-reader users: where the keyboard focus moves as the update goes on, and
// what the focused control's description announces.
#include "frontend/UpdaterWindow.h"

#include "frontend/WindowShared.h"

#include <QAccessible>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace updater
{

namespace
{
// How long the event loop runs, with a screen reader on, once the focus has moved to what an
// action waits on and before the action goes on. The action answers the screen reader's
// questions only between two exchanges with the device (or not at all while a device is
// identified), so the reader falls behind and drops a focus it reaches after a newer one: this
// lead lets it read "Checking Device..." and "Flashing device..." as they begin.
constexpr int kScreenReaderLeadMs = 500;
} // namespace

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
    if (previous == status_) status_->setAccessibleDescription(WindowText(kStatusHelp));
}

void UpdaterWindow::Silence()
{
    if (speaker_)
        speaker_->setAccessibleDescription(speaker_ == progress_ ? WindowText(kProgressHelp)
                                                                 : QString());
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

} // namespace updater
