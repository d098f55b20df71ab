#pragma once

// Each settings key is bound to the window control of its object name (kSettingKeys). The window
// checks at build time that its table of controls holds that control, of the kind the key's type
// needs, so that a key added without its control stops the build with the key's name, not the
// window at start.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "common/stored_settings.h"

namespace orgvizor {

enum class ControlKind {
    Label,  // shown at its own size
    List,   // a reference list, several entries selectable
    Button,
    Check,
    Spin,    // its range comes from the settings table
    Date,    // shows "не задана" for the null date
    Text,    // an editable text without wrapping, starting with the caption
    Log,     // the log view: read-only, no undo
    Filter,  // a search line that filters the list below it
    Count,   // a text set by the window, in a place of its own
    Tabs,
    Page,  // a page of a tab control, with its own anchors
    Progress,
    Choice,  // an editable text with a list of choices
};

constexpr ControlKind ControlKindFor(SettingType type) {
    switch (type) {
        case SettingType::Flag:
            return ControlKind::Check;
        case SettingType::Number:
            return ControlKind::Spin;
        case SettingType::Text:
            return ControlKind::Choice;
        case SettingType::Date:
            break;
    }
    return ControlKind::Date;
}

// Whether `controls` (rows with an object `name` and a `kind`, as the window's table of controls
// has) hold the key's control, of its kind.
template <typename Rows>
constexpr bool HasItsControl(const SettingKey& key, const Rows& controls) {
    return std::ranges::any_of(controls, [&key](const auto& row) {
        return std::string_view(row.name) == key.control && row.kind == ControlKindFor(key.type);
    });
}

// A key's name as a template argument: the compiler's message about RequireControl names it.
struct SettingKeyName {
    char text[32] = {};
    constexpr explicit SettingKeyName(const char* name) {
        std::ranges::copy(std::string_view(name), text);
    }
};

template <SettingKeyName Key, bool hasControl>
constexpr void RequireControl() {
    static_assert(hasControl,
                  "the settings key Key (named above) has no window control of its object name "
                  "and kind in the table of controls");
}

// Stops the build at the first key of kSettingKeys without its control in `Controls`.
template <const auto& Controls, size_t... I>
constexpr void RequireEachSettingKeyControl(std::index_sequence<I...>) {
    (RequireControl<SettingKeyName(kSettingKeys[I].name),
                    HasItsControl(kSettingKeys[I], Controls)>(),
     ...);
}

}  // namespace orgvizor
