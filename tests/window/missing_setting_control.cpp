// Built only by the test SettingControls.AKeyWithoutItsControlStopsTheBuildNamingIt, which expects
// this file not to compile: its table of controls holds every settings key's control but
// SiteWorkers'.

#include <array>
#include <string_view>

#include "window/setting_controls.h"

namespace orgvizor {
namespace {

struct Row {
    const char* name = "";
    ControlKind kind = ControlKind::Label;
};

constexpr auto kControlsButSiteWorkers = [] {
    std::array<Row, kSettingKeys.size()> rows{};
    size_t count = 0;
    for (const SettingKey& key : kSettingKeys) {
        if (std::string_view(key.name) != "SiteWorkers") {
            rows[count++] = {key.control, ControlKindFor(key.type)};
        }
    }
    return rows;
}();

}  // namespace

void CheckControlsButSiteWorkers() {
    RequireEachSettingKeyControl<kControlsButSiteWorkers>(
        std::make_index_sequence<kSettingKeys.size()>());
}

}  // namespace orgvizor
