/*
 * Ties each entry of kSettingKeys to its control in the window, so that a change by the user is
 * saved at once. The constructor finds the controls and connects their change signals to Save,
 * which reads all of them back through FromControls and writes the whole file. Apply goes the
 * other way, with saving muted. controls_ runs parallel to kSettingKeys, and the other methods
 * rely on that shared index.
 */
#include "window/setting_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <exception>

#include "common/error.h"

namespace orgvizor {

SettingBinding::SettingBinding(const QWidget& window, const QString& folder,
                               std::function<void(const QString&)> showError)
    : folder_(folder), showError_(std::move(showError)) {
    for (size_t i = 0; i < kSettingKeys.size(); ++i) {
        const SettingKey& key = kSettingKeys[i];
        // Never null: the build checks that the table of controls holds it (setting_controls.h).
        QWidget* control = window.findChild<QWidget*>(QLatin1String(key.control));
        controls_[i] = control;
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            connect(box, &QCheckBox::toggled, this, [this] { Save(); });
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            // Set before the connection: a new range can move the value (0 becomes 1 when the
            // minimum is 1), and that must not count as a user's change and be saved.
            spin->setRange(key.minimum, key.maximum);
            connect(spin, &QSpinBox::valueChanged, this, [this] { Save(); });
        } else if (auto* picker = qobject_cast<QDateEdit*>(control)) {
            connect(picker, &QDateEdit::dateChanged, this, [this] { Save(); });
        } else if (auto* choice = qobject_cast<QComboBox*>(control)) {
            connect(choice, &QComboBox::editTextChanged, this, [this] { Save(); });
        }
    }
}

void SettingBinding::Apply(const StoredSettings& s) {
    // The setters below emit the same signals as the user does. Without this flag the first
    // changed control would save the file while the later ones still held their old values.
    applying_ = true;
    for (size_t i = 0; i < kSettingKeys.size(); ++i) {
        const SettingKey& key = kSettingKeys[i];
        switch (key.type) {
            case SettingType::Flag:
                // The cast is unchecked, so a key's type must match the class of its control;
                // key.flag is a member pointer that picks the field.
                static_cast<QCheckBox*>(controls_[i])->setChecked(s.*key.flag);
                break;
            case SettingType::Number:
                static_cast<QSpinBox*>(controls_[i])->setValue(s.*key.number);
                break;
            case SettingType::Date:
                static_cast<QDateEdit*>(controls_[i])->setDate(s.*key.date);
                break;
            case SettingType::Text:
                static_cast<QComboBox*>(controls_[i])->setEditText(s.*key.text);
                break;
        }
    }
    applying_ = false;
}

StoredSettings SettingBinding::FromControls() const {
    StoredSettings s;
    for (size_t i = 0; i < kSettingKeys.size(); ++i) {
        const SettingKey& key = kSettingKeys[i];
        switch (key.type) {
            case SettingType::Flag:
                s.*key.flag = static_cast<QCheckBox*>(controls_[i])->isChecked();
                break;
            case SettingType::Number:
                s.*key.number = static_cast<QSpinBox*>(controls_[i])->value();
                break;
            case SettingType::Date:
                s.*key.date = static_cast<QDateEdit*>(controls_[i])->date();
                break;
            case SettingType::Text:
                // Only the stored text is trimmed; the field keeps what was typed, so a space can
                // be typed between words.
                s.*key.text = static_cast<QComboBox*>(controls_[i])->currentText().trimmed();
                break;
        }
    }
    return s;
}

void SettingBinding::EnableLockedControls(bool enabled) {
    for (size_t i = 0; i < kSettingKeys.size(); ++i) {
        if (kSettingKeys[i].lockedDuringRun) {
            controls_[i]->setEnabled(enabled);
        }
    }
}

void SettingBinding::Save() {
    if (applying_) {
        return;
    }
    try {
        Write();
    } catch (const std::exception& e) {
        // Save runs inside a signal's slot, and exceptions must not pass through Qt's event loop,
        // so a failure is shown here.
        showError_(ErrorText(e));
    }
}

void SettingBinding::Write() {
    unsaved_ = true;  // until the write succeeds: the close tries again
    SaveStoredSettings(folder_ + QStringLiteral("settings.ini"), FromControls());
    unsaved_ = false;
}

}  // namespace orgvizor
