#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace orgvizor {

// Makes the end of a run known to a user who is in another program: the window's taskbar entry
// flashes and the desktop shows a notification with `title` and `text`.
using RunEndNotice =
    std::function<void(QWidget* window, const QString& title, const QString& text)>;

// The desktop's way: QApplication::alert, and a message of a system tray icon where the desktop
// has a tray (Windows always; on Linux a desktop with a status notifier, whose messages Qt hands
// to the desktop's notifications over D-Bus). The icon goes once the message has been shown.
void NotifyOnDesktop(QWidget* window, const QString& title, const QString& text);

// Whether the user wants the notice, as kept in the user's Qt settings file (the window's place's,
// not settings.ini): yes unless turned off. `settingsFile` empty: yes, and nothing is kept.
bool RunEndNoticeWanted(const QString& settingsFile);
void KeepRunEndNoticeWanted(const QString& settingsFile, bool wanted);

}  // namespace orgvizor
