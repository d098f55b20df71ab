// Runs started from the window's start button against the stand-in directory service.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/text_file.h"
#include "support/standin_fixture.h"
#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

// Records each change of a control's enabled state.
class EnabledChanges : public QObject {
  public:
    explicit EnabledChanges(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    std::vector<bool> states;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::EnabledChange) {
            states.push_back(widget_->isEnabled());
        }
        return false;
    }

  private:
    QWidget* widget_;
};

ServiceHosts HostsOf(const StandIn& service) {
    ServiceHosts hosts;
    hosts.app = service.Host();
    hosts.auth = service.Host();
    hosts.site = QStringLiteral("sbis.ru");
    hosts.caFile = QStringLiteral(ORGVIZOR_TEST_CERTS "/ca.pem");
    return hosts;
}

QJsonObject ServiceData() {
    return ReadJsonFile(SourcePath("tests/app/data/service.json"));
}

QJsonObject WithSlowCard(const char* bodyContains, int delayMs) {
    QJsonObject data = ServiceData();
    QJsonObject slow{{"method", "ContractorCard.Read"},
                     {"kind", "slow"},
                     {"body_contains", bodyContains},
                     {"delay_ms", delayMs}};
    data["faults"] = QJsonArray{slow};
    return data;
}

bool LogContains(const MainWindow& window, const QString& part) {
    for (const QString& line : LogLines(window)) {
        if (line.contains(part)) {
            return true;
        }
    }
    return false;
}

// The log view's lines without their date and time.
QStringList LogMessages(const MainWindow& window) {
    QStringList messages;
    for (const QString& line : LogLines(window)) {
        messages.append(MessageOf(line));
    }
    return messages;
}

QStringList TableLines(const WorkFolder& folder) {
    return QString::fromUtf8(ReadTestFile(folder.TablePath())).split("\r\n", Qt::SkipEmptyParts);
}

class WindowRun : public ::testing::Test {
  protected:
    // A run over three taxpayer numbers, once the first company is written and the second
    // company's card (slow in `service`) is being asked; none when it does not get there.
    std::unique_ptr<MainWindow> StartTaxpayerRunHeldAtTheSecondCard(const StandIn& service) {
        w_.folder.Write("inns.txt", "7700000001\r\n7700000002\r\n7800000105");
        auto window = Start(service);
        Control<QTabWidget>(*window, "ModePageControl")->setCurrentIndex(2);
        Click(*window, "StartButton");
        if (!QTest::qWaitFor([&] { return LogContains(*window, "[ЧОП Альфа]"); }, 60000)) {
            ADD_FAILURE() << "the run did not reach the second company";
            return nullptr;
        }
        return window;
    }

    std::unique_ptr<MainWindow> Start(const StandIn& service) {
        w_.setup.hosts = HostsOf(service);
        auto window = w_.NewWindow();
        EXPECT_TRUE(window->FormShow());
        window->show();
        return window;
    }

    void Click(const MainWindow& window, const char* button) {
        QTest::mouseClick(Control<QPushButton>(window, button), Qt::LeftButton);
    }

    // Waits (with a generous safety limit) for the run to end.
    static bool WaitForEnd(const MainWindow& window) {
        return QTest::qWaitFor([&] { return !window.RunUnderway(); }, 120000);
    }

    TestWindow w_{TestWindow::CopyOf{SourcePath("tests/app/data/folder")}};
};

