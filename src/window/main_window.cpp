#include "window/main_window.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <algorithm>

#include "common/error.h"
#include "common/log_line.h"
#include "common/shown_path.h"
#include "common/text_codec.h"
#include "common/working_folder.h"
#include "window/about_box.h"
#include "window/account_dialog.h"
#include "window/window_placement.h"

namespace orgvizor {
namespace {

const QString kAdviceLine = QStringLiteral(
    "Для корректной работы программы извлеките файлы программы из архива в отдельную папку. Это "
    "можно сделать, кликнув правой кнопкой мыши на архиве и выбрав пункт меню \"Извлечь все\"");
const QString kCheckTitle = QStringLiteral("Внимание!");

const QString kGreeting = QStringLiteral(
    "Здравствуйте! Выберите регионы, затем категории, коды ОКВЭД или ИНН, и нажмите СТАРТ.");
const QString kShiftHint = QStringLiteral(
    "Зажмите Shift для выделения нескольких последовательных городов/категорий В СПИСКЕ - так же, "
    "как Вы выделяете несколько файлов в Windows");
const QString kCtrlHint = QStringLiteral(
    "Зажмите Ctrl для выделения нескольких НЕпоследовательных городов/категорий В СПИСКЕ - так же, "
    "как с файлами в Windows");

// A day-long run logs hundreds of thousands of lines: the view keeps the last ones, the log file
// has them all.
const QString kLogViewCutNotice = QStringLiteral(
                                      "… ранние строки здесь не показаны: окно хранит последние %1 "
                                      "строк лога, весь лог — в файле "
                                      "log-….txt в рабочей папке")
                                      .arg(QLocale(QLocale::Russian).toString(kLogViewLines));

// A frame the window manager has not drawn yet: a title bar and thin borders, generously.
constexpr QMargins kFrameEstimate(8, 40, 8, 8);
const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kMaximizedKey = QStringLiteral("MainWindow/maximized");

// A text as the list filter compares it: case-folded, "ё" as "е".
QString FoldedForFilter(const QString& text) {
    QString folded = text.toCaseFolded();
    folded.replace(QChar(u'ё'), QChar(u'е'));
    return folded;
}

// Shows the entries whose text or code holds every word of `query`, hides the others; their
// selection stays as it is.
void FilterList(QListWidget* list, const QString& query) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = FoldedForFilter(query).split(blanks, Qt::SkipEmptyParts);
    list->setUpdatesEnabled(false);
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        const QString text =
            FoldedForFilter(item->text() + QLatin1Char(' ') + item->data(Qt::UserRole).toString());
        const bool shown = std::all_of(words.begin(), words.end(), [&text](const QString& word) {
            return text.contains(word);
        });
        list->setRowHidden(row, !shown);
    }
    list->setUpdatesEnabled(true);
}

QList<QRect> WorkAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

QString LogLine(const QString& message) {
    return FormatLogLine(message, QDateTime::currentDateTime());
}

}  // namespace

// The run's reports besides its log, each shown after the log lines reported before it.
class MainWindow::Observer : public LogFeeder {
  public:
    explicit Observer(MainWindow* window) : LogFeeder(*window), window_(window) {}

