// Whole runs of orgvizor-cli against the stand-in directory service over TLS on loopback.
//
// The expected tables in expected/ were produced by the program and checked field by field
// against data/service.json. To refresh them after a deliberate change of output, run the tests
// with ORGVIZOR_UPDATE_EXPECTED=1 and review the difference before committing.

#include <signal.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include "common/folder_lock.h"
#include "common/text_codec.h"
#include "harvest/company_row.h"
#include "net/cookie_bounds.h"
#include "support/standin_fixture.h"
#include "support/xlsx_sheet.h"

namespace orgvizor::testing {
namespace {

const QString kPassword = QStringLiteral("se\"cr\\et=x");

void ExpectTable(const QString& tablePath, const QString& expectedName) {
    const QString expectedPath = SourcePath("tests/app/expected/" + expectedName);
    const QByteArray actual = ReadTestFile(tablePath);
    if (qEnvironmentVariableIsSet("ORGVIZOR_UPDATE_EXPECTED")) {
        WriteTestFile(expectedPath, actual);
    }
    EXPECT_EQ(actual, ReadTestFile(expectedPath))
        << "table differs from " << expectedName.toStdString();
}

QJsonObject ServiceData() {
    return ReadJsonFile(SourcePath("tests/app/data/service.json"));
}

// The workbook holds the table field for field: text cells, except the number columns (revenue,
// staff, the two case counts), where a whole number with a decimal comma is a number cell.
void ExpectWorkbookMatchesTable(const QString& workbookPath, const QStringList& tableLines) {
    const XlsxSheet sheet = ReadFirstSheet(workbookPath);
    ASSERT_EQ(sheet.RowCount(), tableLines.size());
    const QList<int> numberColumns{kRevenue, kStaff, kDefendantCount, kPlaintiffCount};
    const QRegularExpression number(QStringLiteral("^-?[0-9]+(,[0-9]+)?$"));
    int numbers = 0;
    for (int row = 0; row < tableLines.size(); ++row) {
        const QStringList fields = tableLines[row].mid(1).chopped(1).split("\"\t\"");
        ASSERT_EQ(fields.size(), kBaseColumnCount) << row;
        for (int column = 0; column < fields.size(); ++column) {
            const QString& value = fields[column];
            const std::optional<SheetCell> cell = sheet.Cell(row, column);
            const std::string where =
                (ColumnLetters(column) + QString::number(row + 1)).toStdString();
            if (value.isEmpty()) {
                EXPECT_FALSE(cell.has_value()) << where;
                continue;
            }
            ASSERT_TRUE(cell.has_value()) << where;
            if (row > 0 && numberColumns.contains(column) && number.match(value).hasMatch()) {
                EXPECT_EQ(cell->kind, SheetCell::Kind::Number) << where;
                EXPECT_EQ(cell->number, QString(value).replace(',', '.').toDouble()) << where;
                ++numbers;
            } else {
                EXPECT_EQ(cell->kind, SheetCell::Kind::Text) << where;
                EXPECT_EQ(cell->text, value) << where;
            }
        }
    }
    EXPECT_GT(numbers, 0);
}

QJsonObject WithFaults(QJsonObject data, const QJsonArray& faults) {
    data["faults"] = faults;
    return data;
}

QJsonObject Fault(const char* method, const char* bodyContains, QJsonArray attempts,
                  const char* kind) {
    QJsonObject fault{{"method", method}, {"kind", kind}};
    if (!attempts.isEmpty()) {
        fault["attempts"] = attempts;  // none: every attempt
    }
    if (bodyContains != nullptr) {
        fault["body_contains"] = bodyContains;
    }
    return fault;
}

class HeadlessRun : public ::testing::Test {
  protected:
    void SetUp() override { folder_.CopyFrom(SourcePath("tests/app/data/folder")); }

    void UseInns(const QByteArray& lines) const { folder_.Write("inns.txt", lines); }

    // A categories run of the test data, which gives the golden table and asks nothing amiss.
    CliResult RunCategoriesForTheGoldenTable() const {
        StandIn service(ServiceData());
        CliResult run = RunCli(folder_, "categories", service);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        ExpectTable(folder_.TablePath(), "categories.tab");
        EXPECT_EQ(service.Mismatches(), QStringList());
        return run;
    }

    QStringList TableLines() const {
        return QString::fromUtf8(ReadTestFile(folder_.TablePath()))
            .split("\r\n", Qt::SkipEmptyParts);
    }

