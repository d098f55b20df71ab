// orgvizor: the desktop window.
//
// --help and --version are answered on the console the program was started from, before any
// window is made.
//
// With --screenshot FILE the window starts as usual, saves a picture of itself to FILE and ends
// (used to document the window). With --after-run as well, it first presses "СТАРТ" and waits
// for the run to end; the finished workbook is then not opened. With --okved-filter TEXT
// instead, it shows the activity-code tab with TEXT typed into its filter.
//
// With --dir FOLDER, or FOLDER alone, it works in FOLDER (a file manager's "Open with", a
// shortcut per client); a window that works there already is brought to the front instead.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSessionManager>
#include <QTabWidget>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/console_text.h"
#include "app/help_text.h"
#include "common/folder_lock.h"
#include "common/working_folder.h"
#include "platform/parent_console.h"
#include "platform/stop_signals.h"
#include "platform/user_settings_folder.h"
#include "window/desktop_identity.h"
#include "window/folder_claim.h"
#include "window/main_window.h"
#include "window/qt_translation.h"
#include "window/thread_mailbox.h"

namespace {

// Another program works in the folder: nothing is done.
constexpr int kFolderInUseStatus = 6;

// The help, in the user's language (app/help_text.h).
const char kHelpRussian[] =
    "Использование: orgvizor [--dir ПАПКА | ПАПКА]\n"
    "               orgvizor [--screenshot ФАЙЛ [--after-run | --okved-filter ТЕКСТ]]\n"
    "               orgvizor --help | --version\n"
    "Открывает окно Orgvizor: сбор данных об организациях в таблицу и книгу Excel.\n"
    "Рабочая папка выбирается так же, как у orgvizor-cli (см. orgvizor-cli --help).\n"
    "  --dir ПАПКА, ПАПКА    работать в ПАПКЕ вместо папки по умолчанию\n"
    "  --screenshot ФАЙЛ     сохранить снимок окна в ФАЙЛ, как только окно\n"
    "                        свободно, и закончить работу\n"
    "  --after-run           с --screenshot: сначала провести сбор, как по кнопке\n"
    "                        «СТАРТ», и снять окно после него\n"
    "  --okved-filter ТЕКСТ  с --screenshot: показать вкладку кодов ОКВЭД с ТЕКСТОМ\n"
    "                        в поле фильтра\n";
const char kHelpEnglish[] =
    "Usage: orgvizor [--dir FOLDER | FOLDER]\n"
    "       orgvizor [--screenshot FILE [--after-run | --okved-filter TEXT]]\n"
    "       orgvizor --help | --version\n"
    "Opens the window of Orgvizor, which harvests company records into a table and\n"
    "an Excel workbook. Its working folder is chosen as orgvizor-cli's is (see\n"
    "orgvizor-cli --help).\n"
    "  --dir FOLDER, FOLDER work in FOLDER instead of the default folder\n"
    "  --screenshot FILE    save a picture of the window to FILE once it is idle,\n"
    "                       and end\n"
    "  --after-run          with --screenshot: first run the harvest, as the start\n"
    "                       button does, and take the picture after it\n"
    "  --okved-filter TEXT  with --screenshot: show the activity-code tab with TEXT\n"
    "                       typed into its filter\n";

struct ScreenshotRequest {
    QString file;
    bool afterRun = false;
    QString okvedFilter;
};

// The folder that --dir names, or the argument that is no option's; empty: none.
QString NamedFolder(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--dir") || arg == QLatin1String("--screenshot") ||
            arg == QLatin1String("--okved-filter")) {
            if (arg == QLatin1String("--dir") && i + 1 < args.size()) {
                return args.at(i + 1);
            }
            ++i;  // the option's value
        } else if (!arg.startsWith(QLatin1Char('-'))) {
            return arg;
        }
    }
    return {};
}

ScreenshotRequest ParseScreenshotRequest(const QStringList& args) {
    ScreenshotRequest request;
    const qsizetype option = args.indexOf(QStringLiteral("--screenshot"));
    if (option > 0 && option + 1 < args.size()) {
        request.file = args.at(option + 1);
        request.afterRun = args.contains(QStringLiteral("--after-run"));
        const qsizetype filter = args.indexOf(QStringLiteral("--okved-filter"));
        if (filter > 0 && filter + 1 < args.size()) {
            request.okvedFilter = args.at(filter + 1);
        }
    }
    return request;
}

// Saves the picture once the window is idle (and, when asked, once the run it started ended).
void ScheduleScreenshot(orgvizor::MainWindow& window, const ScreenshotRequest& request) {
    if (request.afterRun) {
        window.StartButtonClick();
    }
    if (!request.okvedFilter.isEmpty()) {
        window.findChild<QTabWidget*>(QStringLiteral("ModePageControl"))
            ->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("TabSheet2")));
        auto* filter = window.findChild<QLineEdit*>(QStringLiteral("OkvedFilterEdit"));
        filter->setFocus();
        filter->insert(request.okvedFilter);  // as typed
    }
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, file = request.file] {
        if (window.RunUnderway()) {
            return;
        }
        poll->stop();
        QApplication::exit(window.grab().save(file) ? 0 : 1);
    });
    poll->start(500);
}

}  // namespace

