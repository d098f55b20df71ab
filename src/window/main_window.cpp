#include "window/main_window.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

#include "common/error.h"
#include "common/log_line.h"
#include "common/text_codec.h"
#include "window/anchors.h"

namespace orgvizor {
namespace {

const QDate kNullDate(1899, 12, 30);
const QSize kClientSize(984, 712);
const QSize kTabClientSize(677, 446);
const QString kSettingsSection = QStringLiteral("Settings");

const QString kHintSites = QStringLiteral(
    "Внимание! Включение опции снизит скорость сбора за счет дополнительных запросов к сайтам.");
const QString kHintSbis = QStringLiteral(
    "Внимание! Включение опции снизит скорость сбора за счет дополнительных запросов к Sbis");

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

QString LogLine(const QString& message) {
    return FormatLogLine(message, QDateTime::currentDateTime());
}

QFont WindowFont() {
    const QString family = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                               ? QStringLiteral("Tahoma")
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The range comes from the settings table when the controls are bound.
QSpinBox* MakeSpin(const char* name, int step, bool separators, int fontPixels) {
    auto* spin = Named(new QSpinBox, name);
    spin->setSingleStep(step);
    spin->setGroupSeparatorShown(separators);
    if (fontPixels > 0) {
        QFont font = spin->font();
        font.setPixelSize(fontPixels);
        spin->setFont(font);
    }
    return spin;
}

QSpinBox* MakeRevenueSpin(const char* name) {
    return MakeSpin(name, 10, true, 9);
}

QListWidget* MakeList(const char* name) {
    auto* list = Named(new QListWidget, name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    return list;
}

QCheckBox* MakeCheck(const char* name, const QString& caption, const QString& hint = {}) {
    auto* box = Named(new QCheckBox(caption), name);
    if (!hint.isEmpty()) {
        box->setToolTip(hint);
        box->setCursor(Qt::BusyCursor);
    }
    return box;
}

QLabel* MakeLabel(const char* name, const QString& caption) {
    return Named(new QLabel(caption), name);
}

QRect LabelRect(QLabel* label, int x, int y) {
    return QRect(QPoint(x, y), label->sizeHint());
}

}  // namespace

QStringList ShippedTlsLibraryFiles() {
    return {};
}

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
    : setup_(setup), observer_(std::make_unique<Observer>(this)) {
    AnsiCodePageName();  // settle the code page before any run's thread starts
    if (setup_.boxes != nullptr) {
        boxes_ = setup_.boxes;
    } else {
        ownBoxes_ = std::make_unique<QtMessageBoxes>(this);
        boxes_ = ownBoxes_.get();
    }
    setWindowTitle(kApplicationTitle);
    setFont(WindowFont());
    resize(kClientSize);
    BuildControls();
}

MainWindow::~MainWindow() {
    if (worker_.joinable()) {
        flags_.stopRequested = true;
        flags_.pauseRequested = false;
        worker_.join();
    }
}

void MainWindow::BuildControls() {
    auto* layout = new AnchorLayout(this, kClientSize);

    auto* label1 = MakeLabel("Label1", QStringLiteral("Регионы/города"));
    layout->Place(label1, LabelRect(label1, 8, 8));
    citiesListBox_ = MakeList("CitiesListBox");
    layout->Place(citiesListBox_, {8, 27, 286, 454}, kAnchorLeftTopBottom);
    selectAllCitiesButton_ = Named(new QPushButton(QStringLiteral("все")), "SelectAllCitiesButton");
    layout->Place(selectAllCitiesButton_, {236, 455, 41, 25}, kAnchorLeftBottom);

    modePageControl_ = Named(new QTabWidget, "ModePageControl");
    layout->Place(modePageControl_, {300, 7, 685, 474}, kAnchorAll);
    auto* tab1 = Named(new QWidget, "TabSheet1");
    auto* tab1Layout = new AnchorLayout(tab1, kTabClientSize);
    catsListBox_ = MakeList("CatsListBox");
    tab1Layout->Place(catsListBox_, {3, 2, 671, 441}, kAnchorAll);
    selectAllCatsButton_ = Named(new QPushButton(QStringLiteral("все")), "SelectAllCatsButton");
    tab1Layout->Place(selectAllCatsButton_, {614, 417, 41, 25}, kAnchorRightBottom);
    auto* tab2 = Named(new QWidget, "TabSheet2");
    auto* tab2Layout = new AnchorLayout(tab2, kTabClientSize);
    okvedListBox_ = MakeList("OkvedListBox");
    tab2Layout->Place(okvedListBox_, {3, 2, 671, 441}, kAnchorAll);
    selectAllKeysButton_ = Named(new QPushButton(QStringLiteral("все")), "SelectAllKeysButton");
    tab2Layout->Place(selectAllKeysButton_, {614, 418, 41, 25}, kAnchorRightBottom);
    auto* tab3 = Named(new QWidget, "TabSheet3");
    auto* tab3Layout = new AnchorLayout(tab3, kTabClientSize);
    auto* label10 = MakeLabel("Label10", QStringLiteral("Список ИНН для поиска:"));
    tab3Layout->Place(label10, LabelRect(label10, 3, 3));
    innsMemo_ = Named(new QPlainTextEdit, "InnsMemo");
    innsMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    innsMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    innsMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    innsMemo_->setPlainText(QStringLiteral("7721247656\n7453320202"));
    tab3Layout->Place(innsMemo_, {3, 19, 671, 424}, kAnchorAll);
    modePageControl_->addTab(tab1, QStringLiteral("Сбор по категориям"));
    modePageControl_->addTab(tab2, QStringLiteral("Сбор по ОКВЭД"));
    modePageControl_->addTab(tab3, QStringLiteral("По ИНН"));
    modePageControl_->setCurrentIndex(0);

    startButton_ = Named(new QPushButton(QStringLiteral("СТАРТ")), "StartButton");
    QFont startFont = startButton_->font();
    startFont.setPixelSize(19);
    startButton_->setFont(startFont);
    layout->Place(startButton_, {8, 487, 141, 40}, kAnchorLeftBottom);
    pauseButton_ = Named(new QPushButton(QStringLiteral("пауза")), "PauseButton");
    layout->Place(pauseButton_, {155, 487, 75, 17}, kAnchorLeftBottom);
    stopButton_ = Named(new QPushButton(QStringLiteral("стоп")), "StopButton");
    layout->Place(stopButton_, {155, 510, 75, 20}, kAnchorLeftBottom);

    retrieveEmailFromSiteCheckBox_ = MakeCheck(
        "RetrieveEmailFromSiteCheckBox",
        QStringLiteral("Собирать email с сайтов компаний, на каждом сканировать"), kHintSites);
    layout->Place(retrieveEmailFromSiteCheckBox_, {236, 487, 325, 17}, kAnchorLeftBottom);
    scanPagesLimitEdit_ = MakeSpin("ScanPagesLimitEdit", 1, false, 0);
    layout->Place(scanPagesLimitEdit_, {557, 487, 40, 21}, kAnchorLeftBottom);
    auto* label4 = MakeLabel("Label4", QStringLiteral("страниц"));
    layout->Place(label4, LabelRect(label4, 599, 488), kAnchorLeftBottom);

    filterDatesCheckBox_ =
        MakeCheck("FilterDatesCheckBox", QStringLiteral("Фильтровать по дате регистрации"));
    layout->Place(filterDatesCheckBox_, {236, 511, 197, 17}, kAnchorLeftBottom);
    auto* label2 = MakeLabel("Label2", QStringLiteral("с"));
    layout->Place(label2, LabelRect(label2, 436, 514), kAnchorLeftBottom);
    auto makeDate = [this](const char* name) {
        auto* picker = Named(new QDateEdit, name);
        picker->setDisplayFormat(ShortDateFormat());
        picker->setMinimumDate(kNullDate);
        picker->setSpecialValueText(QStringLiteral("не задана"));
        picker->setCalendarPopup(true);
        picker->calendarWidget()->installEventFilter(this);
        return picker;
    };
    dateFromPicker_ = makeDate("DateFromPicker");
    layout->Place(dateFromPicker_, {447, 510, 80, 21}, kAnchorLeftBottom);
    auto* label15 = MakeLabel("Label15", QStringLiteral("по"));
    layout->Place(label15, LabelRect(label15, 539, 514), kAnchorLeftBottom);
    dateToPicker_ = makeDate("DateToPicker");
    layout->Place(dateToPicker_, {560, 510, 80, 21}, kAnchorLeftBottom);

    filterMoneyCheckBox_ =
        MakeCheck("FilterMoneyCheckBox",
                  QStringLiteral("Фильтровать по выручке, в тыс. ₽"));
    layout->Place(filterMoneyCheckBox_, {236, 532, 197, 17}, kAnchorLeftBottom);
    auto* label6 = MakeLabel("Label6", QStringLiteral("с"));
    layout->Place(label6, LabelRect(label6, 437, 534), kAnchorLeftBottom);
    moneyMinJvSpinEdit_ = MakeRevenueSpin("MoneyMinJvSpinEdit");
    layout->Place(moneyMinJvSpinEdit_, {448, 533, 79, 19}, kAnchorLeftBottom);
    auto* label5 = MakeLabel("Label5", QStringLiteral("по"));
    layout->Place(label5, LabelRect(label5, 540, 534), kAnchorLeftBottom);
    moneyMaxJvSpinEdit_ = MakeRevenueSpin("MoneyMaxJvSpinEdit");
    layout->Place(moneyMaxJvSpinEdit_, {561, 533, 79, 19}, kAnchorLeftBottom);

    dopOkvedCheckBox_ =
        MakeCheck("DopOkvedCheckBox", QStringLiteral("Выгружать доп. ОКВЭДы"), kHintSbis);
    layout->Place(dopOkvedCheckBox_, {654, 487, 151, 17}, kAnchorLeftBottom);
    licCheckBox_ = MakeCheck("LicCheckBox", QStringLiteral("Выгружать лицензии"), kHintSbis);
    layout->Place(licCheckBox_, {654, 509, 151, 17}, kAnchorLeftBottom);
    transportCheckBox_ =
        MakeCheck("TransportCheckBox", QStringLiteral("Выгружать автопарк"), kHintSbis);
    layout->Place(transportCheckBox_, {654, 532, 151, 17}, kAnchorLeftBottom);
    sroCheckBox_ = MakeCheck("SroCheckBox", QStringLiteral("Выгружать СРО"), kHintSbis);
    layout->Place(sroCheckBox_, {811, 487, 151, 17}, kAnchorLeftBottom);
    courtsCheckBox_ = MakeCheck("CourtsCheckBox", QStringLiteral("Выгружать суд. дела"), kHintSbis);
    layout->Place(courtsCheckBox_, {811, 509, 158, 17}, kAnchorLeftBottom);

    // The staff-size filter is kept in the window and the settings file but never shown.
    filterStaffCheckBox_ = MakeCheck("FilterStaffCheckBox", QStringLiteral("Фильтровать по штату"));
    layout->Place(filterStaffCheckBox_, {770, 533, 140, 14}, kAnchorLeftBottom);
    auto* label8 = MakeLabel("Label8", QStringLiteral("с"));
    layout->Place(label8, LabelRect(label8, 798, 533), kAnchorLeftBottom);
    staffMinJvSpinEdit_ = MakeRevenueSpin("StaffMinJvSpinEdit");
    layout->Place(staffMinJvSpinEdit_, {811, 533, 52, 19}, kAnchorLeftBottom);
    auto* label7 = MakeLabel("Label7", QStringLiteral("по"));
    layout->Place(label7, LabelRect(label7, 868, 533), kAnchorLeftBottom);
    staffMaxJvSpinEdit_ = MakeRevenueSpin("StaffMaxJvSpinEdit");
    layout->Place(staffMaxJvSpinEdit_, {890, 533, 52, 19}, kAnchorLeftBottom);
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             filterStaffCheckBox_, label8, staffMinJvSpinEdit_, label7, staffMaxJvSpinEdit_}) {
        hidden->setVisible(false);
    }

