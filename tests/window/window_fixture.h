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

QByteArray Utf8Bom(const char* text);
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

class WindowFolder {
  public:
    explicit WindowFolder(const QString& subfolder = {});
    QString path() const { return path_; }
    QString File(const QString& name) const { return path_ + name; }
    void Write(const QString& name, const QByteArray& bytes) const {
        WriteBytes(File(name), bytes);
    }
    QByteArray Read(const QString& name) const { return ReadBytes(File(name)); }
    bool Exists(const QString& name) const;
    // The three reference lists with the entries that the default selections name.
    void WriteDefaultLists() const;

  private:
    QTemporaryDir dir_;
    QString path_;
};

std::unique_ptr<MainWindow> MakeWindow(const QString& folder, RecordingBoxes& boxes,
                                       const ServiceHosts& hosts = {},
                                       const QStringList& requiredFiles = {},
                                       const QString& fontFamily = {});

// A window of the given set-up, with the recording boxes and workbook opener of the tests.
std::unique_ptr<MainWindow> MakeWindow(WindowSetup setup, RecordingBoxes& boxes);

// What a started test window is put through before the test goes on.
enum class Then { Nothing, Show, Activate };

// A window over a folder of its own that holds the default lists, with recording boxes. A test
// writes what else it needs into `folder`, then makes or starts the window.
struct TestWindow {
    explicit TestWindow(const QString& subfolder = {});
    // Makes the window without starting it, for a test that watches the start.
    MainWindow& Make(const QStringList& requiredFiles = {}, const QString& fontFamily = {});
    // Makes the window and runs its start; false when the start ends the program. Then::Show
    // shows it; Then::Activate makes it the active window, which keys and focus need.
    bool Start(Then then = Then::Nothing, const QStringList& requiredFiles = {},
               const QString& fontFamily = {});

    WindowFolder folder;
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
