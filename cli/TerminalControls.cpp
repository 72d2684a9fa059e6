#include "cli/TerminalControls.h"

#include "protocol/FormState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace updater::cli
{

namespace
{
constexpr auto kRedrawInterval = std::chrono::milliseconds(100); // at most 10 times a second
constexpr int kBarWidth = 30;
} // namespace

void TerminalControls::BeginAction(bool silent)
{
    silent_ = silent;
    messages_.clear();
    details_.clear();
    unloaded_ = false;
}

void TerminalControls::PrintMessages()
{
    for (std::size_t i = 0; i < messages_.size(); ++i)
    {
        out_.Error(messages_[i].title + ": " + messages_[i].text);
        out_.Event(
            {{"event", "message"}, {"title", messages_[i].title}, {"text", messages_[i].text}});
        if (!details_[i].empty()) out_.Error(details_[i]);
    }
}

void TerminalControls::SetButtonVisible(int index, bool visible)
{
    if (index == 1) flashButton_ = visible;
}

void TerminalControls::SetProgressVisible(bool visible)
{
    if (visible)
    {
        started_ = std::chrono::steady_clock::now();
        drawn_ = {};
        percent_ = -1;
        plainPercent_ = -1;
        maximum_ = 0;
        shownPass_ = {};
    }
    else
        out_.ClearProgress();
}

void TerminalControls::SetProgressValue(float value)
{
    if (maximum_ <= 0) return;
    const int percent = std::clamp(static_cast<int>(std::floor(100.0 * value / maximum_)), 0, 100);
    if (percent == percent_) return Draw(percent, false);
    percent_ = percent;
    out_.Event({{"event", "progress"}, {"percent", percent}});
    Draw(percent, percent == 100);
}

void TerminalControls::Draw(int percent, bool force)
{
    if (out_.quiet || silent_) return;
    if (!out_.stderrIsTerminal)
    {
        // Plain lines, one every tenth, when standard error is a file or a pipe (and not with
        // --json, whose events carry every percent).
        if (out_.json || percent / 10 == plainPercent_ / 10) return;
        plainPercent_ = percent;
        out_.DrawProgress("Flashing: " + std::to_string(percent / 10 * 10) + "%");
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - drawn_ < kRedrawInterval) return;
    drawn_ = now;

    const int filled = percent * kBarWidth / 100;
    // Appended piece by piece, not "[" + std::string(...): GCC 12 warns (-Wrestrict) about its
    // own inlined string code for that in optimised builds.
    std::string line = "[";
    line.append(filled, '#').append(kBarWidth - filled, '.').append("] ");
    char text[96];
    std::snprintf(text, sizeof text, "%3d%%", percent);
    line += text;
    if (form != nullptr)
    {
        // What the current pass does, and the first and last address it covers.
        const FormState::RangeWork& pass = form->Pass;
        const char* doing = pass.kind == FormState::RangeWork::Kind::Writing     ? "writing"
                            : pass.kind == FormState::RangeWork::Kind::Verifying ? "verifying"
                                                                                 : "reading";
        std::snprintf(text, sizeof text, "  %s %d-%d", doing, static_cast<int>(pass.first),
                      static_cast<int>(pass.last));
        line += text;
    }
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    if (percent >= 1 && percent < 100)
    {
        std::snprintf(text, sizeof text, "  %.0f s left", elapsed * (100 - percent) / percent);
        line += text;
    }
    out_.DrawProgress(line);
}

void TerminalControls::MessageBox(const std::string& title, const std::string& text)
{
    MessageBoxWithDetails(title, text, {});
}

void TerminalControls::MessageBoxWithDetails(const std::string& title, const std::string& text,
                                             const TextLines& details)
{
    messages_.push_back({title, text});
    // The support log has each message, as the window's has.
    if (form != nullptr) NoteMessage(form->Link.Log(), form->Link.Notes(), title, text);
    std::string lines = English(details);
    while (!lines.empty() && lines.back() == '\n') lines.pop_back();
    details_.push_back(lines);
    if (silent_) return;
    out_.Error(title + ": " + text);
    out_.Event({{"event", "message"}, {"title", title}, {"text", text}});
    if (!lines.empty()) out_.Error(lines);
}

void TerminalControls::Yield()
{
    // A new pass is shown when it starts, also one that moves no progress (the reads of the
    // device's own bytes before the first write).
    if (form != nullptr && maximum_ > 0 && !(form->Pass == shownPass_))
    {
        shownPass_ = form->Pass;
        Draw(std::max(percent_, 0), true);
    }
    if (onYield) onYield();
}

} // namespace updater::cli