    void ProgressChanged(int maximum, int position) override {
        PostAfterWaitingLines([w = window_, maximum, position] {
            w->progressBar_->setMaximum(std::max(maximum, 1));
            w->progressBar_->setValue(position);
        });
    }
    void RunProgressChanged(const RunProgress& progress) override {
        PostAfterWaitingLines([w = window_, progress] {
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
      workbookOpener_(setup.openWorkbook),
      observer_(std::make_unique<Observer>(this)) {
    AnsiCodePageName();  // settle the code page before any run's thread starts
    if (setup_.boxes != nullptr) {
        boxes_ = setup_.boxes;
    } else {
        ownBoxes_ = std::make_unique<QtMessageBoxes>(this);
        boxes_ = ownBoxes_.get();
    }
    setWindowTitle(kApplicationTitle);
    BuildControls();
    NameControlsForScreenReaders();
    ConnectControls();
    FitControlTexts();
}

MainWindow::~MainWindow() {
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
    auto* aboutButton = findChild<QPushButton*>(QStringLiteral("AboutButton"));
    aboutButton->setAccessibleName(kAboutTitle);  // its caption, "?", says nothing when read out
    connect(aboutButton, &QPushButton::clicked, this, [this] { ShowAbout(); });
    connect(selectAllCitiesButton_, &QPushButton::clicked, citiesListBox_,
            &QListWidget::clearSelection);
    connect(selectAllCatsButton_, &QPushButton::clicked, catsListBox_,
            &QListWidget::clearSelection);
    connect(selectAllKeysButton_, &QPushButton::clicked, okvedListBox_,
            &QListWidget::clearSelection);
    BindSettingControls();
    // The run reads these two afresh each time it needs them, from its own thread and the crawl
    // workers'.
    connect(intervalSpinEdit_, &QSpinBox::valueChanged, this,
            [this](int value) { live_.interval = value; });
    connect(scanPagesLimitEdit_, &QSpinBox::valueChanged, this,
            [this](int value) { live_.pages = value; });
    live_.interval = intervalSpinEdit_->value();
    live_.pages = scanPagesLimitEdit_->value();
    // The clock of the status line moves each second, also while a slow request holds the run.
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, [this] { ShowRunStatus(); });
    logsMemo_->installEventFilter(this);
    innsMemo_->installEventFilter(this);
    AddShortcuts();
    ConnectListFilters();
}

void MainWindow::ConnectListFilters() {
    struct Filtered {
        QListWidget* list;
        const char* filter;
        const char* count;
    };
    for (const Filtered& f : {Filtered{catsListBox_, "CatsFilterEdit", "CatsSelectedLabel"},
                              Filtered{okvedListBox_, "OkvedFilterEdit", "OkvedSelectedLabel"}}) {
        auto* filter = findChild<QLineEdit*>(QLatin1String(f.filter));
        auto* count = findChild<QLabel*>(QLatin1String(f.count));
        QListWidget* list = f.list;
        connect(filter, &QLineEdit::textChanged, list,
                [list](const QString& query) { FilterList(list, query); });
        auto showCount = [list, count] {
            count->setText(QStringLiteral("выбрано ") +
                           QLocale(QLocale::Russian).toString(list->selectedItems().size()));
        };
        // A selection made across hidden entries (Shift+click, Ctrl+A) takes only those shown.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
                [list, showCount](const QItemSelection& selected) {
                    for (const QModelIndex& index : selected.indexes()) {
                        if (list->isRowHidden(index.row())) {
                            list->selectionModel()->select(index, QItemSelectionModel::Deselect);
                        }
                    }
                    showCount();
                });
        showCount();
    }
}

void MainWindow::AddShortcuts() {
    struct Keys {
        QPushButton* button;
        QString does;
        QString keysText;  // as the tooltip names them
        QList<QKeySequence> keys;
        bool onlyDuringRun;
    };
    const Keys table[] = {
        {startButton_,
         QStringLiteral("Начать сбор"),
         QStringLiteral("F5, Ctrl+Enter"),
         {Qt::Key_F5, Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter},
         false},
        {pauseButton_,
         QStringLiteral("Приостановить или продолжить сбор"),
         QStringLiteral("F6, Pause"),
         {Qt::Key_F6, Qt::Key_Pause},
         true},
        {stopButton_,
         QStringLiteral("Остановить сбор"),
         QStringLiteral("Esc, Ctrl+."),
         {Qt::Key_Escape, Qt::CTRL | Qt::Key_Period},
         true},
        {findChild<QPushButton*>(QStringLiteral("AccountButton")),
         QStringLiteral("Логин и пароль учётной записи Sbis"),
         QStringLiteral("Ctrl+U"),
         {Qt::CTRL | Qt::Key_U},
         false},
        {findChild<QPushButton*>(QStringLiteral("AboutButton")),
         kAboutTitle,
         QStringLiteral("F1"),
         {Qt::Key_F1},
         false},
    };
    for (const Keys& entry : table) {
        entry.button->setToolTip(entry.does + QStringLiteral(" (") + entry.keysText +
                                 QLatin1Char(')'));
        for (const QKeySequence& key : entry.keys) {
            auto* shortcut = new QShortcut(key, this);
            connect(shortcut, &QShortcut::activated, this,
                    [this, button = entry.button, only = entry.onlyDuringRun] {
                        if (button->isEnabled() && (!only || RunUnderway())) {
                            button->click();
                        }
                    });
        }
    }
    connect(new QShortcut(Qt::CTRL | Qt::Key_Q, this), &QShortcut::activated, this,
            &QWidget::close);
}

QMargins MainWindow::FrameMargins() const {
    const QWindow* handle = windowHandle();
    const QMargins known = handle != nullptr ? handle->frameMargins() : QMargins();
    return known.isNull() ? kFrameEstimate : known;
}

void MainWindow::PlaceOnScreen(QScreen* screen) {
    winId();  // a window the platform knows, whose frame it may already know
    std::optional<QRect> saved;
    bool maximized = false;
    if (!setup_.windowStateFile.isEmpty()) {
        const QSettings state(setup_.windowStateFile, QSettings::IniFormat);
        if (state.contains(kGeometryKey)) {
            saved = state.value(kGeometryKey).toRect();
            maximized = state.value(kMaximizedKey).toBool();
        }
    }
    const QMargins frame = FrameMargins();
    const QList<QRect> areas = WorkAreas();
    const QRect home = screen->availableGeometry();
    const QRect place = PlaceWindow(size(), frame, home, areas, saved);
    setMinimumSize(SmallestOnScreen(layoutMinimum_, frame, WorkAreaOf(place, frame, areas, home)));
    setGeometry(place);
    if (maximized && place == saved) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    placed_ = true;
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_) {
        // The window manager frames the window shortly after it shows.
        QTimer::singleShot(300, this, [this] { KeepFrameInWorkArea(); });
    }
}

void MainWindow::KeepFrameInWorkArea() {
    if (isMaximized() || isFullScreen() || windowHandle() == nullptr) {
        return;
    }
    const QMargins frame = FrameMargins();
    const QList<QRect> areas = WorkAreas();
    const QRect home = WorkAreaOf(geometry(), frame, areas, screen()->availableGeometry());
    const QRect place = PlaceWindow(size(), frame, home, areas, geometry());
    if (place != geometry()) {
        setMinimumSize(SmallestOnScreen(layoutMinimum_, frame, home));
        setGeometry(place);
    }
}

void MainWindow::SaveWindowState() const {
    if (setup_.windowStateFile.isEmpty()) {
        return;
    }
    QSettings state(setup_.windowStateFile, QSettings::IniFormat);
    state.setValue(kGeometryKey, normalGeometry());
    state.setValue(kMaximizedKey, isMaximized());
}

bool MainWindow::FolderChecksPass() {
    const QString& path =
        setup_.executableFolder.isEmpty() ? setup_.folder : setup_.executableFolder;
    QString message;
    if (path.contains(QStringLiteral("Rar$"))) {
        message = QStringLiteral("Вы запустили программу изнутри архива!\r\n") + kAdviceLine;
    } else if (QDir::fromNativeSeparators(path).contains(QStringLiteral("/Temp/"),
                                                         Qt::CaseInsensitive)) {
        // Qt's paths separate by "/" on Windows too; a path given by Windows, by "\".
        message = QStringLiteral(
                      "Программа запущена из временной папки!\r\nСкорее всего, Вы запустили "
                      "программу изнутри архива.\r\n") +
                  kAdviceLine;
    } else {
        for (const QString& file : setup_.requiredFiles) {
            if (!QFile::exists(path + file)) {
                message = QStringLiteral(
                              "Программа не обнаружила необходимые для работы файлы!\r\nВероятно, "
                              "Вы запустили программу изнутри архива!\r\n") +
                          kAdviceLine;
                break;
            }
        }
    }
    if (message.isEmpty()) {
        return true;
    }
    boxes_->Show(kCheckTitle, message, MessageBoxes::Icon::None);
    return false;
}

bool MainWindow::FormShow() {
    if (!FolderChecksPass()) {
        return false;
    }
    startingUp_ = true;
    if (!setup_.shippedLists.isEmpty()) {
        try {
            PrepareWorkingFolder({setup_.folder, false, setup_.shippedLists});
        } catch (const Error& e) {
            ShowError(ErrorText(e));  // the lists it lacks are then said missing, one by one
        }
    }
    const StartupFiles files = LoadStartupFiles(setup_.folder, QDate::currentDate());
    for (int i = 0; i < kReferenceListCount; ++i) {
        FillList(ReferenceList(i), files.lists[size_t(i)]);
    }
    ApplySettings(files.settings);
    if (!files.settingsError.isEmpty()) {
        ShowError(files.settingsError);  // the defaults stand in for what it holds
    }
    for (const QString& line : {kGreeting, QString(), kShiftHint, kCtrlHint, QString()}) {
        AppendLogLine(line);
    }
    for (int i = 0; i < kReferenceListCount; ++i) {
        RestoreSelection(ReferenceList(i), files.selections[size_t(i)]);
    }
    RestoreInns(files);
    ShowFolderStatus(QStringLiteral("Рабочая папка: ") + ShownPath(setup_.folder), setup_.folder);
    // The start's messages come over the window once it shows every list and value.
    show();
    startingUp_ = false;
    for (const PendingBox& box : startupBoxes_) {
        boxes_->Show(box.title, box.text, box.icon);
    }
    startupBoxes_.clear();
    return true;
}

void MainWindow::Say(const QString& title, const QString& text, MessageBoxes::Icon icon) {
    if (startingUp_) {
        startupBoxes_.push_back({title, text, icon});
        return;
    }
    boxes_->Show(title, text, icon);
}

QListWidget* MainWindow::ListOf(ReferenceList list) const {
    switch (list) {
        case ReferenceList::Categories:
            return catsListBox_;
        case ReferenceList::Okved:
            return okvedListBox_;
        case ReferenceList::Regions:
            break;
    }
    return citiesListBox_;
}

void MainWindow::FillList(ReferenceList which, const LoadedList& loaded) {
    if (!loaded.error.isEmpty()) {
        // A file that exists but cannot be read leaves its list empty; start-up goes on.
        ShowError(loaded.error);
        return;
    }
    if (loaded.missing) {
        Say(kListMissingTitle, QString::fromUtf8(FilesOf(which).missingMessage),
            MessageBoxes::Icon::Warning);
        return;
    }
    QListWidget* list = ListOf(which);
    list->setUpdatesEnabled(false);
    for (const ListEntry& entry : loaded.entries) {
        auto* item = new QListWidgetItem(entry.text);
        item->setData(Qt::UserRole, entry.code);
        list->addItem(item);
    }
    list->setUpdatesEnabled(true);
}

void MainWindow::BindSettingControls() {
    for (size_t i = 0; i < kSettingKeys.size(); ++i) {
        const SettingKey& key = kSettingKeys[i];
        // Never null: the build checks that the table of controls holds it (setting_controls.h).
        QWidget* control = findChild<QWidget*>(QLatin1String(key.control));
        settingControls_[i] = control;
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            connect(box, &QCheckBox::toggled, this, [this] { SaveSettings(); });
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            spin->setRange(key.minimum, key.maximum);
            connect(spin, &QSpinBox::valueChanged, this, [this] { SaveSettings(); });
        } else if (auto* picker = qobject_cast<QDateEdit*>(control)) {
            connect(picker, &QDateEdit::dateChanged, this, [this] { SaveSettings(); });
        }
    }
}