    WorkFolder folder_;
};

TEST_F(HeadlessRun, CategoriesModeWalksRegionsCategoriesAndPages) {
    const CliResult run = RunCategoriesForTheGoldenTable();
    ASSERT_EQ(run.exitCode, 0);

    const QStringList log = run.LogMessages();
    const QStringList searches = log.filter("Получаем организации");
    EXPECT_EQ(
        searches,
        (QStringList{
            ": Получаем организации региона [Москва], категории [Охрана], страница 1",
            ": Получаем организации региона [Москва], категории [Клининг], страница 1",
            ": Получаем организации региона [Санкт-Петербург], категории [Охрана], страница 1",
            ": Получаем организации региона [Санкт-Петербург], категории [Клининг], страница 1",
            ": Получаем организации региона [Санкт-Петербург], категории [Клининг], страница 2",
            ": Получаем организации региона [Санкт-Петербург], категории [Клининг], страница 3"}));
    EXPECT_TRUE(log.contains(": повтор компании ЧОП Альфа, уже выгружена"));
    EXPECT_TRUE(log.contains(": ИНН 7700000003 найден в файле skip.txt, не выгружаем"));
    EXPECT_TRUE(log.contains(
        ": В файле skip.txt найдено 3 записей с ID организаций, которые не будут загружаться."));
    // The log file holds what was printed, with CR LF line ends.
    const QStringList logs = folder_.Matching("log-*.txt");
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(QString::fromUtf8(ReadTestFile(folder_.File(logs[0]))),
              QString(run.out).replace("\n", "\r\n"));
    EXPECT_EQ(log.last(), ": Работа завершена, лог записан в " + folder_.File(logs[0]));

    // The workbook beside the table; the row count includes the header.
    const QString workbook = folder_.TablePath().chopped(4) + ".xlsx";
    const QStringList tableLines = TableLines();
    const qsizetype at = log.indexOf(": Запускаем формирование файла Excel...");
    ASSERT_GT(at, 0);
    EXPECT_EQ(
        log.mid(at),
        (QStringList{": Запускаем формирование файла Excel...",
                     ": Файл сформирован, в нем " + QString::number(tableLines.size()) + " строк",
                     ": Файл с результатами " + workbook,
                     ": Работа завершена, лог записан в " + folder_.File(logs[0])}));
    EXPECT_EQ(folder_.Matching("data*.xlsx"), QStringList{QFileInfo(workbook).fileName()});
    ExpectWorkbookMatchesTable(workbook, tableLines);
}

// The stand-in served straight from the data file, as scripts and the Windows tests start it,
// gives the same table as the data written again by the tests: a value read back as JSON text
// (the staff count, cut out of its object's text) must not depend on who wrote the file.
TEST_F(HeadlessRun, TheDataFileServedAsWrittenGivesTheGoldenTable) {
    StandIn service(SourcePath("tests/app/data/service.json"));
    const CliResult run = RunCli(folder_, "categories", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ExpectTable(folder_.TablePath(), "categories.tab");
    EXPECT_EQ(service.Mismatches(), QStringList());
}

// A folder brought from the Windows tool: its lists and selections are windows-1251 without a
// byte-order mark. The run reads them as the same names.
TEST_F(HeadlessRun, FolderFromWindowsInWindows1251GivesTheSameTableAndNames) {
    for (const QString& name : folder_.Matching("*.txt")) {
        QByteArray bytes = ReadTestFile(folder_.File(name));
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            bytes.remove(0, 3);
        }
        folder_.Write(name, EncodeCharset(QString::fromUtf8(bytes), "WINDOWS-1251"));
    }
    ASSERT_EQ(ReadTestFile(folder_.File("selection1.txt")).left(8),
              QByteArray("      \xCC\xEE"));  // "      Мо"
    const CliResult run = RunCategoriesForTheGoldenTable();
    ASSERT_EQ(run.exitCode, 0);
    const QStringList log = run.LogMessages();
    EXPECT_EQ(log.filter("Получаем организации").size(), 6);
    EXPECT_TRUE(log.contains(
        ": Получаем организации региона [Санкт-Петербург], категории [Клининг], страница 3"));
    EXPECT_TRUE(log.contains(
        ": В файле skip.txt найдено 3 записей с ID организаций, которые не будут загружаться."));
    const QStringList logs = folder_.Matching("log-*.txt");
    ASSERT_EQ(logs.size(), 1);
    const QString logText = QString::fromUtf8(ReadTestFile(folder_.File(logs[0])));
    EXPECT_TRUE(logText.contains("категории [Охрана]"));
    EXPECT_FALSE(logText.contains(QChar::ReplacementCharacter));
}

TEST_F(HeadlessRun, OkvedModeWithBothFiltersOnAndOff) {
    StandIn service(ServiceData());
    folder_.Write(
        "settings.ini",
        "[Settings]\r\nInterval=0\r\nScanSites=0\r\nFilterDates=1\r\nDateFrom=01.01.2015\r\n"
        "DateTo=31.12.2020\r\nFilterMoney=1\r\nMoneyFrom=100\r\nMoneyTo=5000\r\n");
    const CliResult on = RunCli(folder_, "okved", service);
    ASSERT_EQ(on.exitCode, 0) << on.err.toStdString();
    ExpectTable(folder_.TablePath(), "okved.tab");
    const QList<LoggedRequest> onRequests = service.Requests();

    WorkFolder second;
    second.CopyFrom(SourcePath("tests/app/data/folder"));
    const CliResult off = RunCli(second, "okved", service);
    ASSERT_EQ(off.exitCode, 0) << off.err.toStdString();
    ExpectTable(second.TablePath(), "okved.tab");
    EXPECT_EQ(service.Mismatches(), QStringList());

    int withFilters = 0;
    int withoutFilters = 0;
    for (const LoggedRequest& r : service.Requests()) {
        if (r.method != "ContractorAddressee.List") {
            continue;
        }
        const bool filtered = r.body.contains(
            R"({"startValue":"2015-01-01","endValue":"2020-12-31"},{"startValue":100,"endValue":5000})");
        const bool bare = !r.body.contains("RegistrationDate") && !r.body.contains("Revenue");
        (filtered ? withFilters : withoutFilters) += (filtered || bare) ? 1 : 0;
    }
    // 80.10 in two regions, 81.21 in two regions, and a second page for 81.21 in region 78.
    EXPECT_EQ(withFilters, 5);
    EXPECT_EQ(withoutFilters, 5);
    EXPECT_TRUE(
        on.LogMessages().contains(": Получаем организации региона [Санкт-Петербург], категории "
                                  "[81.21 Общая уборка зданий], страница 2"));
}

TEST_F(HeadlessRun, TaxpayerNumberModeAsksEachNumberOnce) {
    StandIn service(ServiceData());
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ExpectTable(folder_.TablePath(), "inn.tab");
    EXPECT_EQ(service.Mismatches(), QStringList());
    // Four numbers (the empty line is passed over); the number with 31 companies is asked once.
    EXPECT_EQ(service.Count("ContractorAddressee.List"), 4);
    EXPECT_EQ(run.LogMessages().filter("Делаем поиск").first(), ": Делаем поиск по ИНН 7700000001");
}

// Numbers typed on one line, as copied from a letter, are searched one by one; what cannot be a
// taxpayer number is logged with its text and passed over.
TEST_F(HeadlessRun, NumbersOnOneLineAreSearchedEachAndOthersSkippedAloud) {
    StandIn service(ServiceData());
    UseInns("7700000001, 7700000002;7799999999\r\nООО Ромашка\r\n");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.LogMessages().filter("Делаем поиск"),
              (QStringList{": Делаем поиск по ИНН 7700000001", ": Делаем поиск по ИНН 7700000002",
                           ": Делаем поиск по ИНН 7799999999"}));
    EXPECT_EQ(run.LogMessages().filter("Пропускаем"),
              (QStringList{": Пропускаем \"ООО\": ИНН состоит из 10 или 12 цифр",
                           ": Пропускаем \"Ромашка\": ИНН состоит из 10 или 12 цифр"}));
    EXPECT_EQ(TableLines().size(), 3);  // the header and the two companies
    EXPECT_EQ(service.Mismatches(), QStringList());
}

// Saved selection lines that match no entry of their list (a list renamed, a file in a form
// read wrongly) select nothing; the log says which, once the run starts.
TEST_F(HeadlessRun, SavedSelectionLinesThatMatchNoEntryAreLogged) {
    StandIn service(ServiceData());
    UseInns("7700000001");
    folder_.Write("selection1.txt", testing::ReadTestFile(folder_.File("selection1.txt")) +
                                        "(99) Нигде\r\n\r\nРњРѕСЃРєРІР°\r\n");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList log = run.LogMessages();
    EXPECT_EQ(log.filter("не найдены в списке"),
              QStringList{": в selection1.txt не найдены в списке: (99) Нигде; РњРѕСЃРєРІР°"});
    EXPECT_EQ(log.filter("не найдены в списке").size(), 1);
    EXPECT_EQ(TableLines().size(), 2);  // the header and the company
}

// One program at a time in a folder: a second one says which program holds it and does
// nothing; the lock of a program that has ended is taken over.
TEST_F(HeadlessRun, AFolderInUseIsLeftAloneAndAStaleLockTakenOver) {
    StandIn service(ServiceData());
    UseInns("7700000001");
    {
        QString refusal;
        const std::unique_ptr<FolderLock> held = FolderLock::Take(folder_.path(), &refusal);
        ASSERT_TRUE(held) << refusal.toStdString();
        const CliResult refused = RunCli(folder_, "inn", service);
        EXPECT_EQ(refused.exitCode, 6);
        EXPECT_TRUE(refused.LastLine().startsWith("Папка " + folder_.path() +
                                                  " занята: в ней уже работает "))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.LastLine().contains(
            QStringLiteral("(процесс %1 ").arg(QCoreApplication::applicationPid())));
        EXPECT_TRUE(service.Requests().isEmpty());
        EXPECT_TRUE(folder_.Matching("log-*.txt").isEmpty());
    }
    // A lock left by a process that is gone, as after a crash.
    QProcess gone;
    gone.start("sleep", {"0.1"});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 gonePid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    folder_.Write("orgvizor.lock", QByteArray::number(gonePid) + "\norgvizor-cli\n" +
                                       QSysInfo::machineHostName().toUtf8() + "\n");
    const CliResult run = RunCli(folder_, "inn", service);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder_.File("orgvizor.lock")));  // released at the end
    // A lock file that names no program holds nothing either.
    folder_.Write("orgvizor.lock", "");
    EXPECT_EQ(RunCli(folder_, "inn", service).exitCode, 0);
}