    auto* label9 = MakeLabel("Label9", QStringLiteral("Интервал, с:"));
    layout->Place(label9, LabelRect(label9, 116, 533), kAnchorLeftBottom);
    intervalSpinEdit_ = MakeSpin("IntervalSpinEdit", 1, false, 9);
    layout->Place(intervalSpinEdit_, {187, 533, 43, 19}, kAnchorLeftBottom);

    auto* label3 = MakeLabel("Label3", QStringLiteral("Логи"));
    layout->Place(label3, LabelRect(label3, 8, 533), kAnchorLeftBottom);
    logsMemo_ = Named(new QPlainTextEdit, "LogsMemo");
    logsMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    logsMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logsMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logsMemo_->setMaximumBlockCount(0);
    layout->Place(logsMemo_, {8, 552, 973, 140}, kAnchorLeftRightBottom);

    progressBar_ = Named(new QProgressBar, "ProgressBar");
    progressBar_->setTextVisible(false);
    progressBar_->setRange(0, 1);
    progressBar_->setValue(0);
    progressBar_->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; background: transparent; }"
                       "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                       "stop:0 #008000, stop:1 #C0DCC0); }"));
    layout->Place(progressBar_, {0, kClientSize.height() - 17, kClientSize.width(), 17},
                  kAnchorLeftRightBottom);