void MainWindow::ApplySettings(const StoredSettings& s) {
    settingsLoading_ = true;
    for (size_t i = 0; i < kSettingKeys.size(); ++i) {
        const SettingKey& key = kSettingKeys[i];
        switch (key.type) {
            case SettingType::Flag:
                static_cast<QCheckBox*>(settingControls_[i])->setChecked(s.*key.flag);
                break;
            case SettingType::Number:
                static_cast<QSpinBox*>(settingControls_[i])->setValue(s.*key.number);
                break;
            case SettingType::Date:
                static_cast<QDateEdit*>(settingControls_[i])->setDate(s.*key.date);
                break;
        }
    }
    settingsLoading_ = false;
}

StoredSettings MainWindow::SettingsFromControls() const {
    StoredSettings s;
    for (size_t i = 0; i < kSettingKeys.size(); ++i) {
        const SettingKey& key = kSettingKeys[i];
        switch (key.type) {
            case SettingType::Flag:
                s.*key.flag = static_cast<QCheckBox*>(settingControls_[i])->isChecked();
                break;
            case SettingType::Number:
                s.*key.number = static_cast<QSpinBox*>(settingControls_[i])->value();
                break;
            case SettingType::Date:
                s.*key.date = static_cast<QDateEdit*>(settingControls_[i])->date();
                break;
        }
    }
    return s;
}

