/*
 * Connects the window's controls to the folder's files, the settings and the run, and carries a
 * run across two threads. StartButtonClick copies the inputs out of the widgets and starts the
 * worker; the run's reports come back through Observer as calls on the window's thread, and
 * RunFinished joins the worker and frees the buttons. Meanwhile the buttons and spin boxes reach
 * the run through flags_ and live_. At a start, FormShow reads the folder into the controls before
 * the window appears and holds messages back until then.
 */
#include "window/main_window.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <algorithm>

#include "common/error.h"
#include "common/log_line.h"
#include "common/shown_path.h"
#include "common/text_codec.h"
#include "common/working_folder.h"
#include "window/about_box.h"
#include "window/account_dialog.h"
#include "window/folder_checks.h"
#include "window/list_filter.h"
#include "window/shortcuts.h"

namespace orgvizor {
namespace {

const QString kGreeting = QStringLiteral(
    "Здравствуйте! Выберите регионы, затем категории, коды ОКВЭД или ИНН, и нажмите СТАРТ.");
const QString kShiftHint = QStringLiteral(
    "Зажмите Shift для выделения нескольких последовательных городов/категорий В СПИСКЕ - так же, "
    "как Вы выделяете несколько файлов в Windows");
const QString kCtrlHint = QStringLiteral(
    "Зажмите Ctrl для выделения нескольких НЕпоследовательных городов/категорий В СПИСКЕ - так же, "
    "как с файлами в Windows");

QString LogLine(const QString& message) {
    return FormatLogLine(message, QDateTime::currentDateTime());
}

}  // namespace

// The run's reports besides its log, each shown after the log lines reported before it.
class MainWindow::Observer : public LogFeeder {
  public:
    Observer(MainWindow* window, LogSink& log) : LogFeeder(log), window_(window) {}

    void ProgressChanged(int maximum, int position) override {
        // The closure runs later on the window's thread, so it takes the numbers by value; the
        // run's thread touches no widget itself.
        PostAfterWaitingLines([w = window_, maximum, position] {
            // A QProgressBar whose minimum and maximum are both 0 shows a busy animation; at least
            // 1 keeps an empty job an empty bar.
            w->progressBar_->setMaximum(std::max(maximum, 1));
            w->progressBar_->setValue(position);
        });
    }
    void RunProgressChanged(const RunProgress& progress) override {
        PostAfterWaitingLines([w = window_, progress] {
            // Kept as well as shown: the clock's tick calls ShowRunStatus between reports and
            // needs the latest figures.
            w->runProgress_ = progress;
            w->ShowRunStatus();
        });
    }
    void OptionControlsEnabled(bool enabled) override {
        PostAfterWaitingLines([w = window_, enabled] { w->SetOptionControlsEnabled(enabled); });
    }
    void StartEnabled(bool enabled) override {
        PostAfterWaitingLines([w = window_, enabled] { w->startButton_->setEnabled(enabled); });
    }