// Takes the stop signals from the program's first moment: each ends the modal box or dialog
// open now, and any that would come later, and asks the window, once it shows, to close as its
// close button would (a run under way is stopped, without asking, and ends through its end
// blocks, the close saves the files); once.
class SignalWatcher {
  public:
    explicit SignalWatcher(orgvizor::StopSignals& source)
        : thread_([this, &source] {
              while (!done_) {
                  const int signal = source.Wait(200);
                  if (signal > 0 && received_.exchange(signal) == 0) {
                      toWindow_.Post([this] { Stop(); });
                  }
              }
          }) {}
    ~SignalWatcher() {
        done_ = true;
        thread_.join();
    }
    // The window that a signal closes, once its start has shown it.
    void Watch(orgvizor::MainWindow& window) { window_ = &window; }
    bool Received() const { return received_ > 0; }
    // The exit status after a signal (128 and its number, as a shell gives it), else 0.
    int ExitStatus() const { return received_ > 0 ? 128 + received_ : 0; }

  private:
    // On the window's thread.
    void Stop() {
        orgvizor::EndModalBoxes();
        if (window_ != nullptr) {
            window_->CloseWithoutAsking();
        }
    }

    std::atomic<bool> done_{false};
    std::atomic<int> received_{0};
    orgvizor::MainWindow* window_ = nullptr;  // on the window's thread
    orgvizor::ThreadMailbox toWindow_;        // made on the window's thread, before the watcher
    std::thread thread_;
};

int main(int argc, char* argv[]) {
    // Answered before any window or display is needed, on the console the program was started
    // from (a window program has none of its own on Windows).
    for (int i = 1; i < argc; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        if (help || std::strcmp(argv[i], "--version") == 0) {
            orgvizor::UseParentConsole();
            const QString text = help ? orgvizor::HelpInUsersLanguage(kHelpRussian, kHelpEnglish)
                                      : QStringLiteral("orgvizor " ORGVIZOR_VERSION "\n");
            return orgvizor::WriteText(stdout, text) ? 0 : 1;
        }
    }
    orgvizor::StopSignals stopSignals;  // before any thread starts
    QApplication app(argc, argv);
    orgvizor::SetDesktopIdentity();
    orgvizor::InstallQtTranslation(app, QLocale::system());
    // No application display name: Qt would append it to the titles of the message boxes.
    const ScreenshotRequest screenshot = ParseScreenshotRequest(QApplication::arguments());
    orgvizor::WindowSetup setup;
    setup.executableFolder = QApplication::applicationDirPath() + QLatin1Char('/');
    const orgvizor::WorkingFolder working = orgvizor::ChooseWorkingFolder(setup.executableFolder);
    setup.folder = working.path;
    setup.shippedLists = working.shippedLists;
    SignalWatcher watcher(stopSignals);
    const QString named = NamedFolder(QApplication::arguments());
    // A folder that another program holds is said, with the choice of another one.
    orgvizor::QtMessageBoxes boxes;
    orgvizor::FolderClaim claim = orgvizor::ClaimFolder(
        named.isEmpty() ? setup.folder : named, boxes,
        [](const QString& current) { return orgvizor::AskFolderInDialog(nullptr, current); });
    if (claim.calledForward) {
        return 0;  // the folder's window came forward
    }
    if (!claim.lock) {
        return watcher.Received() ? watcher.ExitStatus() : kFolderInUseStatus;
    }
    if (watcher.Received()) {
        return watcher.ExitStatus();
    }
    if (claim.folder != setup.folder && setup.shippedLists.isEmpty()) {
        setup.shippedLists = setup.executableFolder;  // a portable program's lists are its own
    }
    setup.folder = claim.folder;
    if (!screenshot.file.isEmpty()) {
        setup.openWorkbook = [](const QString&) { return true; };  // nothing to open, nor to say
    } else {
        // Among the user's own Qt settings, beside those of other desktop programs, where
        // QSettings(IniFormat, UserScope, "orgvizor", "window") has it.
        setup.windowStateFile =
            orgvizor::UserSettingsFolder() + QStringLiteral("/orgvizor/window.ini");
    }
    orgvizor::MainWindow window(setup);
    window.HoldFolder(std::move(claim.lock));
    window.PlaceOnScreen(window.screen());
    if (!window.FormShow()) {
        return watcher.ExitStatus();
    }
    if (watcher.Received()) {
        // A signal during the start's boxes: the window closes now that its files are read.
        window.CloseWithoutAsking();
        return watcher.ExitStatus();
    }
    watcher.Watch(window);
    if (!screenshot.file.isEmpty()) {
        ScheduleScreenshot(window, screenshot);
    }
    // The session's end: Windows ends the program once its WM_ENDSESSION (aboutToQuit) has been
    // answered, so the run's end and the files are written before, and the folder is let go.
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &window,
        [&window](QSessionManager&) { window.StopForSessionEnd(); }, Qt::DirectConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
        window.EndWithSession();
        window.HoldFolder(nullptr);  // the folder let go
    });
    const int status = QApplication::exec();
    return watcher.ExitStatus() != 0 ? watcher.ExitStatus() : status;
}