TEST_F(WindowRun, StartButtonRunsTheHarvestAndGivesTheControlsBack) {
    StandIn service(ServiceData());
    auto window = Start(service);
    auto* start = Control<QPushButton>(*window, "StartButton");
    EnabledChanges startChanges(start);
    EnabledChanges citiesChanges(Control<QListWidget>(*window, "CitiesListBox"));
    EnabledChanges tabChanges(Control<QTabWidget>(*window, "ModePageControl"));
    EnabledChanges intervalChanges(Control<QSpinBox>(*window, "IntervalSpinEdit"));
    auto* progress = Control<QProgressBar>(*window, "ProgressBar");
    int highest = 0;
    QObject::connect(progress, &QProgressBar::valueChanged,
                     [&](int value) { highest = std::max(highest, value); });

    OpenedWorkbooks().clear();
    Click(*window, "StartButton");
    EXPECT_TRUE(window->RunUnderway());
    ASSERT_TRUE(WaitForEnd(*window));
    QTest::qWait(0);
    // The workbook made beside the table is shown.
    const QStringList workbooks = w_.folder.Matching("data*.xlsx");
    ASSERT_EQ(workbooks.size(), 1);
    EXPECT_EQ(OpenedWorkbooks(), QStringList{w_.folder.File(workbooks.front())});

    EXPECT_EQ(startChanges.states, (std::vector<bool>{false, true}));
    EXPECT_EQ(citiesChanges.states, (std::vector<bool>{false, true}));
    EXPECT_EQ(tabChanges.states, (std::vector<bool>{false, true}));
    EXPECT_TRUE(intervalChanges.states.empty());
    EXPECT_GT(highest, 0);
    EXPECT_EQ(progress->value(), 0);
    EXPECT_TRUE(w_.boxes.shown.empty());

    // The same table as the headless program makes from these files.
    EXPECT_EQ(ReadTestFile(w_.folder.TablePath()),
              ReadTestFile(SourcePath("tests/app/expected/categories.tab")));
    const QStringList log = LogLines(*window);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(LogContains(*window, "Зажмите Shift"));  // the run emptied the view
    EXPECT_TRUE(LogContains(
        *window, ": Получаем организации региона [Москва], категории [Охрана], страница 1"));
    EXPECT_TRUE(
        MessageOf(log.last()).startsWith(": Работа завершена, лог записан в " + w_.folder.path()));
    const QStringList logs = w_.folder.Matching("log-*.txt");
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(QString::fromUtf8(ReadTestFile(w_.folder.File(logs.front()))),
              log.join("\r\n") + "\r\n");
    EXPECT_EQ(service.Mismatches(), QStringList());
}

// The status line follows the run across its pages and companies, and gives its totals at the
// end: the rows of the table and where it is.
TEST_F(WindowRun, TheStatusLineCountsWhatTheTableHolds) {
    StandIn service(ServiceData());
    auto window = Start(service);
    auto* status = Control<QLabel>(*window, "StatusLabel");
    ASSERT_NE(status, nullptr);
    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != status->text()) {
            seen.append(status->text());
        }
    });
    watch.start(1);
    Click(*window, "StartButton");
    ASSERT_TRUE(WaitForEnd(*window));
    QTest::qWait(0);
    watch.stop();
    const int rows = static_cast<int>(TableLines(w_.folder).size()) - 1;
    ASSERT_GT(rows, 0);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Готово: записано %1 · ").arg(rows)))
        << status->text().toStdString();
    EXPECT_TRUE(status->toolTip().endsWith(" · таблица " + w_.folder.TablePath()))
        << status->toolTip().toStdString();
    EXPECT_TRUE(status->text().endsWith(">открыть папку</a>")) << status->text().toStdString();
    // During the run (two regions, two categories): where it is and what it has written so far,
    // never less than before.
    static const QRegularExpression during(
        R"(^регион [12] из 2 · категория [12] из 2 · страница \d+ · записано (\d+) · )"
        R"(пропущено \d+ · неудачных попыток \d+ · \d\d:\d\d:\d\d)");
    int duringRun = 0;
    int lastWritten = 0;
    for (const QString& text : seen) {
        const QRegularExpressionMatch m = during.match(text);
        if (m.hasMatch()) {
            ++duringRun;
            EXPECT_GE(m.captured(1).toInt(), lastWritten) << text.toStdString();
            lastWritten = m.captured(1).toInt();
        }
    }
    EXPECT_GT(duringRun, 0) << seen.join('\n').toStdString();
}

