#pragma once

// Builds the main window over a temporary folder, with message boxes that are recorded instead
// of shown.

#include <QApplication>
#include <QByteArray>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "support/test_files.h"
#include "support/work_folder.h"
#include "window/main_window.h"

namespace orgvizor::testing {

QApplication& App();

struct ShownBox {
    QString title;
    QString text;
    MessageBoxes::Icon icon;
};

class RecordingBoxes : public MessageBoxes {
  public:
    void Show(const QString& title, const QString& text, Icon icon) override {
        shown.push_back({title, text, icon});
        if (onShow) {
            onShow();
        }
    }
    bool Ask(const QString& title, const QString& text, Icon icon, const QString& accept,
             const QString& reject) override {
        asked.push_back({title, text, icon, accept, reject});
        if (onShow) {
            onShow();
        }
        return answers.empty() ? false : TakeAnswer();
    }
    std::vector<ShownBox> shown;
    struct AskedBox {
        QString title;
        QString text;
        Icon icon;
        QString accept;
        QString reject;
    };
    std::vector<AskedBox> asked;
    std::vector<bool> answers;     // the answers to give, first to last; then "reject"
    std::function<void()> onShow;  // sees the window as the box would

  private:
    bool TakeAnswer() {
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

// The workbooks that runs asked the window to show.
inline QStringList& OpenedWorkbooks() {
    static QStringList opened;
    return opened;
}

// The three reference lists with the entries that the default selections name.
void WriteDefaultLists(const WorkFolder& folder);

// What a started test window is put through before the test goes on.
enum class Then { Nothing, Show, Activate };

// A window over a folder of its own, with recording boxes, a cancelled account dialog and
// workbooks recorded in OpenedWorkbooks() instead of shown. A test writes what else it needs into
// `folder` and `setup`, then makes or starts the window.
struct TestWindow {
    // A fixture folder of the tests whose files the window's folder starts with.
    struct CopyOf {
        QString folder;
    };
    // The folder (or a subfolder of it by this name) with the default lists.
    explicit TestWindow(const QString& subfolder = {});
    // The folder with copies of the fixture folder's files, without the default lists.
    explicit TestWindow(const CopyOf& files);

    // Makes the window without starting it, for a test that watches the start. The files and the
    // font given here replace those of `setup`.
    MainWindow& Make(const QStringList& requiredFiles = {}, const QString& fontFamily = {});
    // Makes the window and runs its start; false when the start ends the program. Then::Show
    // shows it; Then::Activate makes it the active window, which keys and focus need.
    bool Start(Then then = Then::Nothing, const QStringList& requiredFiles = {},
               const QString& fontFamily = {});
    // A further window of `setup`, with these boxes, for the test to keep: a window over the
    // folder after `window` or beside it.
    std::unique_ptr<MainWindow> NewWindow();

    WorkFolder folder;
    WindowSetup setup;  // `folder` and no service hosts, until the test changes it
    RecordingBoxes boxes;
    std::unique_ptr<MainWindow> window;
};

template <typename W>
W* Control(const MainWindow& window, const char* name) {
    return window.findChild<W*>(QLatin1String(name));
}

QStringList LogLines(const MainWindow& window);
QStringList SelectedTexts(const MainWindow& window, const char* list);
QStringList ItemTexts(const MainWindow& window, const char* list);

}  // namespace orgvizor::testing
