#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/folder_lock.h"
#include "common/list_entry.h"
#include "common/run_flags.h"
#include "common/startup_files.h"
#include "common/stored_settings.h"
#include "common/text_file.h"
#include "common/tick_clock.h"
#include "directory_client/service_hosts.h"
#include "directory_client/session.h"
#include "harvest/run_driver.h"
#include "harvest/table_merge.h"
#include "net/http_client.h"
#include "window/application_title.h"
#include "window/folder_claim.h"
#include "window/folder_files.h"
#include "window/front_call.h"
#include "window/log_feeder.h"
#include "window/log_view.h"
#include "window/message_boxes.h"
#include "window/recent_folders.h"
#include "window/run_clock.h"
#include "window/run_end_notice.h"
#include "window/setting_binding.h"
#include "window/status_line.h"
#include "window/thread_mailbox.h"
#include "window/window_placement.h"
#include "window/workbook_opener.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScreen;
class QScrollArea;
class QSpinBox;
class QTabWidget;

namespace orgvizor {

struct WindowSetup {
    QString folder;  // the working folder, with its trailing separator
    // The executable's folder, which the start checks; empty: the working folder is it.
    QString executableFolder;
    // Where an installed program's reference lists are: the start makes the working folder and
    // copies in those it lacks. Empty: a portable program, whose folder holds them.
    QString shippedLists;
    MessageBoxes* boxes = nullptr;  // none: real message boxes
    ServiceHosts hosts = ServiceHosts::FromBuildAndEnvironment();
    // Files the start requires beside the executable. None: the programs link the system's TLS
    // library (Schannel on Windows) and ship no library of their own for it.
    QStringList requiredFiles;
    // The window's font family; empty: Tahoma, whose metrics the layout was made for, where it
    // can be had (installed, or Debian's metric-compatible copy of fonts-wine), else the
    // desktop's font.
    QString fontFamily;
    // Asks for the directory account (the login account.txt holds now, if any); none when the
    // user cancels. None: the account dialog.
    std::function<std::optional<Account>(const QString& login)> askAccount;
    // Shows a finished workbook, false when it could not; none: the desktop's default handler
    // opens it.
    std::function<bool(const QString& workbookPath)> openWorkbook;
    // Asks which tables to merge (the working folder given); none when the user cancels. None:
    // the file dialog.
    std::function<QStringList(const QString& folder)> askTables;
    // Where the window's size, place and maximised state are kept for the next start (the user's
    // Qt settings file, not the working folder's settings.ini); empty: not kept.
    QString windowStateFile;
    // The folder dialog of "Папка…", starting at the working folder; none: the system's.
    AskFolder askFolder;
    // How the end of a run is made known while the window is not the active one; none: the
    // desktop's (NotifyOnDesktop).
    RunEndNotice notifyRunEnd;
    // Shows the folder of the libraries' licences (the About box's "Лицензии…"); none: the
    // desktop's file manager opens it.
    std::function<void(const QString& folder)> openLicences;
};

// The settings that a run reads afresh: kept in atomics that the spin edits update.
class WindowLiveSettings : public LiveSettings {
  public:
    int IntervalSeconds() const override { return interval.load(); }
    int ScanPagesLimit() const override { return pages.load(); }
    std::atomic<int> interval{1};
    std::atomic<int> pages{10};
};

// The main window: the lists, the harvest modes, the options, the run buttons, the log and the
// progress bar. Controls carry their role names as object names (CitiesListBox, StartButton, ...).
// It runs the harvest and wires the parts of their own files to the controls: the log view
// (log_view), the status line (status_line), the list filters (list_filter), the keys
// (shortcuts), the place on the screens (window_placement), the settings' controls
// (setting_binding), the working folder's files (folder_files) and the start's checks of the
// program's folder (folder_checks).
class MainWindow : public QWidget {
  public:
    explicit MainWindow(const WindowSetup& setup);
    ~MainWindow() override;