// "СТАРТ" without account.txt asks for the account, writes the file as the run reads it and for
// its owner only, and the run signs in with it. Cancelled, the run ends as it does without one.
TEST_F(WindowRun, StartWithoutAnAccountAsksForItFirst) {
    StandIn service(ServiceData());
    const QByteArray fixtureAccount = ReadTestFile(w_.folder.File("account.txt"));
    const QStringList lines = QString::fromUtf8(fixtureAccount).split("\r\n");
    const Account account{lines[0].section('=', 1), lines[1].section('=', 1)};
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "entered");
        QFile::remove(w_.folder.File("account.txt"));
        for (const QString& name : w_.folder.Matching("data*")) {
            QFile::remove(w_.folder.File(name));
        }
        WindowSetup& setup = w_.setup;
        setup.hosts = HostsOf(service);
        QStringList asked;
        setup.askAccount = [&](const QString& login) -> std::optional<Account> {
            asked.append(login);
            if (cancel) {
                return std::nullopt;
            }
            return account;
        };
        auto window = w_.NewWindow();
        ASSERT_TRUE(window->FormShow());
        Click(*window, "StartButton");
        ASSERT_TRUE(WaitForEnd(*window));
        QTest::qWait(0);
        EXPECT_EQ(asked, QStringList{""});
        if (cancel) {
            EXPECT_FALSE(QFile::exists(w_.folder.File("account.txt")));
            ASSERT_FALSE(w_.boxes.shown.empty());
            EXPECT_TRUE(
                w_.boxes.shown.back().text.contains("Файл account.txt с данными для авторизации"));
            EXPECT_TRUE(w_.folder.Matching("data*.tab").isEmpty());
            // The run told it with its error box; the account is then written from the button.
            w_.boxes.shown.clear();
            continue;
        }
        EXPECT_EQ(ReadTestFile(w_.folder.File("account.txt")),
                  "login=" + account.login.toUtf8() + "\r\npassword=" + account.password.toUtf8() +
                      "\r\n");
        EXPECT_EQ(QFile::permissions(w_.folder.File("account.txt")),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser);
        EXPECT_EQ(w_.folder.Matching("data*.tab").size(), 1);
        EXPECT_FALSE(LogLines(*window).join('\n').contains(account.password));
        // The button asks again, offering the login written.
        asked.clear();
        EXPECT_TRUE(window->AccountButtonClick());
        EXPECT_EQ(asked, QStringList{account.login});
    }
    WriteTestFile(w_.folder.File("account.txt"), fixtureAccount);
}

// On a desktop with no program for workbooks the log asks the user to open it, and the log file
// has that line too.
TEST_F(WindowRun, AWorkbookTheDesktopCannotOpenIsLeftToTheUser) {
    StandIn service(ServiceData());
    WindowSetup& setup = w_.setup;
    setup.hosts = HostsOf(service);
    QStringList shown;
    setup.openWorkbook = [&](const QString& path) {
        shown.append(path);
        return false;
    };
    auto window = w_.NewWindow();
    ASSERT_TRUE(window->FormShow());
    window->show();
    Click(*window, "StartButton");
    ASSERT_TRUE(WaitForEnd(*window));
    const QStringList workbooks = w_.folder.Matching("data*.xlsx");
    ASSERT_EQ(workbooks.size(), 1);
    const QString workbook = w_.folder.File(workbooks.front());
    EXPECT_EQ(shown, QStringList{workbook});
    const QStringList messages = LogMessages(*window);
    const qsizetype opening = messages.indexOf(": Открываем файл с результатами " + workbook);
    ASSERT_GE(opening, 0) << messages.join('\n').toStdString();
    ASSERT_LT(opening + 1, messages.size());
    EXPECT_EQ(messages[opening + 1],
              ": Не удалось открыть файл " + workbook + ", откройте его вручную");
    EXPECT_TRUE(messages.last().startsWith(": Работа завершена, лог записан в "));
    EXPECT_TRUE(w_.boxes.shown.empty());
    const QStringList logs = w_.folder.Matching("log-*.txt");
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(ReadTextLines(w_.folder.File(logs.front())), LogLines(*window));
}

