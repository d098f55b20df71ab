/*
 * Checks HasItsControl, which tells whether a list of controls holds the one a settings key needs.
 * Four sample keys, one for each of the types flag, number, date and text, are paired with small
 * lists of controls in a table of cases, and a single loop compares each answer with the expected
 * one. A match takes both the exact control name and the kind that suits the key's type.
 */
#include "window/setting_controls.h"

#include <gtest/gtest.h>

#include <vector>

namespace orgvizor {
namespace {

// A type local to this test, so HasItsControl has to accept any element with a name and a kind.
struct Row {
    const char* name;
    ControlKind kind;
};

// Each sample key sets just the member pointer that goes with its type.
constexpr SettingKey kFlagKey{.name = "Courts",
                              .control = "CourtsCheckBox",
                              .type = SettingType::Flag,
                              .flag = &StoredSettings::courts};
constexpr SettingKey kNumberKey{.name = "Interval",
                                .control = "IntervalSpinEdit",
                                .type = SettingType::Number,
                                .number = &StoredSettings::interval};
constexpr SettingKey kDateKey{.name = "DateTo",
                              .control = "DateToPicker",
                              .type = SettingType::Date,
                              .date = &StoredSettings::dateTo};

constexpr SettingKey kTextKey{.name = "Proxy",
                              .control = "ProxyComboBox",
                              .type = SettingType::Text,
                              .text = &StoredSettings::proxy};

struct ControlCase {
    const char* what;
    SettingKey key;
    std::vector<Row> controls;
    bool found;
};

TEST(SettingControls, AKeyNeedsAControlOfItsObjectNameAndOfTheKindItsTypeNeeds) {
    // The first case has its match in second place, so the search must go past the first control.
    // "CourtsCheckBox2" and "Courts" are longer and shorter than the wanted name, and "Courts" is
    // also the key's own name, which must not count.
    const ControlCase cases[] = {
        {"check box",
         kFlagKey,
         {{"Label1", ControlKind::Label}, {"CourtsCheckBox", ControlKind::Check}},
         true},
        {"spin box", kNumberKey, {{"IntervalSpinEdit", ControlKind::Spin}}, true},
        {"date box", kDateKey, {{"DateToPicker", ControlKind::Date}}, true},
        {"choice", kTextKey, {{"ProxyComboBox", ControlKind::Choice}}, true},
        {"a text on a plain text view", kTextKey, {{"ProxyComboBox", ControlKind::Text}}, false},
        {"no control of that name", kFlagKey, {{"CourtsCheckBox2", ControlKind::Check}}, false},
        {"a prefix of the name", kFlagKey, {{"Courts", ControlKind::Check}}, false},
        {"no controls", kNumberKey, {}, false},
        {"a flag on a spin box", kFlagKey, {{"CourtsCheckBox", ControlKind::Spin}}, false},
        {"a number on a check box", kNumberKey, {{"IntervalSpinEdit", ControlKind::Check}}, false},
        {"a date on a text", kDateKey, {{"DateToPicker", ControlKind::Text}}, false},
    };
    for (const ControlCase& c : cases) {
        EXPECT_EQ(HasItsControl(c.key, c.controls), c.found) << c.what;
    }
}

}  // namespace
}  // namespace orgvizor