    // Start-up: folder checks, lists, settings, greeting, selections and taxpayer numbers; then
    // shows the window and, over it, the messages the start had. Returns false when a folder
    // check failed (its message comes before the window shows): the program then ends at once.
    bool FormShow();
    // Saves the selections and the taxpayer numbers (and the settings, when their last save
    // failed), each file on its own; returns the messages of those that could not be written.
    QStringList FormClose();

    bool RunUnderway() const { return worker_.joinable(); }

    // The working folder's lock, which the window holds while it works there.
    void HoldFolder(std::unique_ptr<FolderLock> lock) { folderLock_ = std::move(lock); }
    // Works in `folder` from now on, as if started there: the files of the folder left are saved
    // (as at a close), its lock released and the new one's taken, and the lists (those the folder
    // lacks copied from the shipped ones), settings, selections and taxpayer numbers read from
    // it. False, with the reason said, when it cannot (a run under way, the folder held by
    // another program); a window that works there is called forward instead.
    bool WorkIn(const QString& folder);
    // Shows the window in front of the others, as asked by a second start on its folder.
    void ComeForward();
    const QString& Folder() const { return setup_.folder; }

    // Before FormShow: the size, place and state the window had when it last closed, where they
    // still fit a present screen; else its design size, as far as `screen`'s work area allows,
    // centred there with its frame. Below the layout's smallest size the content scrolls.
    void PlaceOnScreen(QScreen* screen);

    void StartButtonClick();
    // Asks for the login and password and writes account.txt; false when the user cancelled or
    // the file could not be written (which is said).
    bool AccountButtonClick();
    void PauseButtonClick();
    void StopButtonClick();
    // "Объединить таблицы…" (merge_tables.cpp): the tables the user chooses made into one.
    void MergeTablesActionTriggered();
    // Closes as the close button does, without asking whether to stop a run under way (the
    // stop signals of the system).
    void CloseWithoutAsking();
    // The session's end (a logoff, a shutdown), in its two steps. When the system asks whether
    // the program may end: a run under way is stopped, without asking, and nothing asks from
    // then on. When the session ends (the program is ended as soon as this returns): waits for
    // the run's end to be written (its log and table, and the workbook in the time left), saves
    // the files, naming in the log view those that could not be written, and the window's place.
    // Does nothing unless the first step came.
    void StopForSessionEnd();
    void EndWithSession();

    // The log view's lines appended so far (the greeting and the run's lines).
    void AppendLogLine(const QString& line);

    // What runs report through, from their own thread (also fed directly by the log benchmark).
    RunObserver& ObserverOfRuns();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Observer;

    // The window's font, size and controls (main_window_controls.cpp).
    void BuildControls();
    void ConnectControls();
    // Accessible names (label buddies where a label stands beside the box) and the tooltips of
    // the "все" buttons and of list entries cut short.
    void NameControlsForScreenReaders();
    // A tooltip event over a list: the entry's whole text where it is cut; false for others.
    bool ShowCutEntryTip(QObject* viewport, QEvent* event);
    // Asks, during a run, whether to stop it and close; true when the user keeps it running.
    bool KeepRunningRatherThanClose();
    // Once the spin boxes have their ranges: widens each caption, label, spin or date box whose
    // whole text does not fit, as far as its neighbours allow, and gives the full text as a
    // tooltip where it still does not; then sets the smallest size that shows every control.
    void FitControlTexts();
    RunInputs CollectRunInputs() const;
    void SetOptionControlsEnabled(bool enabled);
    void RunFinished(const RunOutcome& outcome);
    void MergeFinished(const MergeOutcome& outcome, const QString& mergedPath);
    // Shows the log lines that the run's thread has handed over and the view has not shown.
    void ShowWaitingLogLines();
    void ShowError(const QString& text);
    // The About box: the program, its version, licence, working folder and libraries.
    void ShowAbout();
    // A message box now, or, during the start, once the window is filled and shown.
    void Say(const QString& title, const QString& text, MessageBoxes::Icon icon);
    void WriteButtonLine(const QString& message);
    // The status line of a run under way: where it is, its clock, and whether it is paused or
    // stopping.
    void ShowRunStatus();
    // The start's and a change of folder's reading of the working folder: the lists (those it
    // lacks copied from the shipped ones) and the settings, then, after `between`, the
    // selections, the taxpayer numbers and the folder's line.
    void ReadFolder(const std::function<void()>& between);
    // The menu of "Папка…": the dialog, then the recent folders.
    void FillFolderMenu(QMenu* menu);
    void ChooseFolder();
    // The title, the recent folders and the second starts' calls, for the working folder.
    void ShowFolder();
    // The settings' binding and the folder's files, for the working folder.
    void MakeFolderBindings();

