// The main window's controls: one table says what each is and where it sits, one builder makes
// them. The settings table binds the option controls by these object names and gives the spin
// boxes their ranges.

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <map>
#include <string>
#include <type_traits>

#include "common/log_line.h"
#include "window/anchors.h"
#include "window/main_window.h"
#include "window/setting_controls.h"

namespace orgvizor {
namespace {

const QDate kNullDate(1899, 12, 30);
constexpr QSize kClientSize(984, 712);
constexpr QSize kTabClientSize(677, 446);

constexpr const char* kHintSites =
    "Внимание! Включение опции снизит скорость сбора за счет дополнительных запросов к сайтам.";
constexpr const char* kHintSbis =
    "Внимание! Включение опции снизит скорость сбора за счет дополнительных запросов к Sbis";

constexpr const char* kProgressStyle =
    "QProgressBar { border: none; background: transparent; }"
    "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
    "stop:0 #008000, stop:1 #C0DCC0); }";

// A place at the design size; a label takes its own size there.
struct DesignRect {
    int x;
    int y;
    int width = 0;
    int height = 0;
};

struct ControlExtras {
    // The page the control sits on; none: the window. For a page: its tab control.
    const char* in = nullptr;
    const char* hint = nullptr;  // tooltip, with the busy cursor over the control
    int fontPixels = 0;          // 0: the window's size
    int step = 1;                // spin boxes
    bool groupSeparators = false;
    bool hidden = false;
};

constexpr ControlExtras kRevenueSpin{.fontPixels = 9, .step = 10, .groupSeparators = true};
constexpr ControlExtras kSbisOption{.hint = kHintSbis};

constexpr ControlExtras Hidden(ControlExtras extras) {
    extras.hidden = true;
    return extras;
}

constexpr ControlExtras On(const char* page) {
    return {.in = page};
}

using KeepControl = void (*)(MainWindow& window, QWidget* control);

struct ControlSpec {
    const char* name;
    ControlKind kind;
    DesignRect place;
    unsigned anchors;
    const char* caption;         // UTF-8; for a page its tab's text
    KeepControl keep = nullptr;  // stores the control in the window's member for it
    ControlExtras extras = {};
};

// Stores the control in the window's member that `Member` points to.
template <auto Member>
void Keep(MainWindow& window, QWidget* control) {
    using Pointer = std::remove_reference_t<decltype(window.*Member)>;
    window.*Member = qobject_cast<Pointer>(control);
    Q_ASSERT(window.*Member != nullptr);
}

// Where a Tahoma outside the system's fonts may lie, from CMake: on Linux Debian's fonts-wine
// keeps one outside fontconfig's path; none on Windows, whose Tahoma is the system's (a path
// from the root there would name a folder on whatever drive is current).
constexpr const char* kWineFontFolder = ORGVIZOR_TAHOMA_FOLDER;

QString TahomaFamily() {
    static const QString family = [] {
        const QString tahoma = QStringLiteral("Tahoma");
        if (*kWineFontFolder != '\0' && !QFontDatabase::hasFamily(tahoma)) {
            for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
                QFontDatabase::addApplicationFont(QLatin1String(kWineFontFolder) +
                                                  QLatin1String(file));
            }
        }
        return QFontDatabase::hasFamily(tahoma) ? tahoma : QString();
    }();
    return family;
}

QFont WindowFont(const QString& chosen) {
    QString family = chosen.isEmpty() ? TahomaFamily() : chosen;
    if (family.isEmpty()) {
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

// The text a control shows in full when it is wide enough.
QString FullText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(control)) {
        return box->text();
    }
    return {};
}

// A spin or date box too narrow for its longest value shows its value as a tooltip.
void KeepValueAsTooltip(QAbstractSpinBox* box) {
    auto show = [box] { box->setToolTip(box->text()); };
    if (auto* spin = qobject_cast<QSpinBox*>(box)) {
        QObject::connect(spin, &QSpinBox::textChanged, box, show);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(box)) {
        QObject::connect(date, &QDateTimeEdit::dateTimeChanged, box, show);
    }
    show();
}

QListWidget* MakeList() {
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    return list;
}

QPushButton* MakeButton(const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setAutoDefault(true);  // Enter presses the focused button, as Space does
    return button;
}

QLineEdit* MakeFilter() {
    auto* filter = new QLineEdit;
    filter->setPlaceholderText(QStringLiteral("Найти: код или слова названия"));
    filter->setAccessibleName(QStringLiteral("Найти в списке"));
    filter->setClearButtonEnabled(true);
    return filter;
}

QSpinBox* MakeSpin(const ControlExtras& extras) {
    auto* spin = new QSpinBox;
    spin->setSingleStep(extras.step);
    spin->setGroupSeparatorShown(extras.groupSeparators);
    return spin;
}

QDateEdit* MakeDatePicker(QObject* calendarFilter) {
    auto* picker = new QDateEdit;
    picker->setDisplayFormat(ShortDateFormat());
    picker->setMinimumDate(kNullDate);
    picker->setSpecialValueText(QStringLiteral("не задана"));
    picker->setCalendarPopup(true);
    picker->calendarWidget()->installEventFilter(calendarFilter);
    return picker;
}

QPlainTextEdit* MakeTextView(Qt::ScrollBarPolicy horizontal) {
    auto* view = new QPlainTextEdit;
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setHorizontalScrollBarPolicy(horizontal);
    return view;
}

QPlainTextEdit* MakeText(const QString& text) {
    auto* view = MakeTextView(Qt::ScrollBarAlwaysOff);
    view->setTabChangesFocus(true);  // taxpayer numbers hold no tabs: Tab goes on
    view->setPlainText(text);
    return view;
}

QPlainTextEdit* MakeLog() {
    auto* view = MakeTextView(Qt::ScrollBarAlwaysOn);
    // Read and selected, never typed into; Tab goes on to the next control.
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setTabChangesFocus(true);
    return view;
}

// The proxy's field: empty (no proxy), "system" (the system's) or an address typed in.
QComboBox* MakeProxyChoice() {
    auto* choice = new QComboBox;
    choice->setEditable(true);
    choice->setInsertPolicy(QComboBox::NoInsert);
    choice->addItems({QString(), QStringLiteral("system"), QStringLiteral("http://")});
    choice->lineEdit()->setPlaceholderText(QStringLiteral("без прокси"));
    choice->setToolTip(
        QStringLiteral("Прокси для всех запросов: пусто — без прокси; system — прокси системы; "
                       "или адрес: http://сервер:порт, http://имя:пароль@сервер:порт, "
                       "socks5h://сервер:порт"));
    return choice;
}

QProgressBar* MakeProgress() {
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    bar->setRange(0, 1);
    bar->setValue(0);
    bar->setStyleSheet(QString::fromUtf8(kProgressStyle));
    return bar;
}

void SetFontPixels(QWidget* control, int pixels) {
    QFont font = control->font();
    font.setPixelSize(pixels);
    control->setFont(font);
}

void SetHint(QWidget* control, const char* hint) {
    control->setToolTip(QString::fromUtf8(hint));
    control->setCursor(Qt::BusyCursor);
}

// Makes each control as its spec says, names it and places it by its anchors on the window or
// on its page; the pages get anchors of their own.
class ControlBuilder {
  public:
    ControlBuilder(MainWindow& window, QWidget* content)
        : window_(window), windowLayout_(new AnchorLayout(content, kClientSize)) {}