TEST_F(HeadlessRun, SignInThenReuseOfTheSavedSession) {
    StandIn service(ServiceData());
    UseInns("7700000001");
    const CliResult first = RunCli(folder_, "inn", service);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QStringList firstLog = first.LogMessages();
    EXPECT_EQ(firstLog.indexOf(": Авторизуемся на сайте...") + 1,
              firstLog.indexOf(": Авторизовались успешно"));
    EXPECT_EQ(service.Count("SAP.Authenticate"), 1);
    const QFile::Permissions cookieAccess = QFile(folder_.File("cookies.txt")).permissions();
    EXPECT_FALSE(cookieAccess & (QFile::ReadGroup | QFile::ReadOther));

    const CliResult second = RunCli(folder_, "inn", service);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(service.Count("SAP.Authenticate"), 1);  // no second sign-in
    EXPECT_EQ(second.LogMessages().count(": Авторизовались успешно"), 1);
    EXPECT_FALSE(second.LogMessages().contains(": Авторизуемся на сайте..."));

    // The password appears nowhere the program writes or prints.
    for (const QString& name : folder_.Matching("*")) {
        if (name != "account.txt") {
            EXPECT_FALSE(ReadTestFile(folder_.File(name)).contains(kPassword.toUtf8()))
                << name.toStdString();
        }
    }
    EXPECT_FALSE((first.out + first.err + second.out + second.err).contains(kPassword));
}

