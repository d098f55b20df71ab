#pragma once

#include <functional>

class QWidget;

namespace orgvizor {

// The keys of the main window's run buttons (StartButton, PauseButton, StopButton), of its
// account and About buttons, each named in its button's tooltip, and Ctrl+Q, which closes the
// window. A key presses its button when the button is enabled; those of pausing and stopping
// only while `runUnderway` says a run is under way.
void AddShortcuts(QWidget& window, const std::function<bool()>& runUnderway);

}  // namespace orgvizor