    void Build(const ControlSpec& spec) {
        QWidget* control = Make(spec);
        control->setObjectName(QLatin1String(spec.name));
        if (spec.extras.fontPixels > 0) {
            SetFontPixels(control, spec.extras.fontPixels);
        }
        if (spec.extras.hint != nullptr) {
            SetHint(control, spec.extras.hint);
        }
        if (spec.kind == ControlKind::Page) {
            AddPage(control, spec);
        } else {
            Place(control, spec);
        }
        if (spec.extras.hidden) {
            control->setVisible(false);
        }
        if (spec.keep != nullptr) {
            spec.keep(window_, control);
        }
    }

  private:
    QWidget* Make(const ControlSpec& spec) const {
        const QString caption = QString::fromUtf8(spec.caption);
        switch (spec.kind) {
            case ControlKind::Label:
                return new QLabel(caption);
            case ControlKind::List:
                return MakeList();
            case ControlKind::Button:
                return MakeButton(caption);
            case ControlKind::Check:
                return new QCheckBox(caption);
            case ControlKind::Spin:
                return MakeSpin(spec.extras);
            case ControlKind::Date:
                return MakeDatePicker(&window_);
            case ControlKind::Text:
                return MakeText(caption);
            case ControlKind::Log:
                return MakeLog();
            case ControlKind::Filter:
                return MakeFilter();
            case ControlKind::Count:
                return new QLabel;
            case ControlKind::Tabs:
                return new QTabWidget;
            case ControlKind::Page:
                return new QWidget;
            case ControlKind::Progress:
                return MakeProgress();
            case ControlKind::Choice:
                return MakeProxyChoice();
        }
        Q_UNREACHABLE();
        return nullptr;
    }