    WindowSetup setup_;
    std::unique_ptr<QtMessageBoxes> ownBoxes_;
    MessageBoxes* boxes_;

    // The written layout, in a scroll area that shows all of it on a screen smaller than it.
    QScrollArea* scrollArea_ = nullptr;
    QWidget* content_ = nullptr;
    QSize layoutMinimum_;
    WindowPlace place_;

    QListWidget* citiesListBox_ = nullptr;
    QPushButton* selectAllCitiesButton_ = nullptr;
    QTabWidget* modePageControl_ = nullptr;
    QListWidget* catsListBox_ = nullptr;
    QPushButton* selectAllCatsButton_ = nullptr;
    QListWidget* okvedListBox_ = nullptr;
    QPushButton* selectAllKeysButton_ = nullptr;
    QPlainTextEdit* innsMemo_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    QAction* runEndNoticeAction_ = nullptr;  // in the folder menu: whether a run's end is told
    QPushButton* startButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QAction* mergeTablesAction_ = nullptr;  // in the folder menu: the folder's tables into one
    QSpinBox* scanPagesLimitEdit_ = nullptr;
    QDateEdit* dateFromPicker_ = nullptr;
    QDateEdit* dateToPicker_ = nullptr;
    QSpinBox* intervalSpinEdit_ = nullptr;
    QPlainTextEdit* logsMemo_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    std::unique_ptr<StatusLine> statusLine_;
    std::unique_ptr<LogView> logView_;
    std::unique_ptr<SettingBinding> settings_;
    std::unique_ptr<FolderFiles> files_;
    std::unique_ptr<FolderLock> folderLock_;
    std::unique_ptr<FrontCalls> frontCalls_;
    RecentFolders recentFolders_;

    struct PendingBox {
        QString title;
        QString text;
        MessageBoxes::Icon icon;
    };
    bool startingUp_ = false;
    std::vector<PendingBox> startupBoxes_;
    bool filesSavedAtClose_ = false;
    // Another account was saved, or another folder chosen: the store's cookies are the old
    // account's or folder's until the next start.
    bool cookiesOfOldAccount_ = false;
    RunProgress runProgress_;  // as the run under way last reported it
    RunClock runClock_;
    QTimer clockTimer_;
    bool closeAfterRun_ = false;
    bool closeWithoutAsking_ = false;
    bool sessionEnding_ = false;  // StopForSessionEnd came: no box shows or asks any more

    // What runs use; the HTTP client lives as long as the window so its cookies serve later runs.
    HttpClient http_;
    SteadyTickClock clock_;
    RunFlags flags_;
    WindowLiveSettings live_;
    WindowWorkbookOpener workbookOpener_;
    std::unique_ptr<Observer> observer_;
    std::shared_ptr<HarvestRun> run_;  // the run under way, if any
    std::thread worker_;
    bool merging_ = false;   // the thread merges tables rather than runs
    ThreadMailbox runEnds_;  // the run's thread hands its outcome over to the window's
};

}  // namespace orgvizor