// A saved session is used only for the login it was made for: after account.txt names another
// account, the run signs in as that account and judges its credentials alone. A cookies.txt
// without the note of its login (as the Windows tool writes it) is restored as before.
TEST_F(HeadlessRun, ASavedSessionServesOnlyTheLoginItWasMadeFor) {
    StandIn service(ServiceData());
    UseInns("7700000001");
    ASSERT_EQ(RunCli(folder_, "inn", service).exitCode, 0);
    const QByteArray firstAccount = ReadTestFile(folder_.File("account.txt"));

    folder_.Write("account.txt", "login=other\r\npassword=wrong\r\n");
    const CliResult other = RunCli(folder_, "inn", service);
    EXPECT_EQ(other.exitCode, 3) << other.err.toStdString();
    const QStringList log = other.LogMessages();
    EXPECT_TRUE(log.contains(
        ": Сохранённая сессия (cookies.txt) принадлежит другому логину, авторизуемся заново"));
    EXPECT_TRUE(log.contains(": Авторизуемся на сайте..."));
    EXPECT_FALSE(log.contains(": Авторизовались успешно"));
    EXPECT_EQ(service.Count("SAP.Authenticate"), 2);
    EXPECT_EQ(service.Count("ContractorAddressee.List"), 1);  // the first run's only

    folder_.Write("account.txt", firstAccount);
    ASSERT_TRUE(QFile::remove(folder_.File("cookies-owner.txt")));
    const CliResult windowsCookies = RunCli(folder_, "inn", service);
    EXPECT_EQ(windowsCookies.exitCode, 0) << windowsCookies.err.toStdString();
    EXPECT_TRUE(windowsCookies.LogMessages().contains(": Авторизовались успешно"));
    EXPECT_EQ(service.Count("SAP.Authenticate"), 2);  // restored, no sign-in
    EXPECT_TRUE(QFileInfo::exists(folder_.File("cookies-owner.txt")));
}