  private:
    MainWindow* window_;
};

MainWindow::MainWindow(const WindowSetup& setup)
    : setup_(setup),
      place_(*this, setup.windowStateFile),
      recentFolders_(setup.windowStateFile),
      workbookOpener_(setup.openWorkbook) {
    AnsiCodePageName();  // settle the code page before any run's thread starts
    // Message boxes given by the setup are borrowed and must outlive the window; otherwise the
    // window makes and owns its own.
    if (setup_.boxes != nullptr) {
        boxes_ = setup_.boxes;
    } else {
        ownBoxes_ = std::make_unique<QtMessageBoxes>(this);
        boxes_ = ownBoxes_.get();
    }
    setWindowTitle(WindowTitle(setup_.folder, setup_.executableFolder));
    BuildControls();
    logView_ = std::make_unique<LogView>(logsMemo_);
    // The order matters from here: the observer takes the log view as its sink, and
    // ConnectControls calls the log view too.
    observer_ = std::make_unique<Observer>(this, *logView_);
    NameControlsForScreenReaders();
    ConnectControls();
    FitControlTexts();
}

MainWindow::~MainWindow() {
    // Destroying a joinable std::thread ends the program, so a run still going is asked to stop
    // and then waited for. Without the request the join would last as long as the run.
    if (worker_.joinable()) {
        flags_.RequestStop();
        workbookOpener_.Abandon();  // this thread shows nothing more: no wait for it
        worker_.join();
    }
}

void MainWindow::ConnectControls() {
    connect(startButton_, &QPushButton::clicked, this, [this] { StartButtonClick(); });
    connect(pauseButton_, &QPushButton::clicked, this, [this] { PauseButtonClick(); });
    connect(findChild<QPushButton*>(QStringLiteral("AccountButton")), &QPushButton::clicked, this,
            [this] { AccountButtonClick(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { StopButtonClick(); });
    // The folder menu's lasting entries, beside the choice of the folder: the merge of its
    // tables and whether a run's end is told while the window is not the active one.
    mergeTablesAction_ = new QAction(QStringLiteral("Объединить таблицы…"), this);
    mergeTablesAction_->setObjectName(QStringLiteral("MergeTablesAction"));
    connect(mergeTablesAction_, &QAction::triggered, this,
            [this] { MergeTablesActionTriggered(); });
    runEndNoticeAction_ = new QAction(QStringLiteral("Уведомлять об итоге сбора"), this);
    runEndNoticeAction_->setObjectName(QStringLiteral("RunEndNoticeAction"));
    runEndNoticeAction_->setCheckable(true);
    runEndNoticeAction_->setToolTip(QStringLiteral(
        "Если окно не активно, в конце сбора его кнопка на панели задач мигает, а рабочий стол "
        "показывает уведомление с итогом и числом записанных строк"));
    // Set before the connection below is made, so that restoring the saved choice does not write
    // it back.
    runEndNoticeAction_->setChecked(RunEndNoticeWanted(setup_.windowStateFile));
    connect(runEndNoticeAction_, &QAction::toggled, this,
            [this](bool wanted) { KeepRunEndNoticeWanted(setup_.windowStateFile, wanted); });
    auto* folderMenu = new QMenu(folderButton_);
    folderMenu->setObjectName(QStringLiteral("FolderMenu"));
    folderButton_->setMenu(folderMenu);
    // The menu is refilled each time it opens, which keeps its recent folders current. The two
    // actions above belong to the window, so clearing the menu takes them out without deleting
    // them.
    connect(folderMenu, &QMenu::aboutToShow, this,
            [this, folderMenu] { FillFolderMenu(folderMenu); });
    auto* aboutButton = findChild<QPushButton*>(QStringLiteral("AboutButton"));
    aboutButton->setAccessibleName(kAboutTitle);  // its caption, "?", says nothing when read out
    connect(aboutButton, &QPushButton::clicked, this, [this] { ShowAbout(); });
    // These three buttons empty their list's selection, including entries that a filter has
    // hidden.
    connect(selectAllCitiesButton_, &QPushButton::clicked, citiesListBox_,
            &QListWidget::clearSelection);
    connect(selectAllCatsButton_, &QPushButton::clicked, catsListBox_,
            &QListWidget::clearSelection);
    connect(selectAllKeysButton_, &QPushButton::clicked, okvedListBox_,
            &QListWidget::clearSelection);
    MakeFolderBindings();
    // The run reads these two afresh each time it needs them, from its own thread and the crawl
    // workers'.
    connect(intervalSpinEdit_, &QSpinBox::valueChanged, this,
            [this](int value) { live_.interval = value; });
    connect(scanPagesLimitEdit_, &QSpinBox::valueChanged, this,
            [this](int value) { live_.pages = value; });
    // valueChanged tells of changes alone, so the values the boxes already hold are copied once by
    // hand.
    live_.interval = intervalSpinEdit_->value();
    live_.pages = scanPagesLimitEdit_->value();
    // The clock of the status line moves each second, also while a slow request holds the run.
    clockTimer_.setInterval(1000);
    // The tick brings no new figures: it shows the last reported progress with a fresh elapsed
    // time.
    connect(&clockTimer_, &QTimer::timeout, this, [this] { ShowRunStatus(); });
    logView_->TakeSelectAllKey(innsMemo_);
    AddShortcuts(*this, [this] { return RunUnderway(); });
    // The filter lines above the category and activity-code lists and their counts of selected
    // entries.
    new ListFilter(catsListBox_, findChild<QLineEdit*>(QStringLiteral("CatsFilterEdit")),
                   findChild<QLabel*>(QStringLiteral("CatsSelectedLabel")));
    // Like the filter before it, this one is a child of its list and is deleted with it, so no
    // pointer is kept.
    new ListFilter(okvedListBox_, findChild<QLineEdit*>(QStringLiteral("OkvedFilterEdit")),
                   findChild<QLabel*>(QStringLiteral("OkvedSelectedLabel")));
}

// Binds the settings and files to setup_.folder as it is now. WorkIn calls this again after
// changing the folder and before ReadFolder, which fills the controls through both bindings.
void MainWindow::MakeFolderBindings() {
    files_.reset();  // it refers to the settings' binding
    settings_ = std::make_unique<SettingBinding>(*this, setup_.folder,
                                                 [this](const QString& text) { ShowError(text); });
    files_ = std::make_unique<FolderFiles>(
        setup_.folder,
        std::array<QListWidget*, kReferenceListCount>{citiesListBox_, catsListBox_, okvedListBox_},
        innsMemo_, *settings_, *boxes_,
        [this](const QString& title, const QString& text, MessageBoxes::Icon icon) {
            Say(title, text, icon);
        });
}

void MainWindow::PlaceOnScreen(QScreen* screen) {
    place_.Place(screen, layoutMinimum_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    place_.Shown(layoutMinimum_);
}

// Returns false, with the window never shown, when the folder check refuses. The check looks at
// the program's folder if the setup names one, else at the working folder.
bool MainWindow::FormShow() {
    const QString refusal =
        FolderRefusal(setup_.executableFolder.isEmpty() ? setup_.folder : setup_.executableFolder,
                      setup_.requiredFiles);
    if (!refusal.isEmpty()) {
        boxes_->Show(kFolderCheckTitle, refusal, MessageBoxes::Icon::None);
        return false;
    }
    // From here Say collects messages instead of showing them, so an error met in ReadFolder does
    // not open a box before there is a window.
    startingUp_ = true;
    ReadFolder([this] {
        for (const QString& line : {kGreeting, QString(), kShiftHint, kCtrlHint, QString()}) {
            AppendLogLine(line);
        }
    });
    ShowFolder();
    // The start's messages come over the window once it shows every list and value.
    show();
    // Reset before the loop: a message that arises while a box is open then goes straight to the
    // screen and cannot grow startupBoxes_ under the iteration.
    startingUp_ = false;
    for (const PendingBox& box : startupBoxes_) {
        boxes_->Show(box.title, box.text, box.icon);
    }
    startupBoxes_.clear();
    return true;
}

// Loads setup_.folder into the controls, both at the start and after a switch of folder. `between`
// runs once the lists and settings are in place but before the selections are restored, which puts
// the greeting above the lines about selections that matched nothing.
void MainWindow::ReadFolder(const std::function<void()>& between) {
    if (!setup_.shippedLists.isEmpty()) {
        try {
            PrepareWorkingFolder({setup_.folder, false, setup_.shippedLists});
        } catch (const Error& e) {
            ShowError(ErrorText(e));  // the lists it lacks are then said missing, one by one
        }
    }
    const StartupFiles files = LoadStartupFiles(setup_.folder, QDate::currentDate());
    for (int i = 0; i < kReferenceListCount; ++i) {
        // The lists are filled first, since a saved selection can be restored only among entries
        // that exist.
        files_->FillList(ReferenceList(i), files.lists[size_t(i)]);
    }
    settings_->Apply(files.settings);
    if (!files.settingsError.isEmpty()) {
        ShowError(files.settingsError);  // the defaults stand in for what it holds
    }
    between();
    for (int i = 0; i < kReferenceListCount; ++i) {
        files_->RestoreSelection(ReferenceList(i), files.selections[size_t(i)]);
    }
    // A saved selection without its entry is worth a log line, not a box: the folder remains
    // usable.
    for (const QString& text : UnmatchedSelectionTexts(files)) {
        AppendLogLine(LogLine(QStringLiteral(": ") + text));
    }
    files_->RestoreInns(files);
    statusLine_->ShowWithFolder(QStringLiteral("Рабочая папка: ") + ShownPath(setup_.folder),
                                setup_.folder);
}

// Shows a message now, or keeps it for FormShow while the window is starting up. ShowError comes
// through here, so errors follow the same rule.
void MainWindow::Say(const QString& title, const QString& text, MessageBoxes::Icon icon) {
    if (startingUp_) {
        startupBoxes_.push_back({title, text, icon});
        return;
    }
    boxes_->Show(title, text, icon);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && ShowCutEntryTip(watched, event)) {
        return true;
    }
    if (event->type() == QEvent::Show) {
        // The calendar of a picker that shows no date opens at today's month.
        for (QDateEdit* picker : {dateFromPicker_, dateToPicker_}) {
            // Its earliest date is the null date, which it shows as no date.
            if (picker != nullptr && watched == picker->calendarWidget() &&
                picker->date() == picker->minimumDate()) {
                const QDate today = QDate::currentDate();
                picker->calendarWidget()->setCurrentPage(today.year(), today.month());
            }
        }
    }
    // The Show event is passed on even after the page was set: the calendar still has to handle
    // it.
    return QWidget::eventFilter(watched, event);
}

void MainWindow::AppendLogLine(const QString& line) {
    observer_->ShowWaitingLines();  // a run's earlier lines come first
    logView_->AppendLine(line);
}

void MainWindow::WriteButtonLine(const QString& message) {
    // During a run the line joins the run's log, so that it also reaches the log file and keeps
    // its place among the run's own lines.
    if (run_) {
        // run_ is set from StartButtonClick until RunFinished, so a line written after the worker
        // has finished but before its end is handled still goes to the run.
        run_->Note(message);
    } else {
        AppendLogLine(LogLine(message));
    }
}

void MainWindow::ShowWaitingLogLines() {
    observer_->ShowWaitingLines();
}

RunObserver& MainWindow::ObserverOfRuns() {
    return *observer_;
}

// One button for both directions, chosen by the flag the run shares. The run clock is paused and
// resumed with the flag, and the status line is redrawn at once rather than at the next tick.
void MainWindow::PauseButtonClick() {
    if (flags_.pauseRequested) {
        WriteButtonLine(QStringLiteral(": отключаем паузу"));
        flags_.pauseRequested = false;
        runClock_.Resume();
    } else {
        WriteButtonLine(QStringLiteral(": включаем паузу"));
        flags_.pauseRequested = true;
        runClock_.Pause();
    }
    ShowRunStatus();
}

void MainWindow::StopButtonClick() {
    // The line first: the run may end at once.
    WriteButtonLine(QStringLiteral(": Останавливаем работу"));
    flags_.RequestStop();
    // A stop may come during a pause, when the clock stands still; it is set going again for the
    // time the run takes to end.
    runClock_.Resume();
    ShowRunStatus();
}

void MainWindow::ShowRunStatus() {
    // Ticks and late reports may arrive when no run is there to describe, and a merge has no run
    // figures; the status line is then left as it is.
    if (!RunUnderway() || merging_) {
        return;
    }
    RunProgress progress = runProgress_;
    // The time is put into a copy because the figures in runProgress_ are those of the last
    // report, which may be many seconds old.
    progress.elapsedMs = runClock_.ElapsedMs();
    using State = StatusLine::RunState;
    // Stopping is tested first, so a run stopped while paused reads as stopping, not as paused.
    statusLine_->ShowRun(progress, flags_.Stopping()       ? State::Stopping
                                   : flags_.pauseRequested ? State::Paused
                                                           : State::Going);
}

namespace {

// Takes the entries in the order of the rows, not of the clicks, each as its text and the code
// stored under Qt::UserRole. Rows hidden by a filter are not left out: a selected one counts.
std::vector<ListEntry> Entries(const QListWidget* list, bool selectedOnly) {
    std::vector<ListEntry> entries;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        if (!selectedOnly || item->isSelected()) {
            entries.push_back({item->text(), item->data(Qt::UserRole).toString()});
        }
    }
    return entries;
}

}  // namespace

RunInputs MainWindow::CollectRunInputs() const {
    RunInputs in;
    // The tab's index is cast straight to HarvestMode, so the order of the tabs must match the
    // values of the enum.
    in.mode = static_cast<HarvestMode>(modePageControl_->currentIndex());
    in.regionList = Entries(citiesListBox_, false);
    in.selectedRegions = Entries(citiesListBox_, true);
    // In a mode other than these two, selectedKeys stays empty, even if the lists on the other
    // tabs have a selection.
    if (in.mode == HarvestMode::Categories) {
        in.selectedKeys = Entries(catsListBox_, true);
    } else if (in.mode == HarvestMode::Okved) {
        in.selectedKeys = Entries(okvedListBox_, true);
    }
    in.innLines = SplitLines(innsMemo_->toPlainText());
    in.options = settings_->FromControls();
    return in;
}

// Asks for the account and saves it; true means it was written. Cancelling and a failed write both
// give false, and cancelling leaves the saved account and session untouched.
bool MainWindow::AccountButtonClick() {
    std::optional<Account> saved;
    try {
        saved = ReadAccount(setup_.folder);
    } catch (const Error&) {
        // No account.txt yet: nothing to offer.
    }
    QString login = saved ? saved->login : QString();
    // The placeholder is not a real login, so the dialog starts empty rather than offering it.
    if (login == kLoginPlaceholder) {
        login.clear();
    }
    const std::optional<Account> entered =
        setup_.askAccount ? setup_.askAccount(login) : AskForAccount(this, login);
    if (!entered) {
        return false;
    }
    try {
        // Written before the session is dropped: if this throws, the old account and its session
        // still belong together.
        WriteAccount(setup_.folder, *entered);
        // A new password under the same login counts as a change, while entering the same pair
        // again keeps the session. An account that could not be read counts as different.
        if (!saved || saved->login != entered->login || saved->password != entered->password) {
            // The saved session is the old account's: the next run signs in with the new one.
            cookiesOfOldAccount_ = true;
            ForgetSavedSession(setup_.folder);
        }
    } catch (const Error& e) {
        ShowError(ErrorText(e));
        return false;
    }
    return true;
}

void MainWindow::StartButtonClick() {
    if (RunUnderway()) {
        return;
    }
    // The file name is appended without a separator, so setup_.folder must end in one.
    if (!QFileInfo::exists(setup_.folder + QStringLiteral("account.txt"))) {
        // Cancelled, the run goes on and ends as it does without the file.
        AccountButtonClick();
        // The dialog let other events run, so the state is looked at again before a thread is
        // started.
        if (closeWithoutAsking_) {
            return;  // a stop signal closed the dialog and the window
        }
    }
    startButton_->setEnabled(false);  // the run disables it too; this closes the gap until then
    folderButton_->setEnabled(false);
    if (cookiesOfOldAccount_) {
        // AccountButtonClick and WorkIn only raise the flag; the cookies go here, between the end
        // of one run and the start of the next.
        http_.ClearCookies();  // no run uses the client now
        cookiesOfOldAccount_ = false;
    }
    RunDependencies deps{http_, clock_, flags_, live_, *observer_, setup_.hosts, setup_.folder};
    deps.workbook.opener = &workbookOpener_;
    // QFileInfo compares the places, not the strings, so two spellings of one folder count as the
    // same.
    if (!setup_.executableFolder.isEmpty() &&
        QFileInfo(setup_.executableFolder) != QFileInfo(setup_.folder)) {
        deps.folderName = setup_.folder;  // messages name it: it is not the program's folder
    }
    // The inputs are collected here, on the window's thread, because the worker must not read
    // widgets. The pointer is shared so that the worker holds the run for as long as it executes.
    auto run = std::make_shared<HarvestRun>(deps, CollectRunInputs());
    run_ = run;
    // Clears the last run's figures; the mode is set by hand so that the status is right before
    // the first report arrives.
    runProgress_ = RunProgress{};
    runProgress_.mode = run->Mode();
    runClock_.Start();
    clockTimer_.start();
    worker_ = std::thread([this, run] {
        const RunOutcome outcome = run->Execute();
        // The outcome is posted, not handled here: RunFinished touches widgets and joins this very
        // thread, which a thread cannot do to itself.
        runEnds_.Post([this, outcome] { RunFinished(outcome); });
    });
}

// Ends a run on the window's thread. The order is kept: waiting lines, join, release of the run,
// then the status and buttons, and last the boxes, which may wait for an answer.
void MainWindow::RunFinished(const RunOutcome& outcome) {
    observer_->ShowWaitingLines();  // the run's last lines before the run counts as ended
    if (worker_.joinable()) {
        // The worker's last act was to post this call, so the wait is short; afterwards worker_
        // can take the next run.
        worker_.join();
    }
    run_.reset();
    clockTimer_.stop();
    RunProgress totals = outcome.progress;
    // Read from the clock rather than the outcome, so the final time agrees with the one the
    // status line was showing.
    totals.elapsedMs = runClock_.ElapsedMs();
    statusLine_->ShowWithFolder(RunEndText(outcome.end, outcome.reason, totals, outcome.tablePath),
                                outcome.tablePath);
    // No notice if the window is about to close or is already in front of the user.
    if (!closeAfterRun_ && runEndNoticeAction_->isChecked() && !isActiveWindow()) {
        // The choice may yield a temporary made from NotifyOnDesktop; the const reference keeps it
        // alive until the call below.
        const RunEndNotice& notice = setup_.notifyRunEnd ? setup_.notifyRunEnd : NotifyOnDesktop;
        notice(this, windowTitle(), RunEndText(outcome.end, outcome.reason, totals, QString()));
    }
    startButton_->setEnabled(true);
    folderButton_->setEnabled(true);
    if (outcome.errorEscaped && !sessionEnding_) {
        ShowError(outcome.errorText);
    }
    // The question stands last in the condition, so it is asked just when the sign-in was refused
    // and neither the window nor the session is closing.
    if (outcome.end == RunEnd::SignInRefused && !closeAfterRun_ && !sessionEnding_ &&
        boxes_->Ask(kApplicationTitle,
                    QStringLiteral("Не удалось войти: сервис не принял логин и пароль из файла ") +
                        ShownPath(setup_.folder + QStringLiteral("account.txt")) +
                        QStringLiteral(".\nПроверьте учётную запись."),
                    MessageBoxes::Icon::Warning, QStringLiteral("Учётная запись…"),
                    QStringLiteral("Закрыть"))) {
        AccountButtonClick();
    }
    if (closeAfterRun_) {
        // The close put off until the run's end happens last, when the worker is joined and no box
        // is open.
        close();
    }
}

// The run calls this through Observer. The lists were copied when it started, so the lock keeps
// what is shown in step with what the run uses.
void MainWindow::SetOptionControlsEnabled(bool enabled) {
    citiesListBox_->setEnabled(enabled);
    modePageControl_->setEnabled(enabled);
    settings_->EnableLockedControls(enabled);
}

void MainWindow::ShowAbout() {
    // Licences are looked for beside the program when its folder is known, which need not be the
    // working folder.
    const QString licences =
        LicencesFolder(setup_.executableFolder.isEmpty() ? setup_.folder : setup_.executableFolder);
    if (licences.isEmpty()) {
        boxes_->Show(kAboutTitle, AboutText(setup_.folder), MessageBoxes::Icon::Program);
        return;
    }
    // "OK" stays the default button, as in the box without licences.
    if (boxes_->Ask(kAboutTitle, AboutText(setup_.folder), MessageBoxes::Icon::Program,
                    kLicencesButton, QStringLiteral("OK"))) {
        // A handler from the setup takes the place of the desktop's file manager.
        if (setup_.openLicences) {
            setup_.openLicences(licences);
        } else {
            QDesktopServices::openUrl(QUrl::fromLocalFile(licences));
        }
    }
}

void MainWindow::ShowError(const QString& text) {
    Say(kApplicationTitle, text, MessageBoxes::Icon::Error);
}

}  // namespace orgvizor