TEST_F(WindowRun, PauseHoldsTheRunAndResumeFinishesIt) {
    StandIn service(WithSlowCard("-102,", 1500));
    auto window = Start(service);
    Control<QSpinBox>(*window, "IntervalSpinEdit")->setValue(0);
    Click(*window, "StartButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return LogContains(*window, "[ЧОП Альфа]"); }, 60000));
    Click(*window, "PauseButton");
    // The request under way ends; then nothing more is asked while paused.
    QTest::qWait(2500);
    const int asked = service.Requests().size();
    QTest::qWait(1000);
    EXPECT_EQ(service.Requests().size(), asked);
    EXPECT_TRUE(window->RunUnderway());
    Click(*window, "PauseButton");
    ASSERT_TRUE(WaitForEnd(*window));
    const QStringList messages = LogMessages(*window);
    EXPECT_EQ(messages.filter("паузу"), (QStringList{": включаем паузу", ": отключаем паузу"}));
    // The log file holds the whole log view, the button lines in their places included.
    const QStringList logFiles = w_.folder.Matching("log-*.txt");
    ASSERT_EQ(logFiles.size(), 1);
    EXPECT_EQ(ReadTextLines(w_.folder.File(logFiles.front())), LogLines(*window));
    EXPECT_EQ(ReadTestFile(w_.folder.TablePath()),
              ReadTestFile(SourcePath("tests/app/expected/categories.tab")));
}

TEST_F(WindowRun, StopDuringAPauseEndsTheRunKeepingWhatWasWritten) {
    StandIn service(WithSlowCard("-102,", 3000));
    auto window = StartTaxpayerRunHeldAtTheSecondCard(service);
    ASSERT_TRUE(window);
    Click(*window, "PauseButton");
    Click(*window, "StopButton");
    ASSERT_TRUE(WaitForEnd(*window));
    const QStringList messages = LogMessages(*window);
    EXPECT_EQ(messages.filter("паузу"), QStringList{": включаем паузу"});
    EXPECT_EQ(messages.filter("Останавливаем").size(), 1);
    EXPECT_TRUE(messages.last().startsWith(": Работа завершена"));
    // The stop ended the slow transfer; the service logs it once it has answered.
    const QList<LoggedRequest> requests = service.RequestsAfterSlowAnswer("slow");
    EXPECT_EQ(requests.last().fault, "slow");  // nothing was asked after the stop
    EXPECT_FALSE(StandIn::AnyReceivedAfterLast(requests));
    EXPECT_EQ(TableLines(w_.folder).size(), 2);  // header and the company before
    EXPECT_TRUE(Control<QPushButton>(*window, "StartButton")->isEnabled());
    EXPECT_TRUE(Control<QListWidget>(*window, "CitiesListBox")->isEnabled());
}

// A run keeps its folder: "Папка…" is disabled while it goes, and no other folder is taken.
TEST_F(WindowRun, TheFolderStaysWhileARunGoes) {
    StandIn service(WithSlowCard("-102,", 3000));
    auto window = StartTaxpayerRunHeldAtTheSecondCard(service);
    ASSERT_TRUE(window);
    auto* folderButton = Control<QPushButton>(*window, "FolderButton");
    EXPECT_FALSE(folderButton->isEnabled());
    WorkFolder other;
    EXPECT_FALSE(window->WorkIn(other.path()));
    EXPECT_EQ(window->Folder(), w_.folder.path());
    EXPECT_FALSE(other.Exists("orgvizor.lock"));
    Click(*window, "StopButton");
    ASSERT_TRUE(WaitForEnd(*window));
    QTest::qWait(0);
    EXPECT_TRUE(folderButton->isEnabled());
    EXPECT_TRUE(window->WorkIn(other.path()));
    window.reset();
}

TEST_F(WindowRun, ClosingMidRunSavesTheFilesStopsAndClosesAfterTheEnd) {
    StandIn service(WithSlowCard("-102,", 3000));
    auto window = StartTaxpayerRunHeldAtTheSecondCard(service);
    ASSERT_TRUE(window);
    QFile::remove(w_.folder.File("selection1.txt"));
    // Asked, the user may keep the run going; stopping and closing is the default answer.
    w_.boxes.answers = {true};
    window->close();
    ASSERT_EQ(w_.boxes.asked.size(), 1u);
    EXPECT_EQ(w_.boxes.asked[0].accept, "Продолжить сбор");
    EXPECT_EQ(w_.boxes.asked[0].reject, "Остановить и закрыть");
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(LogContains(*window, ": Останавливаем работу"));
    EXPECT_TRUE(w_.folder.Matching("selection1.txt").empty());
    window->close();
    EXPECT_EQ(w_.boxes.asked.size(), 2u);
    EXPECT_TRUE(w_.folder.Matching("selection1.txt").size() == 1);  // saved at once
    EXPECT_TRUE(window->isVisible());                               // until the run has ended
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 60000));
    EXPECT_FALSE(window->RunUnderway());
    const QStringList table = TableLines(w_.folder);
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[0].count('\t'), table[1].count('\t'));
    EXPECT_EQ(w_.folder.Matching("log-*.txt").size(), 1);
    // The stop ended the slow transfer; the service logs it once it has answered.
    const QList<LoggedRequest> requests = service.RequestsAfterSlowAnswer("slow");
    EXPECT_EQ(requests.last().fault, "slow");
    EXPECT_FALSE(StandIn::AnyReceivedAfterLast(requests));
}