TEST_F(HeadlessRun, SavedCookieLinesWithJunkRestoreTheSession) {
    StandIn service(ServiceData());
    UseInns("7700000001");
    folder_.Write(
        "cookies.txt",
        "not a cookie\r\nother=1; Domain=example.com\r\nsid=preseeded-session; Path=/\r\n");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(service.Count("SAP.Authenticate"), 0);
    EXPECT_TRUE(run.LogMessages().contains(": Авторизовались успешно"));
    EXPECT_FALSE(run.LogMessages().contains(": Авторизуемся на сайте..."));
}

// A service that sets sixty tracking cookies with every answer: run after run, cookies.txt and
// the store keep one of each (the new value replaces the saved one), so the Cookie header stays
// within libcurl's limit and the session cookie is always sent.
TEST_F(HeadlessRun, CookiesDoNotPileUpFromRunToRun) {
    QJsonObject data = ServiceData();
    data["tracking_cookies"] = 60;
    StandIn service(data);
    qsizetype savedCookies = 0;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const CliResult result = RunCli(folder_, "categories", service);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_FALSE(result.out.contains("Не удалось авторизоваться"));
        const qsizetype lines = ReadTestFile(folder_.File("cookies.txt")).count("\r\n");
        EXPECT_LE(lines, 63);  // sid, the sign-in page's cookie, sixty trackers
        if (run > 1) {
            EXPECT_EQ(lines, savedCookies);
        }
        savedCookies = lines;
    }
    EXPECT_EQ(service.Mismatches(), QStringList());
    EXPECT_EQ(service.Count("SAP.Authenticate"), 1);  // the saved session served the later runs
}

// A service that sets sixty cookies of new names with every answer: the store drops the oldest
// of them but never the session cookie, so three runs in a row all keep the session (one
// sign-in, no call without it), all write their rows, and cookies.txt stays bounded.
TEST_F(HeadlessRun, CookiesOfNewNamesNeverPushOutTheSession) {
    QJsonObject data = ServiceData();
    data["new_cookies"] = 60;
    StandIn service(data);
    CliOptions options;
    options.timeoutMs = 60000;  // without the session, every call is refused and retried
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const CliResult result = RunCli(folder_, "categories", service, options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(result.LogMessages().contains(": Авторизовались успешно"));
        EXPECT_GT(TableLines().size(), 1);
        const QByteArray saved = ReadTestFile(folder_.File("cookies.txt"));
        EXPECT_LE(saved.count("\r\n"), kMaxStoredCookies);
        EXPECT_TRUE(saved.startsWith("sid=") || saved.contains("\r\nsid="));
        ASSERT_EQ(service.Mismatches(), QStringList());  // "no session" among them, if any
        for (const QString& name : folder_.Matching("data*")) {
            QFile::remove(folder_.File(name));
        }
    }
    EXPECT_EQ(service.Count("SAP.Authenticate"), 1);
}

TEST_F(HeadlessRun, RefusedSignInEndsTheRunWithoutATable) {
    StandIn service(ServiceData());
    folder_.Write("account.txt", "login=tester\r\npassword=wrong\r\n");
    const CliResult run = RunCli(folder_, "inn", service);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.LastLine().startsWith("Ошибка: не удалось войти с логином и паролем из файла " +
                                          folder_.File("account.txt") + " · записано 0 · "))
        << run.err.toStdString();
    // The working folder here is not the program's folder: the message names it.
    EXPECT_TRUE(run.LogMessages().contains(
        ": Не удалось авторизоваться, завершаем работу. Проверьте логин и пароль в файле "
        "account.txt в папке " +
        folder_.path() + "!"));
    EXPECT_TRUE(folder_.Matching("data*.tab").isEmpty());
    EXPECT_TRUE(folder_.Matching("data*.xlsx").isEmpty());
    EXPECT_EQ(folder_.Matching("log-*.txt").size(), 1);
    EXPECT_EQ(service.Count("ContractorAddressee.List"), 0);
}

TEST_F(HeadlessRun, RunThatFindsNoCompanyMakesNoWorkbook) {
    StandIn service(ServiceData());
    UseInns("7799999999");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(service.Count("ContractorAddressee.List"), 1);
    EXPECT_EQ(TableLines().size(), 1);  // the header only
    EXPECT_TRUE(folder_.Matching("data*.xlsx").isEmpty());
    EXPECT_TRUE(run.LogMessages().filter("Excel").isEmpty());
    EXPECT_TRUE(run.LogMessages().filter("Файл сформирован").isEmpty());
    EXPECT_TRUE(run.LogMessages().last().startsWith(": Работа завершена, лог записан в "));
}

