#include "benchmarks/FlashCases.h"

#include "devices/DeviceTypeTable.h"
#include "images/BuiltInImages.h"
#include "workbench/HeadlessRun.h"

#include <stdexcept>

namespace updater::benchmarks
{

const std::vector<FlashCase>& FlashCases()
{
    // Installed version 0x17 is the last that gets the expander's low range rewritten.
    static const std::vector<FlashCase> cases{
        {"default", 1, 0x17},       {"default/serial", 1, 0x17, BoxKind::SerialLink},
        {"105", 9, 0x17},           {"106", 12, 0x17},
        {"108", 3, 0x17},           {"107", 17, 0x17},
        {"expander/low", 32, 0x17}, {"expander", 32, 0x18},
    };
    return cases;
}

const FlashCase& FindCase(const std::string& name)
{
    for (const auto& c : FlashCases())
        if (name == c.name) return c;
    throw std::invalid_argument("no flash case " + name);
}

const ImageStore& Store()
{
    static const BuiltInImages store;
    return store;
}

std::unique_ptr<sim::SimBox> BoxFor(const FlashCase& c)
{
    auto box = std::make_unique<sim::SimBox>(c.box, SetupFor(c));
    box->clock.timing.wireTimed = true; // the clock models the link; nothing waits
    return box;
}

sim::DeviceSetup SetupFor(const FlashCase& c)
{
    sim::DeviceSetup setup = workbench::BenchSetupFor(*FindDeviceType(c.typeCode));
    setup.installedVersion = c.installedVersion;
    return setup;
}

} // namespace updater::benchmarks