void MainWindow::SaveSettings() {
    if (settingsLoading_) {
        return;
    }
    try {
        WriteSettingsFile();
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    }
}

void MainWindow::WriteSettingsFile() {
    settingsUnsaved_ = true;  // until the write succeeds: the close tries again
    SaveStoredSettings(setup_.folder + QStringLiteral("settings.ini"), SettingsFromControls());
    settingsUnsaved_ = false;
}

void MainWindow::RestoreSelection(ReferenceList which, const SavedSelection& saved) {
    if (!saved.error.isEmpty()) {
        ShowError(saved.error);
        return;
    }
    // Selections are written in the ANSI code page; one read as windows-1251 came from the Windows
    // tool, whose ANSI code page that is.
    selectionEncodings_[size_t(which)] = saved.encoding == TextEncoding::Windows1251
                                             ? TextEncoding::Windows1251
                                             : TextEncoding::Ansi;
    QSet<QString> wanted;
    for (const QString& line : saved.lines) {
        wanted.insert(line.toCaseFolded());
    }
    QListWidget* list = ListOf(which);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (wanted.contains(item->text().toCaseFolded())) {
            item->setSelected(true);
        }
    }
}

void MainWindow::SaveSelection(ReferenceList which) const {
    const QListWidget* list = ListOf(which);
    QStringList lines;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected()) {
            lines.append(list->item(row)->text());
        }
    }
    WriteTextLines(setup_.folder + QString::fromUtf8(FilesOf(which).selectionFile), lines,
                   selectionEncodings_[size_t(which)]);
}