TEST_F(HeadlessRun, MissingAccountFileIsAnError) {
    StandIn service(ServiceData());
    QFile::remove(folder_.File("account.txt"));
    const CliResult run = RunCli(folder_, "inn", service);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.LastLine().startsWith(
        "Ошибка: Файл account.txt с данными для авторизации не найден! · записано 0 · "))
        << run.err.toStdString();
    EXPECT_EQ(folder_.Matching("log-*.txt").size(), 1);
    EXPECT_EQ(service.Requests().size(), 0);
}

TEST_F(HeadlessRun, FailedCallsAreRetriedAndTheirDataUsed) {
    QJsonObject failing = Fault("ContractorCard.Read", "-101,", {1, 2}, "status");
    failing["status"] = 500;
    QJsonObject withoutKpp = Fault("ContractorAddressee.List", "7700000001", {1}, "missing_field");
    withoutKpp["field"] = "КПП";
    StandIn service(WithFaults(ServiceData(), {failing, withoutKpp,
                                               Fault("Контрагент.GetGroupedPersonalisedContacts",
                                                     "[6,101,", {1}, "drop")}));
    UseInns("7700000001");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0);
    const QStringList log = run.LogMessages();
    EXPECT_EQ(log.count(": Загружаем карточку компании [ООО \"Щит\"]"), 3);
    EXPECT_EQ(log.count(": HTTP/1.1 500 Internal Server Error"), 2);
    EXPECT_EQ(log.count(": Загружаем контакты компании [ООО \"Щит\"]"), 2);
    EXPECT_EQ(log.count(": Делаем поиск по ИНН 7700000001"), 2);  // a row without КПП: page again
    const QStringList rows = TableLines();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].contains("\"152,5\""));
    EXPECT_TRUE(rows[1].contains("\"info@shchit.ru,boss@shchit.ru\""));
}

TEST_F(HeadlessRun, AnswersWithoutDataAreNotRetried) {
    StandIn service(
        WithFaults(ServiceData(),
                   {Fault("ContractorCard.Read", "-101,", {}, "not_json"),
                    Fault("Контрагент.GetGroupedPersonalisedContacts", nullptr, {}, "no_result")}));
    UseInns("7700000001");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(service.Count("ContractorCard.Read"), 1);
    EXPECT_EQ(service.Count("Контрагент.GetGroupedPersonalisedContacts"), 1);
    const QStringList rows = TableLines();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[1].contains("152,5"));
    EXPECT_TRUE(rows[1].contains("\"ООО 'Щит'\""));
}

TEST_F(HeadlessRun, CardWithoutStateEndsTheRun) {
    StandIn service(
        WithFaults(ServiceData(), {Fault("ContractorCard.Read", "-102,", {}, "no_state")}));
    UseInns("7700000001\r\n7700000002\r\n7800000105");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.LastLine().startsWith(
        "Ошибка: у учётной записи нет доступа к базе организаций · записано 1 · "))
        << run.err.toStdString();
    const QStringList log = run.LogMessages();
    const qsizetype at = log.indexOf(": в карточке компании нет нужных данных!");
    ASSERT_GT(at, 0);
    EXPECT_EQ(log.mid(at - 1, 4),
              (QStringList{"", ": в карточке компании нет нужных данных!",
                           ": Вам необходимо приобрести доступ к базе организаций!", ""}));
    EXPECT_EQ(TableLines().size(), 2);  // header and the company before
    EXPECT_FALSE(run.out.contains("7800000105"));
    EXPECT_TRUE(log.last().startsWith(": Работа завершена, лог записан в "));
}

