/*
 * Each control call stores its new value in the matching public field and, while record is true,
 * appends a "Name=value" text to calls, so a test can compare the exact order of calls. Message
 * boxes are kept whatever record says. Each one gets a details entry, and the abort flag's value
 * is stored too when abortFlag is set. Yield counts itself and then runs onYield. ShownButtons and
 * Story read the kept state back.
 */
#include "workbench/RecordingControls.h"

namespace updater::workbench
{

void RecordingControls::SetCaption(const std::string& text)
{
    caption = text;
    if (record) calls.push_back("Caption=" + text);
}
void RecordingControls::SetStatusText(const std::string& text)
{
    statusText = text;
    if (record) calls.push_back("StatusText=" + text);
}
void RecordingControls::SetDeviceName(const std::string& text)
{
    deviceName = text;
    if (record) calls.push_back("DeviceName=" + text);
}
void RecordingControls::ShowPicture(int bitmapId)
{
    picture = bitmapId;
    if (record) calls.push_back("Picture=" + std::to_string(bitmapId));
}
void RecordingControls::SetButtonVisible(int index, bool visible)
{
    // at() throws std::out_of_range for an index outside 0 to 3 rather than writing past the
    // array.
    buttonVisible.at(index) = visible;
    if (record)
        calls.push_back("Button" + std::to_string(index) + ".Visible=" + (visible ? "1" : "0"));
}
void RecordingControls::SetButtonEnabled(int index, bool enabled)
{
    buttonEnabled.at(index) = enabled;
    if (record)
        calls.push_back("Button" + std::to_string(index) + ".Enabled=" + (enabled ? "1" : "0"));
}
void RecordingControls::SetProgressVisible(bool visible)
{
    progressVisible = visible;
    if (record) calls.push_back(std::string("Progress.Visible=") + (visible ? "1" : "0"));
}
void RecordingControls::SetProgressMaximum(int maximum)
{
    progressMaximum = maximum;
    if (record) calls.push_back("Progress.Max=" + std::to_string(maximum));
}
void RecordingControls::SetProgressValue(float value)
{
    progressValue = value;
    // The number goes to progressValues, so calls only notes that a value was set.
    if (record) progressValues.push_back(value);
    if (record) calls.push_back("Progress.Value");
}
void RecordingControls::MessageBox(const std::string& title, const std::string& text)
{
    messages.push_back({title, text});
    // Pushed empty so that details stays index-aligned with messages; MessageBoxWithDetails then
    // overwrites this last entry.
    details.emplace_back();
    if (abortFlag) abortFlagAtMessage.push_back(*abortFlag);
    if (record) calls.push_back("MessageBox=" + title + "|" + text);
}
void RecordingControls::MessageBoxWithDetails(const std::string& title, const std::string& text,
                                              const std::string& details)
{
    MessageBox(title, text);
    this->details.back() = details;
}
void RecordingControls::Yield()
{
    ++yields;
    if (record) calls.push_back("Yield");
    // The hook runs after the yield is counted and recorded, so it sees this yield in yields and
    // calls.
    if (onYield) onYield();
}
void RecordingControls::UnloadWindow()
{
    unloaded = true;
    if (record) calls.push_back("Unload");
}

std::vector<int> RecordingControls::ShownButtons() const
{
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i)
        if (buttonVisible[i]) shown.push_back(i);
    return shown;
}

std::vector<std::string> RecordingControls::Story() const
{
    std::vector<std::string> story;
    for (const auto& c : calls)
        if (c != "Yield" && c != "Progress.Value") story.push_back(c);
    return story;
}

} // namespace updater::workbench