// A run's end is told (the taskbar entry's alert and the desktop's notice, with the outcome and
// the rows) when the window is not the active one and the option is on; never over the active
// window.
TEST_F(WindowRun, TheEndOfARunIsToldWhenTheWindowIsNotActive) {
    struct Case {
        const char* name;
        bool active;
        bool wanted;
        bool told;
    };
    for (const Case c : {Case{"inactive", false, true, true}, Case{"active", true, true, false},
                         Case{"inactive, turned off", false, false, false}}) {
        SCOPED_TRACE(c.name);
        StandIn service(ServiceData());
        QTemporaryDir state;
        w_.setup.windowStateFile = state.filePath("window.ini");
        struct Told {
            QWidget* window;
            QString title;
            QString text;
        };
        std::vector<Told> told;
        w_.setup.notifyRunEnd = [&told](QWidget* window, const QString& title,
                                        const QString& text) {
            told.push_back({window, title, text});
        };
        auto window = Start(service);
        auto* option = window->findChild<QAction*>(QStringLiteral("RunEndNoticeAction"));
        ASSERT_NE(option, nullptr);
        EXPECT_TRUE(option->isChecked());  // on unless turned off
        option->setChecked(c.wanted);
        // Another program's window, as the offscreen desktop has it: a window of the test's.
        QWidget elsewhere;
        elsewhere.show();
        QWidget* inFront = c.active ? static_cast<QWidget*>(window.get()) : &elsewhere;
        inFront->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(inFront));
        ASSERT_EQ(window->isActiveWindow(), c.active);
        Click(*window, "StartButton");
        ASSERT_TRUE(WaitForEnd(*window));
        QTest::qWait(0);
        ASSERT_EQ(told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(told[0].window, window.get());
            EXPECT_EQ(told[0].title, window->windowTitle());
            const qsizetype rows = TableLines(w_.folder).size() - 1;
            EXPECT_TRUE(told[0].text.startsWith("Готово: ")) << told[0].text.toStdString();
            EXPECT_TRUE(told[0].text.contains(QString::number(rows))) << told[0].text.toStdString();
        }
        // The option is the user's, kept beside the window's place for the next start.
        EXPECT_EQ(RunEndNoticeWanted(w_.setup.windowStateFile), c.wanted);
        window.reset();
        for (const QString& file : w_.folder.Matching("data*")) {
            QFile::remove(w_.folder.File(file));
        }
    }
}

// "Остановить и закрыть": the run's workbook is made, and named in the log, but not opened as
// the window goes.
TEST_F(WindowRun, StoppingAndClosingMakesTheWorkbookWithoutOpeningIt) {
    StandIn service(WithSlowCard("-102,", 3000));
    auto window = StartTaxpayerRunHeldAtTheSecondCard(service);
    ASSERT_TRUE(window);
    OpenedWorkbooks().clear();
    window->close();  // the default answer: stop and close
    ASSERT_EQ(w_.boxes.asked.size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 60000));
    const QStringList workbooks = w_.folder.Matching("data*.xlsx");
    ASSERT_EQ(workbooks.size(), 1);
    EXPECT_TRUE(OpenedWorkbooks().isEmpty());
    const QStringList messages = LogMessages(*window);
    EXPECT_TRUE(messages.contains(": Файл с результатами " + w_.folder.File(workbooks[0])))
        << messages.join("\n").toStdString();
    EXPECT_TRUE(messages.filter("Открываем файл").isEmpty());
}