void MainWindow::RestoreInns(const StartupFiles& files) {
    if (!files.innsError.isEmpty()) {
        ShowError(files.innsError);
        return;
    }
    if (!files.inns) {
        return;
    }
    innsEncoding_ = files.inns->encoding;
    // The text comes back as it was written, empty lines and a final line break included.
    QString text = files.inns->text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    innsMemo_->setPlainText(text);
}

QStringList MainWindow::FormClose() {
    QStringList failures;
    auto attempt = [&failures](const std::function<void()>& write) {
        try {
            write();
        } catch (const std::exception& e) {
            failures.append(ErrorText(e));
        }
    };
    if (settingsUnsaved_) {
        attempt([this] { WriteSettingsFile(); });
    }
    for (int i = 0; i < kReferenceListCount; ++i) {
        attempt([this, i] { SaveSelection(ReferenceList(i)); });
    }
    attempt([this] {
        QString text = innsMemo_->toPlainText();
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        WriteTextFile(setup_.folder + QStringLiteral("inns.txt"), text, innsEncoding_);
    });
    return failures;
}

void MainWindow::SaveFilesAtClose() {
    for (;;) {
        const QStringList failures = FormClose();
        if (failures.isEmpty() ||
            !boxes_->Ask(kApplicationTitle,
                         QStringLiteral("Не все файлы удалось сохранить:\n\n") +
                             failures.join(QLatin1Char('\n')) +
                             QStringLiteral("\n\nПовторить сохранение или закрыть программу, не "
                                            "сохранив эти файлы?"),
                         MessageBoxes::Icon::Warning, QStringLiteral("Повторить"),
                         QStringLiteral("Закрыть без сохранения"))) {
            return;
        }
    }
}