TEST_F(HeadlessRun, StopDuringARequestKeepsEverythingWritten) {
    QJsonObject slow = Fault("ContractorCard.Read", "-102,", {}, "slow");
    slow["delay_ms"] = 3000;
    StandIn service(WithFaults(ServiceData(), {slow}));
    UseInns("7700000001\r\n7700000002\r\n7800000105");
    const CliResult run = RunCli(folder_, "inn", service, [](QProcess& cli) {
        QByteArray seen;
        while (!seen.contains("[ЧОП Альфа]") && cli.state() == QProcess::Running) {
            cli.waitForReadyRead(100);
            seen += cli.peek(1 << 20);
        }
        QThread::msleep(500);
        ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
        // A second signal while the run is ending changes nothing.
        QThread::msleep(200);
        ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
    });
    ASSERT_EQ(run.exitCode, 128 + SIGINT) << run.err.toStdString();  // the first signal's
    EXPECT_TRUE(run.LastLine().startsWith("Остановлено: записано 1 · ")) << run.err.toStdString();
    // The stop ended the slow transfer; the service logs it once it has answered.
    const QList<LoggedRequest> requests = service.RequestsAfterSlowAnswer("slow");
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().fault, "slow");  // nothing was asked after the stop
    EXPECT_FALSE(StandIn::AnyReceivedAfterLast(requests));
    EXPECT_EQ(TableLines().size(), 2);
    // The workbook is still made from what was written.
    const QStringList log = run.LogMessages();
    EXPECT_TRUE(log.contains(": Файл сформирован, в нем 2 строк"));
    EXPECT_EQ(folder_.Matching("data*.xlsx").size(), 1);
    EXPECT_TRUE(log.last().startsWith(": Работа завершена"));
    // The log tells why the run ended early, once, as the stop button would, before the end.
    EXPECT_EQ(log.count(": Останавливаем работу"), 1);
    EXPECT_LT(log.indexOf(": Останавливаем работу"),
              log.indexOf(": Файл сформирован, в нем 2 строк"));
    const QStringList logs = folder_.Matching("log-*.txt");
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(QString::fromUtf8(ReadTestFile(folder_.File(logs[0]))),
              QString(run.out).replace("\n", "\r\n"));
}

// Under a windows-1251 locale the messages on standard error are in that character set too, as
// standard output and the log are.
TEST(HeadlessArguments, StandardErrorInTheLocalesCharacterSet) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "ru_RU.CP1251");
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ORGVIZOR_BINARY_DIR "/src/app/orgvizor-cli"),
              {"--dir", "/nonexistent/x", "--mode", "inn"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_EQ(cli.readAllStandardError(),
              EncodeCharset("Папка не найдена: /nonexistent/x/\n", "WINDOWS-1251"));
}

// The usage and the version go to standard output with status 0; wrong arguments give the
// usage on standard error with status 2 and run nothing.
TEST(HeadlessArguments, HelpVersionAndWrongArguments) {
    const struct {
        QStringList arguments;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "^Usage: orgvizor-cli ", "^$"},
        {{"--mode", "inn", "-h"}, 0, "^Usage: orgvizor-cli ", "^$"},
        {{"--version"}, 0, "^orgvizor-cli \\d+\\.\\d+(\\.\\d+)*\n$", "^$"},
        {{"--bogus", "x"}, 2, "^$", "^Usage: orgvizor-cli "},
        {{"--mode", "all"}, 2, "^$", "^Usage: orgvizor-cli "},
        {{"--dir"}, 2, "^$", "^Usage: orgvizor-cli "},
    };
    for (const auto& c : cases) {
        const std::string name = c.arguments.join(' ').toStdString();
        QProcess cli;
        // The English usage (the Russian one: ProgramHelp.InTheUsersLanguageWithinEightyColumns).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(ORGVIZOR_BINARY_DIR "/src/app/orgvizor-cli"), c.arguments);
        ASSERT_TRUE(cli.waitForFinished(10000)) << name;
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(cli.exitCode(), c.exitCode) << name;
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_TRUE(QRegularExpression(c.out).match(out).hasMatch())
            << name << ": " << out.toStdString();
        EXPECT_TRUE(QRegularExpression(c.err).match(err).hasMatch())
            << name << ": " << err.toStdString();
    }
}

// "orgvizor-cli ... | head -3": the reader goes away early. The printing stops; the run does not,
// and its table, workbook and log are written as ever.
TEST_F(HeadlessRun, AClosedStandardOutputStopsThePrintingNotTheRun) {
    StandIn service(ServiceData());
    UseInns("7700000001\r\n7700000002");
    folder_.Write("settings.ini", "[Settings]\r\nInterval=1\r\nScanSites=0\r\n");
    QProcess head;
    CliOptions options;
    options.beforeStart = [&](QProcess& cli) { cli.setStandardOutputProcess(&head); };
    options.whileRunning = [&](QProcess&) {
        head.start("head", {"-n", "3"});
        ASSERT_TRUE(head.waitForFinished(30000));
    };
    const CliResult run = RunCli(folder_, "inn", service, options);
    EXPECT_EQ(QString::fromUtf8(head.readAllStandardOutput()).count('\n'), 3);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList logs = folder_.Matching("log-*.txt");
    ASSERT_EQ(logs.size(), 1);
    const QString log = QString::fromUtf8(ReadTestFile(folder_.File(logs[0])));
    EXPECT_TRUE(log.contains(": Работа завершена, лог записан в " + folder_.File(logs[0])));
    EXPECT_EQ(TableLines().size(), 3);
    EXPECT_EQ(folder_.Matching("data*.xlsx").size(), 1);
}