    void AddPage(QWidget* page, const ControlSpec& spec) {
        auto* tabs = window_.findChild<QTabWidget*>(QLatin1String(spec.extras.in));
        Q_ASSERT(tabs != nullptr);
        tabs->addTab(page, QString::fromUtf8(spec.caption));
        pageLayouts_[spec.name] = new AnchorLayout(page, kTabClientSize);
    }

    void Place(QWidget* control, const ControlSpec& spec) {
        const DesignRect& at = spec.place;
        AnchorLayout* layout = LayoutOf(spec);
        if (spec.kind == ControlKind::Label) {
            layout->PlaceAtOwnSize(control, QPoint(at.x, at.y), spec.anchors);
            return;
        }
        layout->Place(control, QRect(at.x, at.y, at.width, at.height), spec.anchors);
    }

    AnchorLayout* LayoutOf(const ControlSpec& spec) const {
        if (spec.extras.in == nullptr) {
            return windowLayout_;
        }
        const auto page = pageLayouts_.find(spec.extras.in);
        Q_ASSERT(page != pageLayouts_.end());
        return page->second;
    }

    MainWindow& window_;
    AnchorLayout* windowLayout_;
    std::map<std::string, AnchorLayout*> pageLayouts_;
};

}  // namespace

void MainWindow::BuildControls() {
    using K = ControlKind;
    constexpr unsigned kLB = kAnchorLeftBottom;
    // In the order they are made, which is also the order the Tab key goes through them: down
    // each column of the layout, left to right.
    // clang-format off
    static constexpr ControlSpec kControls[] = {
        {"Label1", K::Label, {8, 8}, kAnchorLeftTop, "Регионы/города"},
        // Between the regions' caption and the account: the working folder, and the recent ones.
        {"FolderButton", K::Button, {106, 3, 74, 21}, kAnchorLeftTop, "Папка…",
         Keep<&MainWindow::folderButton_>},
        // Above the regions, on the free end of their caption's row: the account for account.txt.
        {"AccountButton", K::Button, {184, 3, 110, 21}, kAnchorLeftTop, "Учётная запись…"},
        {"CitiesListBox", K::List, {8, 27, 286, 454}, kAnchorLeftTopBottom, "",
         Keep<&MainWindow::citiesListBox_>},
        {"SelectAllCitiesButton", K::Button, {236, 455, 41, 25}, kLB, "все",
         Keep<&MainWindow::selectAllCitiesButton_>},
        {"ModePageControl", K::Tabs, {300, 7, 685, 474}, kAnchorAll, "",
         Keep<&MainWindow::modePageControl_>},

        {"TabSheet1", K::Page, {0, 0}, 0, "Сбор по категориям", nullptr, On("ModePageControl")},
        // On the tab's top edge, above its list: a filter and the count of selected entries.
        {"CatsFilterEdit", K::Filter, {3, 2, 330, 21}, kAnchorLeftTop, "", nullptr,
         On("TabSheet1")},
        {"CatsSelectedLabel", K::Count, {340, 4, 150, 17}, kAnchorLeftTop, "", nullptr,
         On("TabSheet1")},
        {"CatsListBox", K::List, {3, 26, 671, 417}, kAnchorAll, "",
         Keep<&MainWindow::catsListBox_>, On("TabSheet1")},
        {"SelectAllCatsButton", K::Button, {614, 417, 41, 25}, kAnchorRightBottom, "все",
         Keep<&MainWindow::selectAllCatsButton_>, On("TabSheet1")},
        {"TabSheet2", K::Page, {0, 0}, 0, "Сбор по ОКВЭД", nullptr, On("ModePageControl")},
        {"OkvedFilterEdit", K::Filter, {3, 2, 330, 21}, kAnchorLeftTop, "", nullptr,
         On("TabSheet2")},
        {"OkvedSelectedLabel", K::Count, {340, 4, 150, 17}, kAnchorLeftTop, "", nullptr,
         On("TabSheet2")},
        {"OkvedListBox", K::List, {3, 26, 671, 417}, kAnchorAll, "",
         Keep<&MainWindow::okvedListBox_>, On("TabSheet2")},
        {"SelectAllKeysButton", K::Button, {614, 418, 41, 25}, kAnchorRightBottom, "все",
         Keep<&MainWindow::selectAllKeysButton_>, On("TabSheet2")},
        {"TabSheet3", K::Page, {0, 0}, 0, "По ИНН", nullptr, On("ModePageControl")},
        {"Label10", K::Label, {3, 3}, kAnchorLeftTop, "Список ИНН для поиска:", nullptr,
         On("TabSheet3")},
        {"InnsMemo", K::Text, {3, 19, 671, 424}, kAnchorAll, "7721247656\n7453320202",
         Keep<&MainWindow::innsMemo_>, On("TabSheet3")},
        // Beside the mode tabs, on the free end of their row: which companies a run leaves out.
        {"SkipExportedCheckBox", K::Check, {760, 8, 220, 17}, kAnchorRight | kAnchorTop,
         "Пропускать выгруженные ранее"},
        // Between the mode tabs' captions and the check box above: the proxy of every request.
        {"ProxyLabel", K::Label, {604, 8}, kAnchorLeftTop, "Прокси:"},
        {"ProxyComboBox", K::Choice, {648, 5, 106, 21}, kAnchorLeftTop, ""},

        {"StartButton", K::Button, {8, 487, 141, 40}, kLB, "СТАРТ",
         Keep<&MainWindow::startButton_>, {.fontPixels = 19}},
        {"PauseButton", K::Button, {155, 487, 75, 17}, kLB, "пауза",
         Keep<&MainWindow::pauseButton_>},
        {"StopButton", K::Button, {155, 510, 75, 20}, kLB, "стоп",
         Keep<&MainWindow::stopButton_>},
        {"Label9", K::Label, {116, 533}, kLB, "Интервал, с:"},
        {"IntervalSpinEdit", K::Spin, {187, 533, 43, 19}, kLB, "",
         Keep<&MainWindow::intervalSpinEdit_>, {.fontPixels = 9}},

        {"RetrieveEmailFromSiteCheckBox", K::Check, {236, 487, 325, 17}, kLB,
         "Собирать email с сайтов компаний, на каждом сканировать", nullptr,
         {.hint = kHintSites}},
        {"ScanPagesLimitEdit", K::Spin, {557, 487, 40, 21}, kLB, "",
         Keep<&MainWindow::scanPagesLimitEdit_>},
        {"Label4", K::Label, {599, 488}, kLB, "страниц"},

        {"FilterDatesCheckBox", K::Check, {236, 511, 197, 17}, kLB,
         "Фильтровать по дате регистрации"},
        {"Label2", K::Label, {436, 514}, kLB, "с"},
        {"DateFromPicker", K::Date, {447, 510, 80, 21}, kLB, "",
         Keep<&MainWindow::dateFromPicker_>},
        {"Label15", K::Label, {539, 514}, kLB, "по"},
        {"DateToPicker", K::Date, {560, 510, 80, 21}, kLB, "", Keep<&MainWindow::dateToPicker_>},

        {"FilterMoneyCheckBox", K::Check, {236, 532, 197, 17}, kLB,
         "Фильтровать по выручке, в тыс. ₽"},
        {"Label6", K::Label, {437, 534}, kLB, "с"},
        {"MoneyMinJvSpinEdit", K::Spin, {448, 533, 79, 19}, kLB, "", nullptr, kRevenueSpin},
        {"Label5", K::Label, {540, 534}, kLB, "по"},
        {"MoneyMaxJvSpinEdit", K::Spin, {561, 533, 79, 19}, kLB, "", nullptr, kRevenueSpin},

        {"DopOkvedCheckBox", K::Check, {654, 487, 151, 17}, kLB, "Выгружать доп. ОКВЭДы", nullptr,
         kSbisOption},
        {"LicCheckBox", K::Check, {654, 509, 151, 17}, kLB, "Выгружать лицензии", nullptr,
         kSbisOption},
        {"TransportCheckBox", K::Check, {654, 532, 151, 17}, kLB, "Выгружать автопарк", nullptr,
         kSbisOption},
        {"SroCheckBox", K::Check, {811, 487, 151, 17}, kLB, "Выгружать СРО", nullptr,
         kSbisOption},
        {"CourtsCheckBox", K::Check, {811, 509, 158, 17}, kLB, "Выгружать суд. дела", nullptr,
         kSbisOption},
        // In the free corner of the option rows: how many company sites a run visits at once.
        {"SiteWorkersSpinEdit", K::Spin, {811, 531, 40, 21}, kLB, ""},
        {"Label16", K::Label, {853, 534}, kLB, "сайтов сразу"},
        // At the free end of the same row, above the log's right edge: the About box.
        {"AboutButton", K::Button, {961, 531, 20, 20}, kLB, "?"},

        // The staff-size filter is kept in the window and the settings file but never shown.
        {"FilterStaffCheckBox", K::Check, {770, 533, 140, 14}, kLB, "Фильтровать по штату",
         nullptr, Hidden({})},
        {"Label8", K::Label, {798, 533}, kLB, "с", nullptr, Hidden({})},
        {"StaffMinJvSpinEdit", K::Spin, {811, 533, 52, 19}, kLB, "", nullptr,
         Hidden(kRevenueSpin)},
        {"Label7", K::Label, {868, 533}, kLB, "по", nullptr, Hidden({})},
        {"StaffMaxJvSpinEdit", K::Spin, {890, 533, 52, 19}, kLB, "", nullptr,
         Hidden(kRevenueSpin)},

        {"Label3", K::Label, {8, 533}, kLB, "Логи"},
        {"LogsMemo", K::Log, {8, 552, 973, 140}, kAnchorLeftRightBottom, "",
         Keep<&MainWindow::logsMemo_>},
        {"ProgressBar", K::Progress, {0, kClientSize.height() - 17, kClientSize.width(), 17},
         kAnchorLeftRightBottom, "", Keep<&MainWindow::progressBar_>},
    };
    // clang-format on
    RequireEachSettingKeyControl<kControls>(std::make_index_sequence<kSettingKeys.size()>());

    setFont(WindowFont(setup_.fontFamily));
    resize(kClientSize);
    // The layout fills the window; on a smaller screen it keeps its smallest size and scrolls.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("LayoutArea"));
    content_->resize(kClientSize);
    scrollArea_ = new QScrollArea;
    scrollArea_->setObjectName(QStringLiteral("LayoutScrollArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setWidget(content_);
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(scrollArea_);
    ControlBuilder builder(*this, content_);
    for (const ControlSpec& spec : kControls) {
        builder.Build(spec);
    }
    modePageControl_->setCurrentIndex(0);

    // The status line lies on the progress bar, under the log: it moves no control.
    statusLine_ = std::make_unique<StatusLine>(progressBar_, font(), setup_.folder);
}

void MainWindow::NameControlsForScreenReaders() {
    // A box with a label beside it is named by the label (its buddy); the others by a name of
    // their own. The "все" buttons say which list they clear.
    struct Naming {
        const char* control;
        const char* label;  // the label beside it, if any
        const char* name;   // else its own accessible name
        const char* tip = nullptr;
    };
    static const Naming kNamings[] = {
        {"CitiesListBox", "Label1", nullptr},
        {"CatsListBox", nullptr, "Категории"},
        {"OkvedListBox", nullptr, "Коды ОКВЭД"},
        {"InnsMemo", "Label10", nullptr},
        {"LogsMemo", "Label3", nullptr},
        {"IntervalSpinEdit", "Label9", nullptr},
        {"ScanPagesLimitEdit", nullptr, "Сколько страниц сайта сканировать"},
        {"DateFromPicker", nullptr, "Дата регистрации с"},
        {"DateToPicker", nullptr, "Дата регистрации по"},
        {"MoneyMinJvSpinEdit", nullptr, "Выручка с, тыс. ₽"},
        {"MoneyMaxJvSpinEdit", nullptr, "Выручка по, тыс. ₽"},
        {"StaffMinJvSpinEdit", nullptr, "Штат с"},
        {"StaffMaxJvSpinEdit", nullptr, "Штат по"},
        {"SiteWorkersSpinEdit", nullptr, "Сколько сайтов посещать сразу"},
        {"ProxyComboBox", "ProxyLabel", nullptr},
        {"ProgressBar", nullptr, "Ход сбора"},
        {"ModePageControl", nullptr, "Способ сбора"},
        {"SelectAllCitiesButton", nullptr, "Все регионы",
         "Все регионы: снимает выбор в списке регионов (без выбора список не ограничивает "
         "сбор)"},
        {"SelectAllCatsButton", nullptr, "Все категории",
         "Все категории: снимает выбор в списке категорий (без выбора список не ограничивает "
         "сбор)"},
        {"SelectAllKeysButton", nullptr, "Все коды ОКВЭД",
         "Все коды ОКВЭД: снимает выбор в списке кодов (без выбора список не ограничивает "
         "сбор)"},
    };
    for (const Naming& naming : kNamings) {
        auto* control = findChild<QWidget*>(QLatin1String(naming.control));
        Q_ASSERT(control != nullptr);
        if (naming.label != nullptr) {
            auto* label = findChild<QLabel*>(QLatin1String(naming.label));
            label->setBuddy(control);
            control->setAccessibleName(label->text());  // item views do not ask their buddy
        } else {
            control->setAccessibleName(QString::fromUtf8(naming.name));
        }
        if (naming.tip != nullptr) {
            control->setToolTip(QString::fromUtf8(naming.tip));
        }
    }
    // A list's entry cut short (by "…" or by the edge of the list) shows its whole text when the
    // mouse rests on it.
    for (QListWidget* list : {citiesListBox_, catsListBox_, okvedListBox_}) {
        list->viewport()->installEventFilter(this);
    }
}

bool MainWindow::ShowCutEntryTip(QObject* viewport, QEvent* event) {
    for (QListWidget* list : {citiesListBox_, catsListBox_, okvedListBox_}) {
        if (list->viewport() != viewport) {
            continue;
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        const QListWidgetItem* item = list->itemAt(help->pos());
        // What the list shows of the entry: up to the edge of its view.
        const QRect place = item != nullptr
                                ? list->visualItemRect(item).intersected(list->viewport()->rect())
                                : QRect();
        // The text's margins in an item view: the focus frame's and one pixel, on each side.
        const int margins =
            2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        if (item != nullptr &&
            list->fontMetrics().horizontalAdvance(item->text()) + margins > place.width()) {
            QToolTip::showText(help->globalPos(), item->text(), list->viewport(), place);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return false;
}

void MainWindow::FitControlTexts() {
    ensurePolished();  // the style may still change the controls' fonts and margins
    for (QWidget* control : findChildren<QWidget*>()) {
        const bool showsText = qobject_cast<QLabel*>(control) ||
                               qobject_cast<QCheckBox*>(control) ||
                               qobject_cast<QAbstractSpinBox*>(control);
        AnchorLayout* layout = AnchorLayout::Of(control->parentWidget());
        if (!showsText || layout == nullptr || !control->isVisibleTo(control->parentWidget())) {
            continue;
        }
        // For a spin or date box the size hint is that of its longest value, which may be
        // never shown: such a box moves no more than its neighbour. A caption moves its row
        // along: its text's width depends on the style and the font engine (Windows' draws
        // Tahoma about a twentieth wider than FreeType).
        auto* box = qobject_cast<QAbstractSpinBox*>(control);
        const int needed = control->sizeHint().width();
        if (layout->WidenTo(control, needed,
                            box != nullptr ? AnchorLayout::Push::Neighbour
                                           : AnchorLayout::Push::Row) >= needed) {
            continue;
        }
        if (box != nullptr) {
            KeepValueAsTooltip(box);
        } else {
            const QString hint = control->toolTip();
            control->setToolTip(hint.isEmpty() ? FullText(control)
                                               : FullText(control) + QStringLiteral("\n\n") + hint);
        }
    }
    constexpr int kLeastListExtent = 60;
    layoutMinimum_ = AnchorLayout::Of(content_)->MinimumSize(kLeastListExtent);
    content_->setMinimumSize(layoutMinimum_);
    setMinimumSize(layoutMinimum_);
}

}  // namespace orgvizor