void MainWindow::CloseWithoutAsking() {
    closeWithoutAsking_ = true;
    close();
}

bool MainWindow::KeepRunningRatherThanClose() {
    if (!RunUnderway() || closeAfterRun_ || closeWithoutAsking_) {
        return false;
    }
    // Stopping and closing stays the answer that Enter gives.
    return boxes_->Ask(kApplicationTitle,
                       QStringLiteral("Идёт сбор. Остановить его и закрыть программу? Собранное "
                                      "до остановки будет записано."),
                       MessageBoxes::Icon::Warning, QStringLiteral("Продолжить сбор"),
                       QStringLiteral("Остановить и закрыть"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (KeepRunningRatherThanClose()) {
        event->ignore();
        return;
    }
    if (!filesSavedAtClose_) {
        filesSavedAtClose_ = true;
        SaveFilesAtClose();  // the window closes whatever could not be saved
    }
    if (RunUnderway()) {
        // The run is stopped and ends through its end blocks; the window closes when it has.
        closeAfterRun_ = true;
        // The line first: the run may end at once.
        WriteButtonLine(QStringLiteral(": Останавливаем работу"));
        flags_.RequestStop();
        event->ignore();
        return;
    }
    SaveWindowState();
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == statusLabel_ && event->type() == QEvent::Resize && folderStatus_) {
        FitFolderStatus();
        return false;
    }
    if (event->type() == QEvent::ToolTip && ShowCutEntryTip(watched, event)) {
        return true;
    }
    if ((watched == logsMemo_ || watched == innsMemo_) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            // Select-all is the key's whole effect: taken here so that no combination with
            // Shift or Alt types a letter over the selection.
            static_cast<QPlainTextEdit*>(watched)->selectAll();
            return true;
        }
        return false;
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
    return QWidget::eventFilter(watched, event);
}

void MainWindow::AppendLogLine(const QString& line) {
    observer_->ShowWaitingLines();  // a run's earlier lines come first
    logsMemo_->appendPlainText(line);
    KeepLogViewBounded();
}

void MainWindow::WriteButtonLine(const QString& message) {
    // During a run the line joins the run's log, so that it also reaches the log file and keeps
    // its place among the run's own lines.
    if (run_) {
        run_->Note(message);
    } else {
        AppendLogLine(LogLine(message));
    }
}

void MainWindow::ClearLog() {
    logsMemo_->clear();
    logViewCut_ = false;
}

void MainWindow::KeepLogViewBounded() {
    QTextDocument* document = logsMemo_->document();
    const int notice = logViewCut_ ? 1 : 0;
    const int excess = document->blockCount() - notice - kLogViewLines;
    if (excess <= 0) {
        return;
    }
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, notice);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
    cursor.removeSelectedText();
    if (!logViewCut_) {
        cursor.insertText(kLogViewCutNotice);
        cursor.insertBlock();
        logViewCut_ = true;
    }
}

void MainWindow::AppendLines(const QStringList& lines) {
    // An append to an empty log starts no new line, so an empty line there leaves nothing:
    // those go one by one. After that, one append of the lines joined by paragraph separators
    // makes the same lines as one append each (a separator inside a line splits it either way),
    // at a fraction of the cost.
    qsizetype next = 0;
    while (next < lines.size() && logsMemo_->document()->isEmpty()) {
        logsMemo_->appendPlainText(lines.at(next++));
    }
    if (next < lines.size()) {
        logsMemo_->appendPlainText(lines.sliced(next).join(QChar::ParagraphSeparator));
    }
    KeepLogViewBounded();
}

