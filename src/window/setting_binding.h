#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "common/stored_settings.h"

class QWidget;

namespace orgvizor {

// The window's controls bound to the settings keys (kSettingKeys), each found by its object
// name (setting_controls.h checks at build time that the table of controls holds it): a spin
// box gets the key's range, and a change of any control writes settings.ini.
class SettingBinding : public QObject {
  public:
    // `window` holds the controls; settings.ini is in `folder`; a failed write is said through
    // `showError`.
    SettingBinding(const QWidget& window, const QString& folder,
                   std::function<void(const QString&)> showError);

    // The controls show `settings`, which writes nothing.
    void Apply(const StoredSettings& settings);
    StoredSettings FromControls() const;
    // Enables or disables the controls that a run locks (`lockedDuringRun`).
    void EnableLockedControls(bool enabled);
    // Writes settings.ini from the controls, throwing when it cannot.
    void Write();
    // The last write of settings.ini failed.
    bool Unsaved() const { return unsaved_; }

  private:
    // Writes settings.ini, saying why when it cannot.
    void Save();

    QString folder_;
    std::function<void(const QString&)> showError_;
    // In the order of kSettingKeys.
    std::array<QWidget*, kSettingKeys.size()> controls_{};
    bool applying_ = false;
    bool unsaved_ = false;
};

}  // namespace orgvizor