    // Event wiring.
    connect(startButton_, &QPushButton::clicked, this, [this] { StartButtonClick(); });
    connect(pauseButton_, &QPushButton::clicked, this, [this] { PauseButtonClick(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { StopButtonClick(); });
    connect(selectAllCitiesButton_, &QPushButton::clicked, citiesListBox_,
            &QListWidget::clearSelection);
    connect(selectAllCatsButton_, &QPushButton::clicked, catsListBox_,
            &QListWidget::clearSelection);
    connect(selectAllKeysButton_, &QPushButton::clicked, okvedListBox_,
            &QListWidget::clearSelection);
    BindSettingControls();
    // The run reads these two afresh, from its own thread.
    connect(intervalSpinEdit_, &QSpinBox::valueChanged, this,
            [this](int value) { live_.interval = value; });
    connect(scanPagesLimitEdit_, &QSpinBox::valueChanged, this,
            [this](int value) { live_.pages = value; });
    live_.interval = intervalSpinEdit_->value();
    live_.pages = scanPagesLimitEdit_->value();
    logsMemo_->installEventFilter(this);
    innsMemo_->installEventFilter(this);
}

bool MainWindow::FolderChecksPass() {
    const QString& path = setup_.folder;
    const QString temp = QDir::separator() + QStringLiteral("Temp") + QDir::separator();
    QString message;
    if (path.contains(QStringLiteral("Rar$"))) {
        message = QStringLiteral("Вы запустили программу изнутри архива!\r\n") + kAdviceLine;
    } else if (path.contains(temp, Qt::CaseInsensitive)) {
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
    const StartupFiles files = LoadStartupFiles(setup_.folder, QDate::currentDate());
    for (int i = 0; i < kReferenceListCount; ++i) {
        FillList(ReferenceList(i), files.lists[size_t(i)]);
    }
    ApplySettings(files.settings);
    for (const QString& line : {kGreeting, QString(), kShiftHint, kCtrlHint, QString()}) {
        AppendLogLine(line);
    }
    for (int i = 0; i < kReferenceListCount; ++i) {
        RestoreSelection(ReferenceList(i), files.selections[size_t(i)]);
    }
    RestoreInns(files);
    return true;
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
        boxes_->Show(kListMissingTitle, QString::fromUtf8(FilesOf(which).missingMessage),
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
    for (size_t i = 0; i < SettingKeys().size(); ++i) {
        const SettingKey& key = SettingKeys()[i];
        QWidget* control = findChild<QWidget*>(QLatin1String(key.control));
        Q_ASSERT(control != nullptr);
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
    for (size_t i = 0; i < SettingKeys().size(); ++i) {
        const SettingKey& key = SettingKeys()[i];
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
    for (size_t i = 0; i < SettingKeys().size(); ++i) {
        const SettingKey& key = SettingKeys()[i];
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
        SaveStoredSettings(setup_.folder + QStringLiteral("settings.ini"), SettingsFromControls());
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    }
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

void MainWindow::FormClose() {
    for (int i = 0; i < kReferenceListCount; ++i) {
        SaveSelection(ReferenceList(i));
    }
    QString text = innsMemo_->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    WriteTextFile(setup_.folder + QStringLiteral("inns.txt"), text, innsEncoding_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!filesSavedAtClose_) {
        filesSavedAtClose_ = true;
        try {
            FormClose();
        } catch (const std::exception& e) {
            ShowError(ErrorText(e));  // the window still closes
        }
    }
    if (RunUnderway()) {
        // The run is stopped and ends through its end blocks; the window closes when it has.
        closeAfterRun_ = true;
        flags_.stopRequested = true;
        flags_.pauseRequested = false;
        WriteButtonLine(QStringLiteral(": Останавливаем работу"));
        event->ignore();
        return;
    }
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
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
            if (picker != nullptr && watched == picker->calendarWidget() &&
                picker->date() == kNullDate) {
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
}

RunObserver& MainWindow::ObserverOfRuns() {
    return *observer_;
}

void MainWindow::PauseButtonClick() {
    if (flags_.pauseRequested) {
        WriteButtonLine(QStringLiteral(": отключаем паузу"));
        flags_.pauseRequested = false;
    } else {
        WriteButtonLine(QStringLiteral(": включаем паузу"));
        flags_.pauseRequested = true;
    }
}

void MainWindow::StopButtonClick() {
    flags_.stopRequested = true;
    flags_.pauseRequested = false;
    WriteButtonLine(QStringLiteral(": Останавливаем работу"));
}

namespace {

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

void MainWindow::StartButtonClick() {
    if (RunUnderway()) {
        return;
    }
    startButton_->setEnabled(false);  // the run disables it too; this closes the gap until then
    RunDependencies deps{http_, clock_, flags_, live_, *observer_, setup_.hosts, setup_.folder};
    deps.workbook.engine = &workbookEngine_;
    // The workbook is shown from the window's thread.
    deps.workbook.open = [this](const QString& path) {
        const auto open = setup_.openWorkbook;
        QMetaObject::invokeMethod(
            this,
            [open, path] {
                if (open) {
                    open(path);
                } else {
                    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
                }
            },
            Qt::QueuedConnection);
    };
    auto run = std::make_shared<HarvestRun>(deps, CollectRunInputs());
    run_ = run;
    worker_ = std::thread([this, run] {
        const RunOutcome outcome = run->Execute();
        QMetaObject::invokeMethod(
            this, [this, outcome] { RunFinished(outcome); }, Qt::QueuedConnection);
    });
}

void MainWindow::RunFinished(const RunOutcome& outcome) {
    observer_->ShowWaitingLines();  // the run's last lines before the run counts as ended
    if (worker_.joinable()) {
        worker_.join();
    }
    run_.reset();
    startButton_->setEnabled(true);
    if (outcome.errorEscaped) {
        ShowError(outcome.errorText);
    }
    if (closeAfterRun_) {
        close();
    }
}

void MainWindow::SetOptionControlsEnabled(bool enabled) {
    citiesListBox_->setEnabled(enabled);
    modePageControl_->setEnabled(enabled);
    for (size_t i = 0; i < SettingKeys().size(); ++i) {
        if (SettingKeys()[i].lockedDuringRun) {
            settingControls_[i]->setEnabled(enabled);
        }
    }
}

void MainWindow::ShowError(const QString& text) {
    boxes_->Show(kApplicationTitle, text, MessageBoxes::Icon::Error);
}

}  // namespace orgvizor