RunObserver& MainWindow::ObserverOfRuns() {
    return *observer_;
}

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
    runClock_.Resume();
    ShowRunStatus();
}

void MainWindow::ShowRunStatus() {
    if (!RunUnderway()) {
        return;
    }
    RunProgress progress = runProgress_;
    progress.elapsedMs = runClock_.ElapsedMs();
    QString text = RunProgressText(progress);
    if (flags_.Stopping()) {
        text = QStringLiteral("Останавливаем работу · ") + text;
    } else if (flags_.pauseRequested) {
        text = QStringLiteral("Пауза · ") + text;
    }
    ShowStatus(text);
}

namespace {

// `text` shortened in its middle to at most `width` pixels as horizontalAdvance measures it,
// which may give a few pixels more than elidedText allowed for (the "…" of another font).
QString ElidedInMiddle(const QFontMetrics& metrics, const QString& text, int width) {
    QString shown = metrics.elidedText(text, Qt::ElideMiddle, width);
    for (int room = width; metrics.horizontalAdvance(shown) > width && room > 0;) {
        room -= metrics.horizontalAdvance(shown) - width;
        shown = metrics.elidedText(text, Qt::ElideMiddle, room);
    }
    return shown;
}

// `lead` followed by `path` in `width` pixels: the path shortened in its middle first, down to a
// third of the width, then the lead cut at its end.
QString FitLeadAndPath(const QFontMetrics& metrics, int width, const QString& lead,
                       const QString& path) {
    if (metrics.horizontalAdvance(lead + path) <= width) {
        return lead + path;
    }
    const int leadWidth = metrics.horizontalAdvance(lead);
    const QString shortPath = ElidedInMiddle(
        metrics, path,
        std::max(width - leadWidth, std::min(metrics.horizontalAdvance(path), width / 3)));
    const int leadRoom = width - metrics.horizontalAdvance(shortPath);
    return (leadWidth <= leadRoom ? lead : metrics.elidedText(lead, Qt::ElideRight, leadRoom)) +
           shortPath;
}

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
    in.mode = static_cast<HarvestMode>(modePageControl_->currentIndex());
    in.regionList = Entries(citiesListBox_, false);
    in.selectedRegions = Entries(citiesListBox_, true);
    if (in.mode == HarvestMode::Categories) {
        in.selectedKeys = Entries(catsListBox_, true);
    } else if (in.mode == HarvestMode::Okved) {
        in.selectedKeys = Entries(okvedListBox_, true);
    }
    in.innLines = SplitLines(innsMemo_->toPlainText());
    in.options = SettingsFromControls();
    return in;
}