// A run killed outright (a crash, a power cut) leaves its log up to the kill, in whole lines, as
// log-<N>.txt.part: the lines are written as they come, not at the end.
TEST_F(HeadlessRun, AKilledRunLeavesItsLogSoFarInWholeLines) {
    QJsonObject slow = Fault("ContractorCard.Read", "-102,", {}, "slow");
    slow["delay_ms"] = 5000;
    StandIn service(WithFaults(ServiceData(), {slow}));
    UseInns("7700000001\r\n7700000002\r\n7800000105");
    QStringList printed;
    const CliResult run = RunCli(folder_, "inn", service, [&](QProcess& cli) {
        while (!cli.peek(1 << 20).contains("[ЧОП Альфа]") && cli.state() == QProcess::Running) {
            cli.waitForReadyRead(100);
        }
        printed = QString::fromUtf8(cli.peek(1 << 20)).split('\n', Qt::SkipEmptyParts);
        ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
    });
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(folder_.Matching("log-*.txt").isEmpty());
    const QStringList parts = folder_.Matching("log-*.txt.part");
    ASSERT_EQ(parts.size(), 1);
    const QByteArray bytes = ReadTestFile(folder_.File(parts[0]));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QStringList logged = DecodeAnsi(bytes).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GE(logged.size(), printed.size());
    EXPECT_EQ(logged.mid(0, printed.size()), printed);  // every line printed is in the file
    EXPECT_TRUE(logged.last().endsWith(": Загружаем карточку компании [ЧОП Альфа]"))
        << logged.last().toStdString();
}

// A closed terminal (SIGHUP) stops the run as the stop button does: its end blocks still run.
TEST_F(HeadlessRun, HangUpStopsTheRunLikeTheStopButton) {
    QJsonObject slow = Fault("ContractorCard.Read", "-102,", {}, "slow");
    slow["delay_ms"] = 2000;
    StandIn service(WithFaults(ServiceData(), {slow}));
    UseInns("7700000001\r\n7700000002\r\n7800000105");
    const CliResult run = RunCli(folder_, "inn", service, [](QProcess& cli) {
        while (!cli.peek(1 << 20).contains("[ЧОП Альфа]") && cli.state() == QProcess::Running) {
            cli.waitForReadyRead(100);
        }
        QThread::msleep(300);
        ::kill(static_cast<pid_t>(cli.processId()), SIGHUP);
    });
    ASSERT_EQ(run.exitCode, 128 + SIGHUP) << run.err.toStdString();
    EXPECT_TRUE(run.LastLine().startsWith("Остановлено: записано 1 · ")) << run.err.toStdString();
    const QStringList log = run.LogMessages();
    EXPECT_EQ(log.count(": Останавливаем работу"), 1);
    EXPECT_TRUE(log.last().startsWith(": Работа завершена, лог записан в "));
    EXPECT_EQ(TableLines().size(), 2);
}

TEST_F(HeadlessRun, PacingKeepsTheIntervalAfterEveryRequest) {
    StandIn service(ServiceData());
    UseInns("7700000001");
    folder_.Write("settings.ini", "[Settings]\r\nInterval=1\r\n");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0);
    qint64 lastServiceEnd = -1;
    int paced = 0;
    for (const LoggedRequest& r : service.Requests()) {
        if (r.http != "POST") {
            continue;
        }
        if (lastServiceEnd >= 0) {
            EXPECT_GE(r.recvMs - lastServiceEnd, 1000) << r.method.toStdString();
            ++paced;
        }
        lastServiceEnd = r.doneMs;
    }
    EXPECT_EQ(paced, 3);  // search, card and contacts after the sign-in
}

TEST_F(HeadlessRun, OverloadedServiceIsGivenTenSeconds) {
    QJsonObject busy = Fault("ContractorCard.Read", "-101,", {1}, "status");
    busy["status"] = 429;
    StandIn service(WithFaults(ServiceData(), {busy}));
    UseInns("7700000001");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.LogMessages().contains(": HTTP/1.1 429 Too Many Requests"));
    QList<LoggedRequest> cards;
    for (const LoggedRequest& r : service.Requests()) {
        if (r.method == "ContractorCard.Read") {
            cards.append(r);
        }
    }
    ASSERT_EQ(cards.size(), 2);
    EXPECT_GE(cards[1].recvMs - cards[0].doneMs, 10000);
}

}  // namespace
}  // namespace orgvizor::testing
