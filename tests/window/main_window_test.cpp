// The main window on the offscreen platform: start-up, lists, settings, selections, the pause
// and stop buttons and the select-all key.

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
// pcre2.h refuses to compile unless the code unit width is defined before it is included, so this
// line must stay above that include. The test itself takes nothing from the header but the version
// numbers.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

#include "common/log_line.h"
#include "common/stored_settings.h"
#include "common/text_codec.h"
#include "support/window_fixture.h"
#include "window/account_dialog.h"

namespace orgvizor::testing {
namespace {

// What a fresh log holds after its first line. That first line is only checked for being
// non-empty, so it is kept out of this list; 1 + these 4 entries give the 5 lines that several
// tests count on. The two empty strings are real blank lines of the log.
const QStringList kGreetingTail{
    "",
    "Зажмите Shift для выделения нескольких последовательных городов/категорий В СПИСКЕ - так же, "
    "как Вы выделяете несколько файлов в Windows",
    "Зажмите Ctrl для выделения нескольких НЕпоследовательных городов/категорий В СПИСКЕ - так же, "
    "как с файлами в Windows",
    ""};

// Object names of the check boxes, shared by two tests that expect opposite states: without a
// settings file the first one alone is ticked, and with the test's full settings file every one
// but the first is. A new box added here must fit both expectations.
const char* const kCheckBoxes[] = {"RetrieveEmailFromSiteCheckBox",
                                   "FilterDatesCheckBox",
                                   "FilterMoneyCheckBox",
                                   "FilterStaffCheckBox",
                                   "DopOkvedCheckBox",
                                   "LicCheckBox",
                                   "SroCheckBox",
                                   "CourtsCheckBox",
                                   "TransportCheckBox"};

// Strips the time stamp from a log line so that the rest can be compared with fixed text.
// "01.02.2024 10:20:30: включаем паузу" gives ": включаем паузу", since the 19 characters of the
// stamp are cut and the colon after them stays. A line without a stamp comes back with "<no time>"
// in front, so the comparison fails and its output shows why.
QString Message(const QString& line) {
    static const QRegularExpression stamp(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");
    const QRegularExpressionMatch m = stamp.match(line);
    return m.hasMatch() ? line.mid(m.capturedLength()) : QStringLiteral("<no time>") + line;
}

// Without saved selections each list selects its default entry.
void ExpectDefaultSelections(const MainWindow& window) {
    // The whole list of selected texts is compared, so an extra selected entry fails here as well
    // as a missing one.
    EXPECT_EQ(SelectedTexts(window, "CitiesListBox"), QStringList{"(77) Москва"});
    EXPECT_EQ(SelectedTexts(window, "CatsListBox"), QStringList{"Безопасность, охрана"});
    EXPECT_EQ(SelectedTexts(window, "OkvedListBox"),
              QStringList{"Сельское, лесное хозяйство, охота, рыболовство и рыбоводство"});
}

// The baseline for the other tests: it pins the state that the window has with the reference lists
// in its folder but no settings, selections or taxpayer file.
TEST(WindowStartUp, FirstStartInACleanFolder) {
    TestWindow w;
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(w.boxes.shown.empty());

    ExpectDefaultSelections(*w.window);
    // The two numbers are what the field offers when the folder has no inns.txt.
    EXPECT_EQ(Control<QPlainTextEdit>(*w.window, "InnsMemo")->toPlainText(),
              "7721247656\n7453320202");
    EXPECT_EQ(Control<QTabWidget>(*w.window, "ModePageControl")->currentIndex(), 0);

    const QStringList log = LogLines(*w.window);
    // An assertion and not an expectation, because front() below must not be called on an empty
    // list.
    ASSERT_EQ(log.size(), 5);
    EXPECT_FALSE(log.front().isEmpty());
    EXPECT_EQ(log.mid(1), kGreetingTail);

    // Defaults, and no settings file made by start-up.
    for (const char* name : kCheckBoxes) {
        // Compares two booleans: the box is ticked exactly when its name is the one given.
        // Wrapping the name in QByteArray compares characters; == between two char pointers would
        // compare addresses.
        EXPECT_EQ(Control<QCheckBox>(*w.window, name)->isChecked(),
                  QByteArray(name) == "RetrieveEmailFromSiteCheckBox")
            << name;
    }
    const QDate today = QDate::currentDate();
    EXPECT_EQ(Control<QSpinBox>(*w.window, "ScanPagesLimitEdit")->value(), 10);
    // The default period ends today and starts 30 days earlier: on 31 March it starts on 1 March.
    EXPECT_EQ(Control<QDateEdit>(*w.window, "DateFromPicker")->date(), today.addDays(-30));
    EXPECT_EQ(Control<QDateEdit>(*w.window, "DateToPicker")->date(), today);
    for (const char* name :
         {"MoneyMinJvSpinEdit", "MoneyMaxJvSpinEdit", "StaffMinJvSpinEdit", "StaffMaxJvSpinEdit"}) {
        EXPECT_EQ(Control<QSpinBox>(*w.window, name)->value(), 0) << name;
    }
    EXPECT_EQ(Control<QSpinBox>(*w.window, "IntervalSpinEdit")->value(), 1);
    // The values above came from built-in defaults, and showing them must not count as a change
    // that gets saved.
    EXPECT_FALSE(w.folder.Exists("settings.ini"));

    // isVisible() is false for a widget whose window is not shown, so the checks for hidden
    // controls mean something only after this call. The visible "DopOkvedCheckBox" checked after
    // them proves that the window really is shown.
    w.window->show();
    for (const char* hidden :
         {"FilterStaffCheckBox", "StaffMinJvSpinEdit", "StaffMaxJvSpinEdit", "Label7", "Label8"}) {
        EXPECT_FALSE(w.window->findChild<QWidget*>(hidden)->isVisible()) << hidden;
    }
    EXPECT_TRUE(Control<QCheckBox>(*w.window, "DopOkvedCheckBox")->isVisible());
}

// Runs the start from several folders. The passing paths stand next to failing ones to mark the
// edges of the check: "Rar$" stops the start but "rar$" does not, and a folder "TEMP" stops it but
// "temporary" does not.
TEST(WindowStartUp, FolderChecksEndTheProgramWithTheirMessage) {
    // The closing advice that the three messages share. It is kept once here, and each case adds
    // its own opening.
    const QString advice =
        "Для корректной работы программы извлеките файлы программы из архива в отдельную папку. "
        "Это можно сделать, кликнув правой кнопкой мыши на архиве и выбрав пункт меню \"Извлечь "
        "все\"";
    struct Case {
        // Path below the test's own folder from which the window is started.
        const char* subfolder;
        // Files handed to Start() as needed by the program. The "x/app" case names one that the
        // test does not create, so the start has to report it as absent.
        QStringList requiredFiles;
        QString message;  // empty: the check passes
    };
    const Case cases[] = {
        {"x/Rar$DIa0.123", {}, "Вы запустили программу изнутри архива!\r\n" + advice},
        {"x/rar$DIa0.123", {}, {}},
        {"x/TEMP/y",
         {},
         "Программа запущена из временной папки!\r\nСкорее всего, Вы запустили программу изнутри "
         "архива.\r\n" +
             advice},
        {"x/temporary", {}, {}},
        {"x/app",
         {"libtls-shipped.so"},
         "Программа не обнаружила необходимые для работы файлы!\r\nВероятно, Вы запустили "
         "программу изнутри архива!\r\n" +
             advice},
    };
    for (const Case& c : cases) {
        TestWindow w(c.subfolder);
        // The result is kept because a failed start is an expected outcome in three of the five
        // cases.
        const bool started = w.Start(Then::Nothing, c.requiredFiles);
        // One check for both outcomes: an empty message demands true from Start(), a message
        // demands false.
        EXPECT_EQ(started, c.message.isEmpty()) << c.subfolder;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w.boxes.shown.empty()) << c.subfolder;
            continue;
        }
        // Must stop the test when it fails, since the lines below index the first box.
        ASSERT_EQ(w.boxes.shown.size(), 1u) << c.subfolder;
        EXPECT_EQ(w.boxes.shown[0].title, "Внимание!");
        EXPECT_EQ(w.boxes.shown[0].text, c.message);
        // These stopping messages carry no icon, unlike the warning for a missing list file.
        EXPECT_EQ(w.boxes.shown[0].icon, MessageBoxes::Icon::None);
        // Nothing else ran: no list filled, no greeting.
        EXPECT_TRUE(ItemTexts(*w.window, "CitiesListBox").isEmpty());
        EXPECT_TRUE(LogLines(*w.window).isEmpty());
    }
}

// Pins how a line of a list file turns into an entry, written here as "text|code". The three files
// also differ in encoding: UTF-8 with a mark, UTF-16 big-endian with a mark, and plain bytes
// without one.
TEST(ReferenceLists, LinesBecomeEntriesAsWritten) {
    TestWindow w;
    // The line is split at its first "=", so "Москва=77=x" has the code "77=x". Leading blanks
    // belong to the name. "\r\n", a lone "\r" and a lone "\n" each end a line, a line without "="
    // gets the code 0, and an empty line in the middle becomes the entry "|0". The break at the
    // very end adds nothing, which leaves six entries.
    w.folder.Write("cities.txt",
                   Utf8Bom("(77) Москва=77\r\n      Москва=77=x\r\n=only code\rHeading\n\r\nЛишний "
                           "перевод=5\r\n"));
    QStringEncoder utf16(QStringConverter::Utf16BE);
    // The encoder writes no byte order mark by default, so FE FF is put in front by hand. The same
    // line twice must give two entries: duplicates are not merged.
    w.folder.Write("categories.txt",
                   QByteArray("\xFE\xFF") + utf16.encode(u"Охрана=-80\r\nОхрана=-80\r\n"));
    // The last line has neither a break nor a "=", and still has to become an entry, with the code
    // 0.
    w.folder.Write("okved.txt", "plain=1\nlast");
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(ItemTexts(*w.window, "CitiesListBox"),
              (QStringList{"(77) Москва|77", "      Москва|77=x", "|only code", "Heading|0", "|0",
                           "Лишний перевод|5"}));
    EXPECT_EQ(ItemTexts(*w.window, "CatsListBox"), (QStringList{"Охрана|-80", "Охрана|-80"}));
    EXPECT_EQ(ItemTexts(*w.window, "OkvedListBox"), (QStringList{"plain|1", "last|0"}));
    EXPECT_TRUE(w.boxes.shown.empty());
}

TEST(ReferenceLists, ShippedListsFillTheWindowAndHoldTheDefaultSelections) {
    TestWindow w;
    for (const char* name : {"cities.txt", "categories.txt", "okved.txt"}) {
        // Overwrites the fixture's short lists with the real ones from the source tree; the path
        // is joined at compile time from a macro that the build defines.
        w.folder.Write(name, ReadTestFile(QStringLiteral(ORGVIZOR_SOURCE_DIR "/data/") + name));
    }
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(w.boxes.shown.empty());
    ExpectDefaultSelections(*w.window);

    const QStringList cities = ItemTexts(*w.window, "CitiesListBox");
    // Besides the entry itself, this makes sure that the list is not empty; the loop below would
    // pass without checking anything on an empty one.
    EXPECT_TRUE(cities.contains("(78) Санкт-Петербург|78"));
    for (const QString& city : cities) {  // "(NN) Name|NN"
        // For "(78) Санкт-Петербург|78" both sides are "78": two characters after the bracket, and
        // the last two of the text.
        EXPECT_EQ(city.mid(1, 2), city.right(2)) << city.toStdString();
    }
    for (const QString& category : ItemTexts(*w.window, "CatsListBox")) {
        // section('|', 1) is everything after the first bar, so "Охрана|-80" gives "-80". Category
        // codes in the shipped list are negative numbers.
        EXPECT_TRUE(category.section('|', 1).startsWith('-')) << category.toStdString();
    }
    const QStringList okved = ItemTexts(*w.window, "OkvedListBox");
    // The blanks in front are part of the entry's text and show its depth in the classifier, so
    // the deeper code 80.10.2 has more of them than 80.
    EXPECT_TRUE(
        okved.contains("      80 Деятельность по обеспечению безопасности и проведению "
                       "расследований|80"));
    EXPECT_TRUE(
        okved.contains("                        80.10.2 Деятельность частных охранных "
                       "организаций|80.10.2"));
}

// Takes away one list file at a time. The start must still succeed, with one warning that names
// that list, and the other two lists must be filled.
TEST(ReferenceLists, MissingFileShowsItsWarningAndTheOthersFill) {
    struct Case {
        const char* missing;
        const char* list;
        QString message;
    };
    const Case cases[] = {
        {"cities.txt", "CitiesListBox",
         "Программа не нашла файл с городами, Вам необходимо распаковать архив программы "
         "полностью, со всеми файлами"},
        {"categories.txt", "CatsListBox",
         "Программа не нашла файл с рубриками, Вам необходимо распаковать архив программы "
         "полностью, со всеми файлами"},
        {"okved.txt", "OkvedListBox",
         "Программа не нашла файл с ОКВЭД, Вам необходимо распаковать архив программы "
         "полностью, со всеми файлами"},
    };
    for (const Case& c : cases) {
        TestWindow w;
        // Done before Start(), which is where the lists are read.
        QFile::remove(w.folder.File(c.missing));
        ASSERT_TRUE(w.Start());
        ASSERT_EQ(w.boxes.shown.size(), 1u) << c.missing;
        EXPECT_EQ(w.boxes.shown[0].title, "Архив распакован не полностью");
        EXPECT_EQ(w.boxes.shown[0].text, c.message);
        EXPECT_EQ(w.boxes.shown[0].icon, MessageBoxes::Icon::Warning);
        for (const char* list : {"CitiesListBox", "CatsListBox", "OkvedListBox"}) {
            // True on both sides only for the list whose file was removed, so the one check covers
            // the empty list and the two filled ones.
            EXPECT_EQ(ItemTexts(*w.window, list).isEmpty(), QByteArray(list) == c.list)
                << c.missing << " " << list;
        }
        // The greeting is still written in full, and the missing file adds no log line of its own.
        EXPECT_EQ(LogLines(*w.window).size(), 5);
    }
}

// The start's messages come over a window that is shown and filled: the settings' values, the
// greeting and the other lists, not the values the controls had before the start.
TEST(WindowStartUp, MessagesComeOverTheFilledWindow) {
    TestWindow w;
    QFile::remove(w.folder.path() + "cities.txt");
    // Both values differ from the defaults, which are an interval of 1 and a start date 30 days
    // back. Seeing 5 and 1 February 2020 during the message therefore proves that the settings had
    // been applied by then.
    w.folder.Write("settings.ini", "[Settings]\r\nInterval=5\r\nDateFrom=01.02.2020\r\n");
    // Make() and FormShow() are called separately here so that the recorder below is in place
    // before the start begins.
    w.Make();
    struct Seen {
        bool visible;
        int interval;
        QDate dateFrom;
        int logLines;
        int categories;
    };
    std::vector<Seen> seen;
    // Runs at the moment a message is shown and only records what it sees; the checks follow once
    // FormShow() has returned. Reading the controls after the start would not tell what stood
    // behind the message.
    w.boxes.onShow = [&] {
        seen.push_back({w.window->isVisible(),
                        Control<QSpinBox>(*w.window, "IntervalSpinEdit")->value(),
                        Control<QDateEdit>(*w.window, "DateFromPicker")->date(),
                        static_cast<int>(LogLines(*w.window).size()),
                        Control<QListWidget>(*w.window, "CatsListBox")->count()});
    };
    ASSERT_TRUE(w.window->FormShow());
    ASSERT_EQ(w.boxes.shown.size(), 1u);
    EXPECT_EQ(w.boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    // One record for the one message. It also guards the seen[0] accesses below.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].visible);
    EXPECT_EQ(seen[0].interval, 5);
    EXPECT_EQ(seen[0].dateFrom, QDate(2020, 2, 1));
    EXPECT_EQ(seen[0].logLines, 5);
    EXPECT_EQ(seen[0].categories, 2);
}

// Installed, the window works in a folder of the user's: the first start makes it and copies in
// the shipped lists, which then fill the window; the executable's folder is only checked.
TEST(WindowStartUp, AnInstalledWindowsFirstStartMakesItsFolderWithTheLists) {
    // Declared before the window so that it is destroyed after it: the folder must not vanish
    // while the window still uses it.
    QTemporaryDir root;
    const QString share = root.path() + "/usr/share/orgvizor/";
    TestWindow w;  // its folder holds the default lists, which are shipped here
    ASSERT_TRUE(QDir().mkpath(share));
    for (const char* list : {"cities.txt", "categories.txt", "okved.txt"}) {
        // QFile::copy neither creates folders nor overwrites files, so the target folder has to be
        // made first.
        ASSERT_TRUE(QFile::copy(w.folder.File(list), share + list));
    }
    // The program's folder is made and left empty, so that whatever the start might write into it
    // shows up in the last check.
    ASSERT_TRUE(QDir().mkpath(root.path() + "/usr/bin"));
    WindowSetup& setup = w.setup;
    setup.executableFolder = root.path() + "/usr/bin/";
    // This folder is deliberately not created here: making it, parents included, is the start's
    // job. Its name also takes the path through non-Latin letters.
    setup.folder = root.path() + "/home/Документы/Orgvizor/";
    setup.shippedLists = share;
    ASSERT_TRUE(w.Start());
    const auto& window = w.window;
    EXPECT_TRUE(w.boxes.shown.empty());
    for (const char* list : {"cities.txt", "categories.txt", "okved.txt"}) {
        // Byte for byte, so a copy that changed the encoding or the line breaks on the way would
        // fail.
        EXPECT_EQ(ReadTestFile(setup.folder + list), ReadTestFile(share + list)) << list;
    }
    ExpectDefaultSelections(*window);
    EXPECT_TRUE(Control<QLabel>(*window, "StatusLabel")
                    ->text()
                    .contains(QDir::toNativeSeparators(setup.folder)));
    // Nothing is written beside the program.
    EXPECT_EQ(QDir(root.path() + "/usr/bin").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

// A working folder too long for the status line is shortened in its middle: the line keeps its
// start and its end, and the link to the folder, which is never cut; the whole line is the
// tooltip.
TEST(WindowStatusLine, ALongFolderIsShortenedInItsMiddleAndTheLinkStays) {
    // The long path is spread over nested folders because common file systems limit one name to
    // 255 bytes. In UTF-8 the first name takes 13 bytes for "начало-" and 150 for the filler, 163
    // in all.
    TestWindow w(QStringLiteral("начало-") + QString(150, QLatin1Char('x')) + QStringLiteral("/") +
                 QString(150, QLatin1Char('y')) + QStringLiteral("/конец"));
    ASSERT_TRUE(w.Start());
    // Lets pending layout and resize events run, so that the label has its final width before its
    // text is measured.
    QCoreApplication::processEvents();
    auto* status = Control<QLabel>(*w.window, "StatusLabel");
    // The label holds rich text. Only the plain text tells how wide the line is on screen;
    // measuring the markup would count the tags and the link's address too.
    const QString shown = QTextDocumentFragment::fromHtml(status->text()).toPlainText();
    // Checked in the markup, because there the closing tag shows that the link is complete and not
    // just its words.
    EXPECT_TRUE(status->text().endsWith(QStringLiteral(">открыть папку</a>")))
        << status->text().toStdString();
    EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->contentsRect().width())
        << shown.toStdString();
    // The folder as its system writes it (with backslashes on Windows).
    const QString folder = QDir::toNativeSeparators(w.folder.path());
    // The label's lead plus the first five characters of the path: enough to show that the cut
    // does not begin at the front.
    const QString lead = QStringLiteral("Рабочая папка: ") + folder.left(5);
    EXPECT_TRUE(shown.startsWith(lead)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    // The folder's path ends with a separator, so the last folder's name is expected with one on
    // both sides, followed by the link's words.
    EXPECT_TRUE(shown.endsWith(QDir::toNativeSeparators("/конец/") + " · открыть папку"))
        << shown.toStdString();
    // The tooltip has the full path and leaves the link's words out.
    EXPECT_EQ(status->toolTip(), QStringLiteral("Рабочая папка: ") + folder);

    // A wider window shows more of the path.
    const int before = shown.size();
    // The line has to be shortened again for the new width, not just once at the start. The events
    // processed next deliver the resize to the label.
    w.window->resize(w.window->width() + 400, w.window->height());
    QCoreApplication::processEvents();
    const QString wider = QTextDocumentFragment::fromHtml(status->text()).toPlainText();
    EXPECT_GT(wider.size(), before) << wider.toStdString();
    // Growing is not enough: the longer text must still fit into the wider label.
    EXPECT_LE(status->fontMetrics().horizontalAdvance(wider), status->contentsRect().width());
}

// F1 and the "?" button show the About box: the program and its version, its licence, the
// working folder and the versions of the libraries it runs with.
TEST(AboutBox, F1AndTheQuestionButtonNameTheVersionsAndTheFolder) {
    TestWindow w;
    ASSERT_TRUE(w.Start(Then::Activate));
    QTest::keyClick(w.window.get(), Qt::Key_F1);
    auto* button = Control<QPushButton>(*w.window, "AboutButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("О программе (F1)"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("О программе"));
    button->click();
    // One box from the F1 key and one from the button. Their texts are compared below, so both
    // ways must lead to the same box.
    ASSERT_EQ(w.boxes.shown.size(), 2u);
    const QString text = w.boxes.shown[0].text;
    EXPECT_EQ(w.boxes.shown[0].title, QStringLiteral("О программе"));
    EXPECT_EQ(w.boxes.shown[0].icon, MessageBoxes::Icon::Program);
    EXPECT_EQ(w.boxes.shown[1].text, text);
    // Parts and not the whole text, so other wording in the box may change freely. The library
    // versions come from the headers this test is compiled with. Qt, libcurl and libxlsxwriter
    // offer theirs as strings that join a literal, while PCRE2 gives two numbers that have to be
    // formatted.
    const QString expected[] = {
        QStringLiteral("Парсер организаций Orgvizor, версия " ORGVIZOR_VERSION "\n"),
        QStringLiteral("Все права защищены"),
        QStringLiteral("Рабочая папка: ") + QDir::toNativeSeparators(w.folder.path()),
        QStringLiteral("Qt " QT_VERSION_STR),
        QStringLiteral("libcurl " LIBCURL_VERSION),
        QStringLiteral("PCRE2 %1.%2").arg(PCRE2_MAJOR).arg(PCRE2_MINOR),
        QStringLiteral("libxlsxwriter " LXW_VERSION),
    };
    for (const QString& part : expected) {
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
}

// Where the packages ship the libraries' licences (licenses\ beside the zip's programs, beside
// the install's bin\), the About box has a "Лицензии…" button that shows that folder; "OK" stays
// its default. Without such a folder the box is the plain one.
TEST(AboutBox, ItsLicencesButtonShowsTheShippedLicencesFolder) {
    // The first two cases are the two places where the licences may lie: inside the programs'
    // folder, or next to it when that folder is "bin". The third has the folder but no README.txt
    // in it.
    struct Case {
        const char* what;
        const char* programs;  // the programs' folder, in the working folder
        const char* licences;  // where licenses/README.txt is, or nothing
        const char* shown;     // the folder that the button shows, or nothing: no button
    };
    const Case cases[] = {
        {"the zip", "zip", "zip/licenses", "zip/licenses"},
        {"the install", "Orgvizor/bin", "Orgvizor/licenses", "Orgvizor/licenses"},
        {"a folder without its README", "bare", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow w;
        const QString programs = w.folder.path() + QLatin1String(c.programs);
        QDir().mkpath(programs);
        if (*c.licences != '\0') {
            WriteTestFile(w.folder.path() + QLatin1String(c.licences) + "/README.txt", "Qt: LGPL");
        } else {
            // An empty licences folder in the right place: what decides about the button is the
            // README.txt, not the folder.
            QDir().mkpath(programs + "/licenses");
        }
        w.setup.executableFolder = programs + QLatin1Char('/');
        QStringList opened;
        // Stands in for opening the folder on the desktop and notes which one was asked for.
        w.setup.openLicences = [&opened](const QString& folder) { opened.append(folder); };
        // Scripted reply to the coming question: true presses its accepting button, here
        // "Лицензии…".
        w.boxes.answers = {true};
        w.Make();
        Control<QPushButton>(*w.window, "AboutButton")->click();
        if (*c.shown == '\0') {
            // Without licences the box is a plain message, which the fixture records in "shown".
            // With them it is a question with two buttons and lands in "asked", so exactly one of
            // the two lists grows in each case.
            EXPECT_EQ(w.boxes.shown.size(), 1u);
            EXPECT_TRUE(w.boxes.asked.empty());
            EXPECT_TRUE(opened.isEmpty());
            continue;
        }
        ASSERT_EQ(w.boxes.asked.size(), 1u);
        EXPECT_TRUE(w.boxes.shown.empty());
        EXPECT_EQ(w.boxes.asked[0].title, QStringLiteral("О программе"));
        EXPECT_EQ(w.boxes.asked[0].accept, QStringLiteral("Лицензии…"));
        EXPECT_EQ(w.boxes.asked[0].reject, QStringLiteral("OK"));
        EXPECT_TRUE(w.boxes.asked[0].text.contains("Рабочая папка: "));
        // The folder is handed over without a separator at its end, and for the install it is the
        // neighbour of "bin", not a folder inside it.
        EXPECT_EQ(opened, QStringList{w.folder.path() + QLatin1String(c.shown)});
        // "OK" shows nothing.
        w.boxes.answers = {false};
        Control<QPushButton>(*w.window, "AboutButton")->click();
        // Still the one entry from the first click: the second box was answered with false.
        EXPECT_EQ(opened.size(), 1);
    }
}

// Despite their names, these buttons only ever clear here: the first click empties the selection,
// and the second one, on an empty selection, must not select everything.
TEST(ReferenceLists, AllButtonsClearTheirListsSelection) {
    TestWindow w;
    ASSERT_TRUE(w.Start(Then::Show));
    const std::pair<const char*, const char*> pairs[] = {{"SelectAllCitiesButton", "CitiesListBox"},
                                                         {"SelectAllCatsButton", "CatsListBox"},
                                                         {"SelectAllKeysButton", "OkvedListBox"}};
    auto* tabs = Control<QTabWidget>(*w.window, "ModePageControl");
    for (int index = 0; index < 3; ++index) {
        const auto [button, list] = pairs[index];
        // The activity codes are on the second tab and the categories on the first. A mouse click
        // needs its button on the visible tab, so the tab is switched before each round.
        tabs->setCurrentIndex(index == 2 ? 1 : 0);
        auto* box = Control<QListWidget>(*w.window, list);
        // Adds the last entry to the default one, which makes two. The count checked next also
        // shows that the list accepts more than one selected entry.
        box->item(box->count() - 1)->setSelected(true);
        ASSERT_EQ(SelectedTexts(*w.window, list).size(), 2) << list;
        QTest::mouseClick(Control<QPushButton>(*w.window, button), Qt::LeftButton);
        EXPECT_TRUE(SelectedTexts(*w.window, list).isEmpty()) << list;
        QTest::mouseClick(Control<QPushButton>(*w.window, button), Qt::LeftButton);
        EXPECT_TRUE(SelectedTexts(*w.window, list).isEmpty()) << list;
        // Clearing must leave the entries themselves alone: the fixture's list of cities has
        // three, the other two lists have two.
        EXPECT_EQ(box->count(), 2 + (index == 0 ? 1 : 0)) << list;
    }
}

// Reads a file full of oddities and then demands it back unchanged. What the window makes of a
// value, such as 100 out of 500, must not reach the file at start-up.
TEST(Settings, StartUpNeverRewritesTheFile) {
    TestWindow w;
    // The section and one key are in lower case and still count, while the comment and the foreign
    // section are passed over. The eight filter flags are non-zero and the site flag is 0, the
    // reverse of the defaults. The last line ends in a bare "\n", which a rewrite with "\r\n"
    // would alter.
    const QByteArray ini =
        "; "
        "kept\r\n[Other]\r\nX=1\r\n[settings]\r\nscansites=0\r\nFilterDates=1\r\nFilterMoney=1\r\n"
        "FilterStaff=5\r\nDopOKVED=1\r\nLicenses=1\r\nSRO=1\r\nCourts=1\r\nTransport=1\r\n"
        "ScanPages=500\r\nDateFrom=01.02.2020\r\nDateTo=30.12.1899\r\nMoneyFrom=0x10\r\n"
        "MoneyTo=-20\r\nStaffFrom=3\r\nStaffTo=4\r\nInterval=0\n";
    w.folder.Write("settings.ini", ini);
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(w.folder.Read("settings.ini"), ini);
    for (const char* name : kCheckBoxes) {
        // The reverse of the first start's expectation. "FilterStaff=5" is among the values read
        // here, so a number other than 1 also ticks its box.
        EXPECT_EQ(Control<QCheckBox>(*w.window, name)->isChecked(),
                  QByteArray(name) != "RetrieveEmailFromSiteCheckBox")
            << name;
    }
    // 500 is above the control's limit and is held at 100.
    EXPECT_EQ(Control<QSpinBox>(*w.window, "ScanPagesLimitEdit")->value(), 100);
    EXPECT_EQ(Control<QDateEdit>(*w.window, "DateFromPicker")->date(), QDate(2020, 2, 1));
    auto* dateTo = Control<QDateEdit>(*w.window, "DateToPicker");
    // 30.12.1899 stands for "no date": the control keeps it as its value but shows the words "не
    // задана" in its place.
    EXPECT_EQ(dateTo->date(), QDate(1899, 12, 30));
    EXPECT_EQ(dateTo->text(), "не задана");
    // "0x10" is read as hexadecimal, which gives 16; the line below shows that a negative amount
    // is accepted as it is.
    EXPECT_EQ(Control<QSpinBox>(*w.window, "MoneyMinJvSpinEdit")->value(), 16);
    EXPECT_EQ(Control<QSpinBox>(*w.window, "MoneyMaxJvSpinEdit")->value(), -20);
    EXPECT_EQ(Control<QSpinBox>(*w.window, "StaffMaxJvSpinEdit")->value(), 4);
    EXPECT_EQ(Control<QSpinBox>(*w.window, "IntervalSpinEdit")->value(), 0);
}

TEST(Settings, OneChangeWritesEveryKeyInOrder) {
    TestWindow w;
    // The same key name in another section. Its 9 must neither become the window's interval nor be
    // changed by the save.
    const QByteArray foreign = "[Foreign]\r\nInterval=9\r\n";
    w.folder.Write("settings.ini", foreign);
    ASSERT_TRUE(w.Start(Then::Show));
    // A real click, so that the save is set off by the control's own signal and not by the test.
    QTest::mouseClick(Control<QCheckBox>(*w.window, "CourtsCheckBox"), Qt::LeftButton);
    // Every key of the table at its default but the one changed, as the settings writer (whose
    // bytes its own tests pin) writes them after the foreign section.
    StoredSettings expected = DefaultSettings(QDate::currentDate());
    expected.courts = true;
    // A second folder, in which the settings writer makes the expected file from the same starting
    // content. The comparison then covers every byte, the order of the keys included.
    WorkFolder written;
    written.Write("settings.ini", foreign);
    SaveStoredSettings(written.File("settings.ini"), expected);
    EXPECT_EQ(w.folder.Read("settings.ini"), written.Read("settings.ini"));
    // A fixed text besides the comparison above: there both sides come from the same writer, so an
    // error it makes would cancel out.
    EXPECT_TRUE(w.folder.Read("settings.ini").contains("\r\nCourts=1\r\n"));
    EXPECT_TRUE(w.boxes.shown.empty());
}

// The proxy's field offers none and the system's, takes an address typed in and keeps what the
// file says; a run cannot change it.
TEST(Settings, TheProxyFieldOffersItsChoicesAndKeepsWhatIsTyped) {
    TestWindow w;
    w.folder.Write("settings.ini", "[Settings]\r\nProxy=system\r\n");
    ASSERT_TRUE(w.Start(Then::Show));
    auto* proxy = Control<QComboBox>(*w.window, "ProxyComboBox");
    EXPECT_TRUE(proxy->isEditable());
    EXPECT_EQ(proxy->currentText(), "system");
    // The empty entry is the choice of no proxy; it has to be in the list and not just be possible
    // to type.
    EXPECT_NE(proxy->findText(""), -1);
    EXPECT_NE(proxy->findText("system"), -1);
    EXPECT_EQ(proxy->accessibleName(), "Прокси:");
    proxy->lineEdit()->clear();
    // Ends with a blank, as a pasted address may. The value expected in the file has none, so it
    // is trimmed before it is saved.
    QTest::keyClicks(proxy->lineEdit(), "http://office:pw@10.0.0.1:3128 ");
    // Read while the window is still open: an edit of this field is saved at once and does not
    // wait for the close.
    EXPECT_TRUE(
        w.folder.Read("settings.ini").contains("\r\nProxy=http://office:pw@10.0.0.1:3128\r\n"));
    // Picking the empty entry has to overwrite the typed address with an empty value, not leave
    // the old line in the file.
    proxy->setCurrentIndex(proxy->findText(""));
    EXPECT_TRUE(w.folder.Read("settings.ini").contains("\r\nProxy=\r\n"));
}

TEST(Settings, OutOfRangeValuesAreHeldAndWrittenBackAtTheNextSave) {
    TestWindow w;
    w.folder.Write(
        "settings.ini",
        "[Settings]\r\nScanPages=500\r\nInterval=-3\r\nFilterStaff=7\r\nStaffFrom=12\r\n");
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(Control<QSpinBox>(*w.window, "ScanPagesLimitEdit")->value(), 100);
    EXPECT_EQ(Control<QSpinBox>(*w.window, "IntervalSpinEdit")->value(), 0);
    // A change to an unrelated field is what sets off the save, and that save writes all the
    // settings, including the values held to their limits.
    Control<QSpinBox>(*w.window, "MoneyMaxJvSpinEdit")->setValue(1500000);
    const QString ini = QString::fromUtf8(w.folder.Read("settings.ini"));
    // Keys already in the file keep their places and get the held values: 500 becomes 100, -3
    // becomes 0 and the flag 7 becomes 1, while 12 stays. The keys that were not there follow,
    // starting with ScanSites.
    EXPECT_TRUE(
        ini.startsWith("[Settings]\r\nScanPages=100\r\nInterval=0\r\nFilterStaff=1\r\n"
                       "StaffFrom=12\r\nScanSites=1\r\n"))
        << ini.toStdString();
    EXPECT_TRUE(ini.contains("\r\nMoneyTo=1500000\r\n"));
    // The field groups its digits by the locale, so the expected text is made the same way and not
    // written out.
    EXPECT_EQ(Control<QSpinBox>(*w.window, "MoneyMaxJvSpinEdit")->text(),
              QLocale().toString(1500000));
}

TEST(Selections, RestoredIgnoringCaseAndSavedAtClose) {
    TestWindow w;
    QStringEncoder utf16(QStringConverter::Utf16LE);
    // The first line differs from its entry only in case. The second lacks the blanks that the
    // list's entry starts with, so it matches nothing.
    w.folder.Write("selection1.txt",
                   QByteArray("\xFF\xFE") + utf16.encode(u"(78) САНКТ-петербург\r\nЗеленоград\n"));
    // An empty file is a saved choice of nothing, unlike a missing one. selection3.txt is left out
    // on purpose to show the difference.
    w.folder.Write("selection2.txt", "");
    QStringEncoder innsEncoder(QStringConverter::Utf16BE);
    const QByteArray inns =
        QByteArray("\xFE\xFF") + innsEncoder.encode(u" 7700000001 \r\n\r\nИНН\r\n");
    w.folder.Write("inns.txt", inns);
    ASSERT_TRUE(w.Start());
    // Case ignored, blanks significant; an empty file selects nothing; a missing one the default.
    EXPECT_EQ(SelectedTexts(*w.window, "CitiesListBox"), QStringList{"(78) Санкт-Петербург"});
    EXPECT_TRUE(SelectedTexts(*w.window, "CatsListBox").isEmpty());
    EXPECT_EQ(SelectedTexts(*w.window, "OkvedListBox").size(), 1);
    auto* innsMemo = Control<QPlainTextEdit>(*w.window, "InnsMemo");
    EXPECT_EQ(innsMemo->toPlainText(), " 7700000001 \n\nИНН\n");  // the last break kept

    // Row 1 is the indented "      Зеленоград". Together with the cleared activity codes, this
    // gives the close two changed selections to save.
    Control<QListWidget>(*w.window, "CitiesListBox")->item(1)->setSelected(true);
    Control<QListWidget>(*w.window, "OkvedListBox")->clearSelection();
    w.window->close();
    // The line without the entry's blanks matched nothing: it is kept after the selected ones.
    EXPECT_EQ(w.folder.Read("selection1.txt"),
              EncodeAnsi("      Зеленоград\r\n(78) Санкт-Петербург\r\nЗеленоград\r\n"));
    EXPECT_EQ(w.folder.Read("selection2.txt"), "");
    // The file is made although nothing is selected. Without it the next start would find no file
    // and select the default entry again.
    EXPECT_EQ(w.folder.Read("selection3.txt"), "");
    EXPECT_EQ(w.folder.Read("inns.txt"), inns);  // unchanged, encoding and line breaks included

    // The next start restores what the close wrote.
    auto next = w.NewWindow();
    ASSERT_TRUE(next->FormShow());
    EXPECT_EQ(SelectedTexts(*next, "CitiesListBox"),
              (QStringList{"      Зеленоград", "(78) Санкт-Петербург"}));
    // Nothing is selected, not the default: this is what the empty file written by the close is
    // for.
    EXPECT_TRUE(SelectedTexts(*next, "OkvedListBox").isEmpty());
    EXPECT_EQ(Control<QPlainTextEdit>(*next, "InnsMemo")->toPlainText(), " 7700000001 \n\nИНН\n");
    EXPECT_TRUE(w.boxes.shown.empty());
}

// A file the close cannot write (here a folder in its place, which no user can replace) costs
// no other file: the one message names it with its reason and offers to try again.
TEST(Selections, AFileTheCloseCannotWriteLosesNoOtherAndMayBeRetried) {
    for (const bool fixedBeforeRetry : {false, true}) {
        SCOPED_TRACE(fixedBeforeRetry ? "mended, then retried" : "retried in vain, then closed");
        TestWindow w;
        // A folder under the file's name makes the write fail whatever rights the user has. The
        // start must cope with it too, when it looks for the saved selection.
        ASSERT_TRUE(QDir().mkdir(w.folder.File("selection1.txt")));
        ASSERT_TRUE(w.Start());
        Control<QPlainTextEdit>(*w.window, "InnsMemo")->setPlainText("7705987974\n7743362620");
        w.boxes.answers = {true};  // "Повторить" once; then the default, closing without it
        // Called when a question is shown, with that question already counted in "asked". In the
        // second round it removes the folder at the first question, before the retry that the
        // answer starts.
        w.boxes.onShow = [&] {
            if (fixedBeforeRetry && w.boxes.asked.size() == 1) {
                QDir(w.folder.File("selection1.txt")).removeRecursively();
            }
        };
        w.window->close();
        // Mended, the retry succeeds after one question. Otherwise it fails again and a second
        // question comes, which the default answer ends.
        ASSERT_EQ(w.boxes.asked.size(), fixedBeforeRetry ? 1u : 2u);
        EXPECT_TRUE(w.boxes.asked[0].text.contains(
            "Не удалось создать файл " + QDir::toNativeSeparators(w.folder.File("selection1.txt")) +
            ": Это каталог"))
            << w.boxes.asked[0].text.toStdString();
        EXPECT_EQ(w.boxes.asked[0].accept, "Повторить");
        EXPECT_EQ(w.boxes.asked[0].reject, "Закрыть без сохранения");
        // The other files are written in spite of the failure. The text has no break at its end
        // and gets none; the break in the middle becomes "\r\n".
        EXPECT_EQ(w.folder.Read("inns.txt"), "7705987974\r\n7743362620");
        EXPECT_TRUE(w.folder.Exists("selection2.txt"));
        EXPECT_TRUE(w.folder.Exists("selection3.txt"));
        // A file stands there only after the folder was removed. Closing without saving must leave
        // the folder as it was.
        EXPECT_EQ(QFileInfo(w.folder.File("selection1.txt")).isFile(), fixedBeforeRetry);
        // Either way the window ends up closed; a failing file cannot keep it open.
        EXPECT_FALSE(w.window->isVisible());
    }
}

TEST(Selections, MissingTaxpayerFileIsWrittenInTheAnsiCodePage) {
    TestWindow w;
    ASSERT_TRUE(w.Start());
    Control<QPlainTextEdit>(*w.window, "InnsMemo")->setPlainText("Номер\n\n7700000001\n");
    w.window->close();
    // Each "\n" of the field becomes "\r\n" in the new file, the one of the blank line and the one
    // at the end included.
    EXPECT_EQ(w.folder.Read("inns.txt"), EncodeAnsi("Номер\r\n\r\n7700000001\r\n"));
}

// A folder from the Windows tool: lists, selections and taxpayer numbers in windows-1251
// without a mark. The names match, and what the window writes back the Windows tool still reads.
TEST(Selections, FilesFromWindowsAreReadAndWrittenBackInWindows1251) {
    TestWindow w;
    const auto cp1251 = [](const QString& text) { return EncodeCharset(text, "WINDOWS-1251"); };
    // The lists are written in the same encoding as the selections, so that names from both kinds
    // of file have to decode to the same text before they can match.
    w.folder.Write("cities.txt",
                   cp1251("(77) Москва=77\r\n      Зеленоград=77\r\n(78) Санкт-Петербург=78\r\n"));
    w.folder.Write("categories.txt", cp1251("Безопасность, охрана=-80\r\nСтроительство=-41\r\n"));
    w.folder.Write("okved.txt", cp1251("Сельское хозяйство=A\r\n      01 Растениеводство=01\r\n"));
    w.folder.Write("selection1.txt", cp1251("(78) Санкт-Петербург\r\n"));
    w.folder.Write("selection2.txt", cp1251("Строительство\r\n"));
    w.folder.Write("inns.txt", cp1251("ИНН заказчиков\r\n7700000001\r\n"));
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(SelectedTexts(*w.window, "CitiesListBox"), QStringList{"(78) Санкт-Петербург"});
    EXPECT_EQ(SelectedTexts(*w.window, "CatsListBox"), QStringList{"Строительство"});
    EXPECT_EQ(Control<QPlainTextEdit>(*w.window, "InnsMemo")->toPlainText(),
              "ИНН заказчиков\n7700000001\n");

    // Adds the indented entry so that the file really is rewritten and its new bytes can be
    // checked.
    Control<QListWidget>(*w.window, "CitiesListBox")->item(1)->setSelected(true);
    // appendPlainText starts a new paragraph. The text already ends with a break, so there is an
    // empty line between the number and "Ещё", which is the double "\r\n" expected below.
    Control<QPlainTextEdit>(*w.window, "InnsMemo")->appendPlainText("Ещё");
    w.window->close();
    EXPECT_EQ(w.folder.Read("selection1.txt"),
              cp1251("      Зеленоград\r\n(78) Санкт-Петербург\r\n"));
    // The selection of categories was not touched, so its file has to hold the same bytes as
    // before.
    EXPECT_EQ(w.folder.Read("selection2.txt"), cp1251("Строительство\r\n"));
    EXPECT_EQ(w.folder.Read("inns.txt"), cp1251("ИНН заказчиков\r\n7700000001\r\n\r\nЕщё"));
    EXPECT_TRUE(w.boxes.shown.empty());
}

// Saved lines that match no entry (a list changed, a name misspelt) are said in the log and kept
// in their file: a file the user did not change stays as it is, byte for byte, and a changed
// selection writes them after the selected entries. A file in UTF-8 without a mark (as Notepad
// saves it) is written back so, also where the ANSI code page is windows-1251. Each case starts
// the window in a process of its own.
void CheckSelectionLinesMatchingNoEntry(bool changed) {
    // Lower case and bare "\n" on purpose: the close would write the entry's own spelling and
    // "\r\n", so a needless rewrite of the unchanged file would show in the comparison.
    const QByteArray cities = EncodeAnsi("(78) санкт-петербург\n(99) Нет такого города\n");
    // The literal's UTF-8 bytes without a mark, while the other file uses EncodeAnsi: each of the
    // two must keep its own encoding.
    const QByteArray cats = QByteArray("Строительство\r\nНет такой рубрики\r\n");
    TestWindow w;
    w.folder.Write("selection1.txt", cities);
    w.folder.Write("selection2.txt", cats);
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(SelectedTexts(*w.window, "CitiesListBox"), QStringList{"(78) Санкт-Петербург"});
    EXPECT_EQ(SelectedTexts(*w.window, "CatsListBox"), QStringList{"Строительство"});
    const QStringList log = LogLines(*w.window);
    for (const QString& text :
         {QStringLiteral(": в selection1.txt не найдены в списке: (99) Нет такого города"),
          QStringLiteral(": в selection2.txt не найдены в списке: Нет такой рубрики")}) {
        // Exactly one line for each file. The lines that did match are not named in it.
        EXPECT_EQ(log.filter(text).size(), 1) << log.join('\n').toStdString();
    }
    if (changed) {
        // One more entry in each list: row 1 of the cities and row 0 of the categories, both of
        // which stand before the entry selected already.
        Control<QListWidget>(*w.window, "CitiesListBox")->item(1)->setSelected(true);
        Control<QListWidget>(*w.window, "CatsListBox")->item(0)->setSelected(true);
    }
    w.window->close();
    EXPECT_EQ(w.folder.Read("selection1.txt"),
              changed ? EncodeAnsi("      Зеленоград\r\n(78) Санкт-Петербург\r\n"
                                   "(99) Нет такого города\r\n")
                      : cities);
    EXPECT_EQ(w.folder.Read("selection2.txt"),
              changed ? QByteArray("Безопасность, охрана\r\nСтроительство\r\n"
                                   "Нет такой рубрики\r\n")
                      : cats);
    EXPECT_TRUE(w.boxes.shown.empty());
    // No question is expected from the close. Reporting the texts one by one tells more in a
    // failed run than a bare count would.
    for (const auto& asked : w.boxes.asked) {
        ADD_FAILURE() << asked.text.toStdString();
    }

    // The next start reads back what the close left.
    auto next = w.NewWindow();
    ASSERT_TRUE(next->FormShow());
    // Two categories after the change, one without it. The unmatched lines survived in both files,
    // so the next line finds both reports in the new log again.
    EXPECT_EQ(SelectedTexts(*next, "CatsListBox").size(), changed ? 2 : 1);
    EXPECT_EQ(LogLines(*next).filter("не найдены в списке").size(), 2);
    next->close();
}

TEST(Selections, LinesMatchingNoEntryAreLoggedAndAnUnchangedFileStaysAsItWas) {
    CheckSelectionLinesMatchingNoEntry(false);
}

TEST(Selections, LinesMatchingNoEntryFollowAChangedSelectionInTheFilesEncoding) {
    CheckSelectionLinesMatchingNoEntry(true);
}

// A day-long run's log does not pile up in the window: the view keeps its last lines, with one
// line at the top saying that earlier ones are in the log file.
TEST(RunControls, TheLogViewKeepsItsLastLinesAndSaysSo) {
    TestWindow w;
    ASSERT_TRUE(w.Start());
    // The interface through which a run reports its log lines; the test plays the run.
    RunObserver& run = w.window->ObserverOfRuns();
    run.LogCleared();
    // Goes 1234 lines past the bound, a number that does not fit the steps of 5000 below. The last
    // 1234 lines therefore come in after the final pause of the loop.
    const int total = kLogViewLines + 1234;
    for (int i = 1; i <= total; ++i) {
        run.LogLineAppended(QStringLiteral("строка %1").arg(i));
        // Gives the event loop a turn from time to time, as in a real run, and once exactly at the
        // bound. Between the turns many lines come in without the window being able to process
        // events.
        if (i % 5000 == 0 || i == kLogViewLines) {
            QTest::qWait(0);
        }
    }
    // The window's own line right after lines that had no turn of the event loop. The checks below
    // demand that it still comes behind all of them.
    w.window->AppendLogLine("последняя");
    const QStringList lines = LogLines(*w.window);
    ASSERT_EQ(lines.size(), kLogViewLines + 1);
    EXPECT_TRUE(
        lines[0].startsWith("… ранние строки здесь не показаны: окно хранит последние "
                            "20 000 строк лога"))
        << lines[0].toStdString();
    // The own line takes one of the kept places. With a bound of 20 000, 21 234 lines came from
    // the run and 19 999 of them stay, so the first is number 21 234 - 20 000 + 2 = 1236.
    EXPECT_EQ(lines[1], QStringLiteral("строка %1").arg(total - kLogViewLines + 2));
    EXPECT_EQ(lines[kLogViewLines - 1], QStringLiteral("строка %1").arg(total));
    EXPECT_EQ(lines.last(), "последняя");
    EXPECT_EQ(lines.filter("ранние строки").size(), 1);
    // A new run's log starts whole again.
    run.LogCleared();
    run.LogLineAppended("новый запуск");
    QTest::qWait(0);
    w.window->AppendLogLine("ещё");
    EXPECT_EQ(LogLines(*w.window), (QStringList{"новый запуск", "ещё"}));
}

// The same bound for lines appended one by one (the window's own), past it and exactly at it: the
// notice once at the top, then the last kLogViewLines lines.
TEST(RunControls, TheLogViewsBoundHoldsForLinesOneByOne) {
    TestWindow w;
    ASSERT_TRUE(w.Start());
    w.window->ObserverOfRuns().LogCleared();
    QTest::qWait(0);
    for (int i = 1; i <= kLogViewLines; ++i) {
        w.window->AppendLogLine(QStringLiteral("строка %1").arg(i));
    }
    // Exactly at the bound nothing is dropped yet, so there is no notice and the first line is
    // still number 1.
    EXPECT_EQ(LogLines(*w.window).size(), kLogViewLines);
    EXPECT_EQ(LogLines(*w.window).front(), "строка 1");
    for (int i = kLogViewLines + 1; i <= kLogViewLines + 3; ++i) {
        w.window->AppendLogLine(QStringLiteral("строка %1").arg(i));
        const QStringList lines = LogLines(*w.window);
        // The notice does not count towards the bound, hence one line more than it.
        ASSERT_EQ(lines.size(), kLogViewLines + 1);
        EXPECT_TRUE(lines[0].startsWith("… ранние строки здесь не показаны"))
            << lines[0].toStdString();
        // For the first line past the bound this is number 2: one line in, one line out. The next
        // two move it to 3 and 4.
        EXPECT_EQ(lines[1], QStringLiteral("строка %1").arg(i - kLogViewLines + 1));
        EXPECT_EQ(lines.last(), QStringLiteral("строка %1").arg(i));
        // Later lines that push out older ones must not add a second notice.
        EXPECT_EQ(lines.filter("ранние строки").size(), 1);
    }
}

TEST(RunControls, PauseAndStopWhileIdleWriteTheirLines) {
    TestWindow w;
    ASSERT_TRUE(w.Start(Then::Show));
    // The pause button toggles, so three clicks log on, off and on again. Stop writes its line at
    // each click, also when nothing is running and it was pressed before.
    for (const char* button :
         {"PauseButton", "PauseButton", "PauseButton", "StopButton", "StopButton"}) {
        QTest::mouseClick(Control<QPushButton>(*w.window, button), Qt::LeftButton);
    }
    QStringList messages;
    // Skips the 5 lines of the greeting. Message() also reveals a line without a time stamp,
    // because its "<no time>" would break the comparison.
    for (const QString& line : LogLines(*w.window).mid(5)) {
        messages.append(Message(line));
    }
    EXPECT_EQ(messages, (QStringList{": включаем паузу", ": отключаем паузу", ": включаем паузу",
                                     ": Останавливаем работу", ": Останавливаем работу"}));
}

// The control that has the keyboard focus, by its object name (a spin box's line edit or a tab
// control's bar by their control's).
QString FocusedControl() {
    // Climbs from the focused widget to its parents, because Qt gives the focus to inner parts
    // with names of its own that start with "qt_" or with none. The first ancestor with another
    // name is the control meant.
    for (const QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) {
            return w->objectName();
        }
    }
    return "<none>";
}

// Tab goes down each column of the layout, left to right, through the log and round again.
// (The log takes no tab characters: Tab leaves it.)
TEST(Keyboard, TabFollowsTheLayoutAndLeavesTheLog) {
    TestWindow w;
    ASSERT_TRUE(w.Start(Then::Activate));
    Control<QWidget>(*w.window, "AccountButton")->setFocus();
    const QStringList expected{"AccountButton",
                               "CitiesListBox",
                               "SelectAllCitiesButton",
                               "ModePageControl",
                               "CatsFilterEdit",
                               "CatsListBox",
                               "SelectAllCatsButton",
                               "SkipExportedCheckBox",
                               "ProxyComboBox",
                               "StartButton",
                               "PauseButton",
                               "StopButton",
                               "IntervalSpinEdit",
                               "RetrieveEmailFromSiteCheckBox",
                               "ScanPagesLimitEdit",
                               "FilterDatesCheckBox",
                               "DateFromPicker",
                               "DateToPicker",
                               "FilterMoneyCheckBox",
                               "MoneyMinJvSpinEdit",
                               "MoneyMaxJvSpinEdit",
                               "DopOkvedCheckBox",
                               "LicCheckBox",
                               "TransportCheckBox",
                               "SroCheckBox",
                               "CourtsCheckBox",
                               "SiteWorkersSpinEdit",
                               "AboutButton",
                               "LogsMemo",
                               "FolderButton",
                               "AccountButton"};
    // A date box's Tab goes through its day, month and year first, as in any Qt program.
    QStringList visited{FocusedControl()};
    // Ends when the focus is back at the first control; the size test lets the loop begin, when
    // first and last are the same entry. The limit of 60 leaves room for the extra stops inside
    // the two date boxes and ends the loop if some control keeps the Tab for itself.
    for (int presses = 0; presses < 60 && (visited.size() == 1 || visited.back() != visited[0]);
         ++presses) {
        // Sent to the widget that has the focus at that moment, so each press continues from where
        // the last one led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Steps within one control, such as from day to month in a date box, are recorded once.
        if (FocusedControl() != visited.back()) {
            visited.append(FocusedControl());
        }
    }
    EXPECT_EQ(visited, expected);
}

TEST(Keyboard, TheLogIsReadOnly) {
    TestWindow w;
    ASSERT_TRUE(w.Start());
    auto* log = Control<QPlainTextEdit>(*w.window, "LogsMemo");
    const QString before = log->toPlainText();
    // Typing, deleting and breaking a line are tried apart, since they are different ways to alter
    // the text.
    QTest::keyClicks(log, "abc");
    QTest::keyClick(log, Qt::Key_Backspace);
    QTest::keyClick(log, Qt::Key_Return);
    EXPECT_EQ(log->toPlainText(), before);
}

TEST(RunControls, ControlASelectsAllOfTheTextViews) {
    TestWindow w;
    ASSERT_TRUE(w.Start(Then::Show));
    // The taxpayer field is on the third tab, which has to be in front for the field to get its
    // keys.
    Control<QTabWidget>(*w.window, "ModePageControl")->setCurrentIndex(2);
    struct Case {
        const char* view;
        Qt::KeyboardModifiers modifiers;
    };
    // Select-all has to work with Shift held as well, and in the log also with Alt.
    const Case cases[] = {{"LogsMemo", Qt::ControlModifier},
                          {"LogsMemo", Qt::ControlModifier | Qt::ShiftModifier},
                          {"LogsMemo", Qt::ControlModifier | Qt::AltModifier},
                          {"InnsMemo", Qt::ControlModifier},
                          {"InnsMemo", Qt::ControlModifier | Qt::ShiftModifier}};
    for (const Case& c : cases) {
        auto* view = Control<QPlainTextEdit>(*w.window, c.view);
        const QString before = view->toPlainText();
        // textCursor() returns a copy, so a move takes effect only when the cursor is set back.
        // Moving it to the start drops the selection left by the case before.
        QTextCursor cursor = view->textCursor();
        cursor.movePosition(QTextCursor::Start);
        view->setTextCursor(cursor);
        ASSERT_FALSE(view->textCursor().hasSelection());
        QTest::keyClick(view, Qt::Key_A, c.modifiers);
        QString selected = view->textCursor().selectedText();
        // selectedText() separates lines with U+2029, while toPlainText() uses "\n"; without this
        // the two could not be compared.
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        EXPECT_EQ(selected, before) << c.view << " " << int(c.modifiers);
        // The key must select and not also type its letter.
        EXPECT_EQ(view->toPlainText(), before) << c.view;
    }
    // A plain A types as usual.
    auto* inns = Control<QPlainTextEdit>(*w.window, "InnsMemo");
    // The text is still selected from the last case, and a typed letter would replace it all.
    // Moving to the end first makes the letter land behind the last number.
    QTextCursor end = inns->textCursor();
    end.movePosition(QTextCursor::End);
    inns->setTextCursor(end);
    QTest::keyClick(inns, Qt::Key_A);
    EXPECT_EQ(inns->toPlainText(), "7721247656\n7453320202a");
}

}  // namespace
}  // namespace orgvizor::testing

namespace orgvizor::testing {
namespace {

// Every list, box, button and view is named for a screen reader, by its label where one stands
// beside it; the three "все" buttons each say which list they clear.
TEST(ScreenReaders, EveryControlHasAnAccessibleName) {
    TestWindow w;
    ASSERT_TRUE(w.Start());
    // Counts the controls really checked, so that the test cannot pass by finding none.
    int named = 0;
    // The range is evaluated with the outer "w", the test window, before the loop's own "w" comes
    // into scope. Inside the body "w" is the widget.
    for (QWidget* w : w.window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QAbstractButton*>(w) || qobject_cast<QProgressBar*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QTabWidget*>(w);
        // Nameless widgets and those named "qt_..." are inner parts of Qt's own controls; their
        // control is checked in their place.
        if (!control || w->objectName().isEmpty() || w->objectName().startsWith("qt_")) {
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
            << w->objectName().toStdString();
        ++named;
    }
    EXPECT_GT(named, 30);
    // A set, so two buttons with the same accessible name would leave fewer than three entries.
    QSet<QString> allButtonNames;
    for (const char* button :
         {"SelectAllCitiesButton", "SelectAllCatsButton", "SelectAllKeysButton"}) {
        const auto* all = Control<QPushButton>(*w.window, button);
        // The query takes a pointer to a non-const object, hence the cast; nothing is changed
        // through it.
        allButtonNames.insert(QAccessible::queryAccessibleInterface(const_cast<QPushButton*>(all))
                                  ->text(QAccessible::Name));
        EXPECT_TRUE(all->toolTip().contains("снимает выбор")) << button;
    }
    EXPECT_EQ(allButtonNames.size(), 3);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Control<QWidget>(*w.window, "LogsMemo"))
                  ->text(QAccessible::Name),
              "Логи");
}

TEST(ScreenReaders, AListEntryCutShortShowsItsWholeTextAsATooltip) {
    TestWindow w;
    const QByteArray longName =
        "Деятельность по предоставлению прочих вспомогательных услуг для бизнеса, не включенная в "
        "другие группировки, и ещё очень длинное продолжение названия, которое не помещается";
    // The second entry is added after the call so that the mark stands only at the start of the
    // file. The name is already UTF-8.
    w.folder.Write("okved.txt", Utf8Bom("Короткое=A\r\n") + longName + "=82.99\r\n");
    ASSERT_TRUE(w.Start());
    // The list gets its real size only on a visible tab, and whether an entry is cut short depends
    // on that size.
    Control<QTabWidget>(*w.window, "ModePageControl")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto* list = Control<QListWidget>(*w.window, "OkvedListBox");
    struct Case {
        int row;
        QString tip;  // empty: none
    };
    // The short entry comes first, while no tip has been shown yet; after the long one an old tip
    // might still be on screen.
    const Case cases[] = {{0, QString()}, {1, QString::fromUtf8(longName)}};
    for (const Case& c : cases) {
        // The item's rectangle is in the viewport's coordinates, so the event goes to the viewport
        // and not to the list.
        const QPoint at = list->visualItemRect(list->item(c.row)).center();
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip) << c.row;
    }
}

// The filter above the activity codes finds an entry by its code or by words of its name, in
// any case and with "ё" as "е"; the selection stays whatever the filter shows.
TEST(ListFilter, FindsCodesAndWordsInTheShippedClassifierAndKeepsTheSelection) {
    TestWindow w;
    w.folder.Write("okved.txt",
                   ReadTestFile(QStringLiteral(ORGVIZOR_SOURCE_DIR "/data/okved.txt")));
    ASSERT_TRUE(w.Start());
    Control<QTabWidget>(*w.window, "ModePageControl")->setCurrentIndex(1);
    auto* list = Control<QListWidget>(*w.window, "OkvedListBox");
    auto* filter = Control<QLineEdit>(*w.window, "OkvedFilterEdit");
    auto* count = Control<QLabel>(*w.window, "OkvedSelectedLabel");
    // The number of entries in the shipped file. It and the row number used below depend on that
    // file and have to follow when the file changes.
    ASSERT_EQ(list->count(), 2950);
    // Texts of the rows that the filter leaves visible, without the indentation, so that they can
    // be compared with plain names.
    auto shown = [&] {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) {
            if (!list->isRowHidden(row)) {
                texts.append(list->item(row)->text().trimmed());
            }
        }
        return texts;
    };
    // Drops the default selection so that the counts below start from zero.
    Control<QPushButton>(*w.window, "SelectAllKeysButton")->click();
    EXPECT_EQ(count->text(), "выбрано 0");

    QTest::keyClicks(filter, "62.01");
    EXPECT_EQ(shown(), QStringList{"62.01 Разработка компьютерного программного обеспечения"});
    // This row also has to match "программ", the filter used at the end: were it hidden there, it
    // would stay selected and make the final count one higher than the entries shown.
    list->item(2314)->setSelected(true);
    EXPECT_EQ(count->text(), "выбрано 1");

    struct Case {
        const char* query;
        const char* mustHold;  // what every entry shown holds, case-folded
    };
    // The same word in lower and upper case, then two beginnings of words with "Ё" typed where the
    // entry has "е", then stray blanks around and between the words.
    const Case cases[] = {{"программ", "программ"},
                          {"ПРОГРАММ", "программ"},
                          {"программ обеспечЁн", "обеспечен"},
                          {"  разработка   программ ", "разработ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        filter->setText(QString::fromUtf8(c.query));
        const QStringList texts = shown();
        EXPECT_FALSE(texts.isEmpty());
        // A bound on the result shows that the filter narrows the list; without it, showing all
        // entries could pass the check for the expected one.
        EXPECT_LT(texts.size(), 100);
        EXPECT_TRUE(texts.contains("62.01 Разработка компьютерного программного обеспечения"));
        for (const QString& text : texts) {
            EXPECT_TRUE(text.toCaseFolded().contains(QString::fromUtf8(c.mustHold)))
                << text.toStdString();
        }
        // Changing the filter never touches the selected row, whichever entries are shown.
        EXPECT_EQ(SelectedTexts(*w.window, "OkvedListBox").size(), 1);
    }
    // Select-all takes only the entries shown; the one selected before stays.
    filter->setText("программ");
    // Taken before select-all, as the number that the selection has to reach.
    const qsizetype programming = shown().size();
    list->setFocus();
    list->selectAll();
    EXPECT_EQ(SelectedTexts(*w.window, "OkvedListBox").size(), programming);
    EXPECT_EQ(count->text(), QStringLiteral("выбрано %1").arg(programming));
    filter->clear();
    EXPECT_EQ(shown().size(), 2950);
    // Bringing the hidden entries back must not add them to the selection made under the filter.
    EXPECT_EQ(SelectedTexts(*w.window, "OkvedListBox").size(), programming);
}

// The status line on the progress bar and the account dialog write in the window's font, not in
// the desktop's.
TEST(WindowFonts, TheStatusLineAndTheDialogsUseTheWindowsFont) {
    // Comes before the font calls, which need an application object to exist.
    App();
    QString other;
    for (const QString& family : QFontDatabase::families()) {
        if (family != QApplication::font().family()) {
            other = family;
            break;
        }
    }
    // The test needs a second font family on the machine; with the application's own font used
    // instead, it could not tell the two apart.
    ASSERT_FALSE(other.isEmpty());
    TestWindow w;
    ASSERT_TRUE(w.Start(Then::Nothing, {}, other));
    QCoreApplication::processEvents();
    // Makes sure that the window took the font at all, before its parts are compared with it.
    ASSERT_EQ(w.window->font().family(), other);
    EXPECT_EQ(Control<QLabel>(*w.window, "StatusLabel")->font().family(), other);
    // In Qt a dialog is a window of its own and does not take over its parent's font by default,
    // so the window's font has to be passed on to it on purpose.
    AccountDialog dialog(w.window.get(), QString());
    EXPECT_EQ(dialog.font().family(), other);
}

}  // namespace
}  // namespace orgvizor::testing