bool MainWindow::AccountButtonClick() {
    std::optional<Account> saved;
    try {
        saved = ReadAccount(setup_.folder);
    } catch (const Error&) {
        // No account.txt yet: nothing to offer.
    }
    QString login = saved ? saved->login : QString();
    if (login == kLoginPlaceholder) {
        login.clear();
    }
    const std::optional<Account> entered =
        setup_.askAccount ? setup_.askAccount(login) : AskForAccount(this, login);
    if (!entered) {
        return false;
    }
    try {
        WriteAccount(setup_.folder, *entered);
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
    if (!QFileInfo::exists(setup_.folder + QStringLiteral("account.txt"))) {
        // Cancelled, the run goes on and ends as it does without the file.
        AccountButtonClick();
    }
    startButton_->setEnabled(false);  // the run disables it too; this closes the gap until then
    if (cookiesOfOldAccount_) {
        http_.ClearCookies();  // no run uses the client now
        cookiesOfOldAccount_ = false;
    }
    RunDependencies deps{http_, clock_, flags_, live_, *observer_, setup_.hosts, setup_.folder};
    deps.workbook.opener = &workbookOpener_;
    if (!setup_.executableFolder.isEmpty() &&
        QFileInfo(setup_.executableFolder) != QFileInfo(setup_.folder)) {
        deps.folderName = setup_.folder;  // messages name it: it is not the program's folder
    }
    auto run = std::make_shared<HarvestRun>(deps, CollectRunInputs());
    run_ = run;
    runProgress_ = RunProgress{};
    runProgress_.mode = run->Mode();
    runClock_.Start();
    clockTimer_.start();
    worker_ = std::thread([this, run] {
        const RunOutcome outcome = run->Execute();
        runEnds_.Post([this, outcome] { RunFinished(outcome); });
    });
}

void MainWindow::RunFinished(const RunOutcome& outcome) {
    observer_->ShowWaitingLines();  // the run's last lines before the run counts as ended
    if (worker_.joinable()) {
        worker_.join();
    }
    run_.reset();
    clockTimer_.stop();
    RunProgress totals = outcome.progress;
    totals.elapsedMs = runClock_.ElapsedMs();
    ShowFolderStatus(RunEndText(outcome.end, outcome.reason, totals, outcome.tablePath),
                     outcome.tablePath);
    startButton_->setEnabled(true);
    if (outcome.errorEscaped) {
        ShowError(outcome.errorText);
    }
    if (outcome.end == RunEnd::SignInRefused && !closeAfterRun_ &&
        boxes_->Ask(kApplicationTitle,
                    QStringLiteral("Не удалось войти: сервис не принял логин и пароль из файла ") +
                        ShownPath(setup_.folder + QStringLiteral("account.txt")) +
                        QStringLiteral(".\nПроверьте учётную запись."),
                    MessageBoxes::Icon::Warning, QStringLiteral("Учётная запись…"),
                    QStringLiteral("Закрыть"))) {
        AccountButtonClick();
    }
    if (closeAfterRun_) {
        close();
    }
}

void MainWindow::SetOptionControlsEnabled(bool enabled) {
    citiesListBox_->setEnabled(enabled);
    modePageControl_->setEnabled(enabled);
    for (size_t i = 0; i < kSettingKeys.size(); ++i) {
        if (kSettingKeys[i].lockedDuringRun) {
            settingControls_[i]->setEnabled(enabled);
        }
    }
}

void MainWindow::ShowStatus(const QString& text) {
    folderStatus_.reset();
    statusLabel_->setToolTip(text);  // a line longer than the window
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setText(text);
}

void MainWindow::ShowFolderStatus(const QString& text, const QString& path) {
    const QString shownPath = ShownPath(path);
    folderStatus_ = FolderStatus{text, text.endsWith(shownPath) ? shownPath : QString()};
    statusLabel_->setToolTip(text);
    statusLabel_->setTextFormat(Qt::RichText);
    FitFolderStatus();
}

void MainWindow::FitFolderStatus() {
    static const QString kLink = QStringLiteral("открыть папку");
    static const QString kBeforeLink = QStringLiteral(" · ");
    const QFontMetrics metrics = statusLabel_->fontMetrics();
    // A pixel for each character's rounding, so that the line drawn is never wider than measured.
    const int width =
        statusLabel_->contentsRect().width() - metrics.horizontalAdvance(kBeforeLink + kLink) - 2;
    const QString& text = folderStatus_->text;
    const QString& path = folderStatus_->path;
    const QString shown = FitLeadAndPath(metrics, width, text.chopped(path.size()), path);
    const QString url = QUrl::fromLocalFile(setup_.folder).toString(QUrl::FullyEncoded);
    statusLabel_->setText(shown.toHtmlEscaped() + kBeforeLink + QStringLiteral("<a href=\"") + url +
                          QStringLiteral("\">") + kLink + QStringLiteral("</a>"));
}

void MainWindow::ShowAbout() {
    boxes_->Show(kAboutTitle, AboutText(setup_.folder), MessageBoxes::Icon::Program);
}

void MainWindow::ShowError(const QString& text) {
    Say(kApplicationTitle, text, MessageBoxes::Icon::Error);
}

}  // namespace orgvizor