// A logoff or a shutdown during a run: the system's question stops the run without asking, and
// by the session's end (the program is ended once it returns) the run's end is written and the
// files saved; the close that follows asks nothing either.
TEST_F(WindowRun, TheSessionsEndStopsTheRunAndWritesItsEndWithoutAsking) {
    StandIn service(WithSlowCard("-102,", 3000));
    auto window = StartTaxpayerRunHeldAtTheSecondCard(service);
    ASSERT_TRUE(window);
    QFile::remove(w_.folder.File("selection1.txt"));
    window->StopForSessionEnd();
    window->EndWithSession();
    EXPECT_FALSE(window->RunUnderway());
    EXPECT_TRUE(w_.boxes.asked.empty());
    EXPECT_TRUE(w_.boxes.shown.empty());
    EXPECT_EQ(w_.folder.Matching("selection1.txt").size(), 1u);
    EXPECT_TRUE(w_.folder.Matching("*.part").empty());
    const QStringList logs = w_.folder.Matching("log-*.txt");
    ASSERT_EQ(logs.size(), 1u);
    const QStringList log = SplitLines(DecodeText(ReadTestFile(w_.folder.File(logs[0]))));
    EXPECT_EQ(log.filter(": Останавливаем работу").size(), 1);
    EXPECT_EQ(log.filter("Файл Excel не сформирован").size(), 0);  // there was time for it
    EXPECT_TRUE(MessageOf(log.last()).startsWith(": Работа завершена, лог записан в "));
    EXPECT_EQ(TableLines(w_.folder).size(), 2);
    EXPECT_EQ(w_.folder.Matching("*.xlsx").size(), 1u);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(w_.boxes.asked.empty());
    QTest::qWait(0);  // the run's outcome, posted before, shows nothing either
    EXPECT_TRUE(w_.boxes.shown.empty());
}

// The keys start, pause and stop a run as the buttons do: the shortcuts, and Enter on the
// focused button.
TEST_F(WindowRun, KeysStartPauseAndStopARun) {
    struct Press {
        const char* focus;  // the button Enter goes to; none: the window's shortcut
        QKeyCombination key;
    };
    struct Case {
        Press start, pause, stop;
    };
    const Press enter{nullptr, Qt::Key_Return};
    const Case cases[] = {
        {{nullptr, Qt::Key_F5}, {nullptr, Qt::Key_F6}, {nullptr, Qt::Key_Escape}},
        {{nullptr, Qt::CTRL | Qt::Key_Return},
         {nullptr, Qt::Key_Pause},
         {nullptr, Qt::CTRL | Qt::Key_Period}},
        {{"StartButton", enter.key}, {"PauseButton", enter.key}, {"StopButton", enter.key}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.start.key).toString().toStdString());
        StandIn service(WithSlowCard("-102,", 3000));
        w_.folder.Write("inns.txt", "7700000001\r\n7700000002\r\n7800000105");
        auto window = Start(service);
        Control<QTabWidget>(*window, "ModePageControl")->setCurrentIndex(2);
        QApplication::setActiveWindow(window.get());
        auto press = [&](const Press& p) {
            QWidget* target = window.get();
            if (p.focus != nullptr) {
                target = Control<QPushButton>(*window, p.focus);
                target->setFocus();
            }
            QTest::keyClick(target, p.key.key(), p.key.keyboardModifiers());
        };
        press(c.start);
        ASSERT_TRUE(window->RunUnderway());
        ASSERT_TRUE(QTest::qWaitFor([&] { return LogContains(*window, "[ЧОП Альфа]"); }, 60000));
        press(c.pause);
        // The line joins the run's log, which reaches the view a moment later.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return LogContains(*window, ": включаем паузу"); }, 10000));
        press(c.stop);
        ASSERT_TRUE(WaitForEnd(*window));
        EXPECT_TRUE(LogContains(*window, ": Останавливаем работу"));
        EXPECT_EQ(TableLines(w_.folder).size(), 2);  // header and the company before the stop
        for (const char* log : {"log-*.txt", "data*.xlsx", "data*.tab"}) {
            for (const QString& name : w_.folder.Matching(log)) {
                QFile::remove(w_.folder.File(name));
            }
        }
    }
}

// The status line tells the run's state: its clock moves each second while a slow answer holds
// the run, stands still while paused, and the end says a stop was a stop.
TEST_F(WindowRun, TheStatusLineShowsThePauseTheClockAndTheStop) {
    StandIn service(WithSlowCard("-102,", 6000));
    auto window = StartTaxpayerRunHeldAtTheSecondCard(service);
    ASSERT_TRUE(window);
    auto* status = Control<QLabel>(*window, "StatusLabel");
    const QString running = status->text();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() != running; }, 2500))
        << "the clock stood still: " << running.toStdString();
    EXPECT_FALSE(status->text().startsWith("Пауза"));

    Click(*window, "PauseButton");
    const QString paused = status->text();
    EXPECT_TRUE(paused.startsWith("Пауза · регион 1 из 1 · ИНН 2 из 3 · ")) << paused.toStdString();
    QTest::qWait(2200);
    EXPECT_EQ(status->text(), paused);  // the clock of a paused run stands still

    Click(*window, "StopButton");
    ASSERT_TRUE(WaitForEnd(*window));
    QTest::qWait(0);
    EXPECT_TRUE(status->text().startsWith("Остановлено: записано 1 · "))
        << status->text().toStdString();
}

