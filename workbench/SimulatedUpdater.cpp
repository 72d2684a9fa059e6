/*
 * Implements the headless two-click flow, plus the simulated updater's start-up and frame
 * summaries, which turn the box's logged writes and purges into short text.
 */
#include "workbench/SimulatedUpdater.h"

#include <algorithm>

namespace updater::workbench
{

HeadlessUpdater::HeadlessUpdater(D2xx& driver, const ImageStore* images)
    : link(driver), store(images ? *images : builtIn)
{
    // Each message box then records the form's abort flag as it stood when the box was shown.
    ui.abortFlag = &f.AbortFlag;
}

bool HeadlessUpdater::FindAndFlash()
{
    form.Button_Click(0);
    const bool offered = f.AbortFlag == 0 && ui.buttonVisible[1] && !ui.unloaded;
    if (offered) form.Button_Click(1);
    return offered;
}

bool SimulatedUpdater::Start()
{
    const bool started = form.Form_Load();
    // Clearing after Form_Load means FrameSummary and LinkStory report only what a test's own
    // actions send.
    box.log.clear();
    ui.calls.clear();
    return started;
}

namespace
{
std::string FrameText(const std::vector<std::uint8_t>& frame)
{
    std::string s;
    // A frame starting with 'Q' keeps three letters and any other keeps two; a shorter frame keeps
    // all its bytes.
    const std::size_t letters = std::min<std::size_t>(frame.size(), frame[0] == 'Q' ? 3 : 2);
    s.assign(frame.begin(), frame.begin() + static_cast<long>(letters));
    if (frame.size() >= letters + 2 && letters == 2)
    {
        // Appended piece by piece: " " + std::to_string(...) makes GCC 12 warn (-Wrestrict)
        // about its own inlined string code in optimised builds.
        s += ' ';
        // Bytes 2 and 3 are a little-endian address: 0x10 then 0x00 gives "16".
        s += std::to_string(frame[2] | (frame[3] << 8));
    }
    return s;
}
} // namespace

std::vector<std::string> SimulatedUpdater::FrameSummary() const
{
    std::vector<std::string> out;
    for (const auto& frame : box.Frames()) out.push_back(FrameText(frame));
    return out;
}

std::vector<std::string> SimulatedUpdater::LinkStory() const
{
    std::vector<std::string> out;
    for (const auto& call : box.log)
    {
        if (call.name == "Write" && call.result == FT_OK && !call.bytes.empty())
            out.push_back(FrameText(call.bytes));
        else if (call.name == "Purge")
            out.push_back(call.args.at(0) == (FT_PURGE_RX | FT_PURGE_TX) ? "Purge" : "Purge RX");
    }
    return out;
}

void Connect(sim::SimBox& box, const sim::DeviceSetup& setup)
{
    box.device = std::make_unique<sim::SimDevice>(setup);
}

} // namespace updater::workbench