// A run signs in as the account of account.txt: another account saved in the dialog, or a
// cookies.txt removed while the window is open, never lets the old session stand in for a
// refused sign-in. The refusal is said, and the account dialog offered.
TEST_F(WindowRun, ARefusedSignInIsNeverTakenForTheOldSession) {
    const QByteArray fixtureAccount = ReadTestFile(w_.folder.File("account.txt"));
    for (const bool byDialog : {true, false}) {
        SCOPED_TRACE(byDialog ? "another account saved in the dialog" : "cookies.txt removed");
        StandIn service(ServiceData());
        TestWindow w(TestWindow::CopyOf{SourcePath("tests/app/data/folder")});
        const WorkFolder& folder = w.folder;
        WindowSetup& setup = w.setup;
        setup.hosts = HostsOf(service);
        int askedForAccount = 0;
        setup.askAccount = [&](const QString&) -> std::optional<Account> {
            ++askedForAccount;
            return Account{"tester", "wrong"};
        };
        RecordingBoxes& boxes = w.boxes;
        ASSERT_TRUE(w.Start());
        const auto& window = w.window;
        Click(*window, "StartButton");
        ASSERT_TRUE(WaitForEnd(*window));
        ASSERT_TRUE(LogContains(*window, ": Авторизовались успешно"));
        if (byDialog) {
            ASSERT_TRUE(window->AccountButtonClick());
            EXPECT_FALSE(QFile::exists(folder.File("cookies.txt")));
        } else {
            ASSERT_TRUE(QFile::remove(folder.File("cookies.txt")));
            folder.Write("account.txt", "login=tester\r\npassword=wrong\r\n");
        }
        const int asked = askedForAccount;
        boxes.answers = {true};  // take the offered dialog
        Click(*window, "StartButton");
        ASSERT_TRUE(WaitForEnd(*window));
        QTest::qWait(0);
        const QStringList messages = LogMessages(*window);
        EXPECT_FALSE(messages.contains(": Авторизовались успешно"))
            << messages.join('\n').toStdString();
        EXPECT_TRUE(messages.filter(": Не удалось авторизоваться, завершаем работу.").size() == 1);
        EXPECT_EQ(service.Count("SAP.Authenticate"), 2);
        EXPECT_EQ(folder.Matching("data*.tab").size(), 1);  // the first run's only
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_EQ(boxes.asked[0].accept, "Учётная запись…");
        EXPECT_EQ(askedForAccount, asked + 1);
        EXPECT_TRUE(Control<QLabel>(*window, "StatusLabel")
                        ->text()
                        .startsWith("Ошибка: не удалось войти с логином и паролем из файла "));
    }
    WriteTestFile(w_.folder.File("account.txt"), fixtureAccount);
}

TEST_F(WindowRun, AnErrorThatEscapesTheRunIsReportedAfterItsEnd) {
    StandIn service(ServiceData());
    QFile::remove(w_.folder.File("account.txt"));
    auto window = Start(service);
    Click(*window, "StartButton");
    ASSERT_TRUE(WaitForEnd(*window));
    ASSERT_EQ(w_.boxes.shown.size(), 1u);
    EXPECT_EQ(w_.boxes.shown[0].title, kApplicationTitle);
    EXPECT_EQ(w_.boxes.shown[0].text, "Файл account.txt с данными для авторизации не найден!");
    EXPECT_EQ(w_.boxes.shown[0].icon, MessageBoxes::Icon::Error);
    EXPECT_TRUE(MessageOf(LogLines(*window).last()).startsWith(": Работа завершена"));
    EXPECT_TRUE(Control<QPushButton>(*window, "StartButton")->isEnabled());
}

}  // namespace
}  // namespace orgvizor::testing
