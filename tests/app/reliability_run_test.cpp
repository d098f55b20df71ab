// Long and troubled headless runs against the stand-in: random service faults over thousands of
// companies, the program killed at random moments, and a disk that refuses the table.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <linux/capability.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <iostream>
#include <random>

#include "harvest/company_row.h"
#include "support/standin_fixture.h"
#include "support/xlsx_sheet.h"

#ifndef ORGVIZOR_SOAK_COMPANIES
#define ORGVIZOR_SOAK_COMPANIES 2000
#endif

namespace orgvizor::testing {
namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QString kCardLine = QStringLiteral(": Загружаем карточку компании [");

QString InnOf(int i) {
    return QStringLiteral("77%1").arg(10000000 + i);
}

// `count` companies in region 77 under category 120, each with a card and contacts; the
// account and the pre-seeded session are those of the other run tests.
QJsonObject ManyCompanies(int count) {
    QJsonObject data = ReadJsonFile(SourcePath("tests/app/data/service.json"));
    const QJsonObject cardTemplate =
        data["companies"].toArray().first().toObject()["card"].toObject()["spp_data"].toObject();
    QJsonArray companies;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        QJsonObject row{{"ИдентификаторСПП", 5000000 + i},
                        {"Название", i % 7 == 0 ? "ООО \"Ромашка " + n + "\"" : "ООО Ромашка " + n},
                        {"Регион", "Москва"},
                        {"ИНН", InnOf(i)},
                        {"КПП", "770001001"},
                        {"Категория", "Охранные услуги"},
                        {"Адрес", "г. Москва, ул. Лесная, д. " + n}};
        QJsonObject spp = cardTemplate;  // every field the client reads
        spp["Выручка"] = 100.5 + i;
        spp["AmountOfEmployees"] = QJsonObject{{"count", i % 90}, {"year", 2023}};
        spp["SppUuid"] = "uuid-" + n;
        QJsonArray contact{
            QJsonObject{{"Name", "Приёмная"},
                        {"Phones", QJsonArray{"+7 495 " + QString::number(1000000 + i)}},
                        {"Emails", "[\"info" + n + "@romashka.ru\"]"},
                        {"Sites", QJsonValue()}}};
        companies.append(QJsonObject{{"regions", QJsonArray{"77"}},
                                     {"categories", QJsonArray{"120"}},
                                     {"row", row},
                                     {"card", QJsonObject{{"spp_data", spp}}},
                                     {"contacts", QJsonArray{contact}}});
    }
    data["companies"] = companies;
    data["faults"] = QJsonArray();
    data.remove("sites");
    return data;
}

// Faults on 2.2 % of the calls that fetch companies, the same ones for the same seed.
QJsonObject WithRandomFaults(QJsonObject data, int seed) {
    data["random_faults"] = QJsonObject{
        {"seed", seed},
        {"methods", QJsonArray{"Contractor.ListCompany", "ContractorCard.Read",
                               "Контрагент.GetGroupedPersonalisedContacts"}},
        {"faults", QJsonArray{QJsonObject{{"kind", "status"}, {"status", 500}, {"rate", 0.01}},
                              QJsonObject{{"kind", "drop"}, {"rate", 0.01}},
                              QJsonObject{{"kind", "status"}, {"status", 429}, {"rate", 0.002}},
                              QJsonObject{{"kind", "truncated"}, {"rate", 0.001}}}}};
    return data;
}

// Moscow and the security category only, no site visits, no pause between requests.
void PrepareFolder(const WorkFolder& folder) {
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    QFile::remove(folder.File("skip.txt"));
    folder.Write("selection1.txt", kBom + "      Москва\r\n");
    folder.Write("selection2.txt", kBom + "Охрана\r\n");
    folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\n");
}

// The table's lines after its byte-order mark. Fails the test unless the file is the mark, then
// complete CR LF lines of whole rows (the header's field count), and nothing else.
QStringList CompleteTableLines(const QString& path) {
    const QByteArray bytes = ReadTestFile(path);
    EXPECT_TRUE(bytes.startsWith(kBom)) << path.toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n")) << "partial last line in " << path.toStdString();
    const QStringList lines = QString::fromUtf8(bytes.mid(kBom.size())).split("\r\n");
    QStringList complete = lines.mid(0, lines.size() - 1);  // after the last CR LF: nothing
    EXPECT_TRUE(complete.value(0).startsWith("\"Карточка компании\"\t\"Регион запрошенный\""))
        << "no header in " << path.toStdString();
    const qsizetype fields = complete.value(0).count('\t') + 1;
    for (const QString& line : complete) {
        EXPECT_TRUE(line.startsWith('"') && line.endsWith('"') && line.count('\t') + 1 == fields &&
                    !line.contains('\r') && !line.contains('\n'))
            << "broken line in " << path.toStdString() << ": " << line.toStdString();
    }
    return complete;
}

QString Key(const LoggedRequest& r) {
    return r.method + '\n' + r.body;
}

// Every faulted call is asked again (the next attempt), and no call is asked again once it has
// been answered without a fault.
void ExpectRetriesOnlyAfterFaults(const QList<LoggedRequest>& requests) {
    QMap<QString, QList<LoggedRequest>> byCall;
    for (const LoggedRequest& r : requests) {
        if (!r.method.isEmpty() && r.method != "SAP.Authenticate") {
            byCall[Key(r)].append(r);
        }
    }
    for (auto it = byCall.cbegin(); it != byCall.cend(); ++it) {
        const QList<LoggedRequest>& asked = it.value();
        for (qsizetype i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].attempt, i + 1) << it.key().toStdString();
            const bool last = i + 1 == asked.size();
            EXPECT_EQ(asked[i].fault.isEmpty(), last)
                << (last ? "last attempt faulted: " : "asked again after success: ")
                << it.key().toStdString();
        }
    }
}

TEST(Soak, RandomFaultsLoseNoCompanyAndChangeNoRow) {
    const int count = ORGVIZOR_SOAK_COMPANIES;
    const QJsonObject data = ManyCompanies(count);

    WorkFolder cleanFolder;
    PrepareFolder(cleanFolder);
    StandIn clean(data);
    const CliResult cleanRun = RunCli(cleanFolder, "categories", clean, CliOptions{{}, {}, 600000});
    ASSERT_EQ(cleanRun.exitCode, 0) << cleanRun.err.toStdString();
    const QStringList expected = CompleteTableLines(cleanFolder.TablePath());
    ASSERT_EQ(expected.size(), count + 1);
    const QList<LoggedRequest> cleanRequests = clean.Requests();
    EXPECT_TRUE(std::none_of(cleanRequests.begin(), cleanRequests.end(),
                             [](const LoggedRequest& r) { return !r.fault.isEmpty(); }));

    WorkFolder faultyFolder;
    PrepareFolder(faultyFolder);
    StandIn faulty(WithRandomFaults(data, 20261215));
    const CliResult faultyRun =
        RunCli(faultyFolder, "categories", faulty, CliOptions{{}, {}, 1200000});
    ASSERT_EQ(faultyRun.exitCode, 0) << faultyRun.err.toStdString();
    const QStringList rows = CompleteTableLines(faultyFolder.TablePath());
    EXPECT_EQ(rows, expected);

    // Every company once, by its taxpayer number.
    const qsizetype innColumn = rows.value(0).split('\t').indexOf("\"ИНН\"");
    ASSERT_GE(innColumn, 0);
    QSet<QString> inns;
    for (const QString& row : rows.mid(1)) {
        inns.insert(row.split('\t').value(innColumn));
    }
    EXPECT_EQ(inns.size(), count);
    EXPECT_TRUE(inns.contains('"' + InnOf(0) + '"') && inns.contains('"' + InnOf(count - 1) + '"'));

    const QList<LoggedRequest> requests = faulty.Requests();
    QMap<QString, int> faults;
    for (const LoggedRequest& r : requests) {
        faults[r.fault + (r.fault == "status" ? QString::number(r.status) : QString())] += 1;
    }
    EXPECT_GT(faults.value("status500"), 0);
    EXPECT_GT(faults.value("drop"), 0);
    if (count >= 1000) {  // expected about 8 and 4 of these at 2,000 companies
        EXPECT_GT(faults.value("status429"), 0);
        EXPECT_GT(faults.value("truncated"), 0);
    }
    ExpectRetriesOnlyAfterFaults(requests);
    EXPECT_EQ(faulty.Mismatches(), QStringList());
    std::cout << "soak: " << count << " companies, " << requests.size() << " requests, faults:";
    for (auto it = faults.cbegin(); it != faults.cend(); ++it) {
        std::cout << ' ' << (it.key().isEmpty() ? "none" : it.key().toStdString()) << '='
                  << it.value();
    }
    std::cout << '\n';
}

// The contacts calls whose answers the stand-in has made ready so far: it logs each call, the
// method as a field, just before it sends the answer (in logged request bodies the quotes are
// escaped, so they cannot match).
int AnsweredContactsCalls(const StandIn& service) {
    return static_cast<int>(service.RequestLogBytes().count(
        "\"method\":\"Контрагент.GetGroupedPersonalisedContacts\""));
}

// Waits until the stand-in has answered `contactsCalls` more contacts calls than `before`, then
// `extraUs` more, and kills the run without warning. The moment is taken from the service, not
// from the run's output, which the program prints in batches. A run that ends first is not
// killed (the caller then sees its exit status); one that never gets there is killed after a
// minute.
void KillAfter(QProcess& cli, const StandIn& service, int before, int contactsCalls, int extraUs) {
    QElapsedTimer waited;
    waited.start();
    // waitForFinished also lets QProcess notice that the program has ended.
    while (AnsweredContactsCalls(service) < before + contactsCalls && !cli.waitForFinished(1) &&
           waited.elapsed() < 60000) {
    }
    ::usleep(static_cast<useconds_t>(extraUs));
    if (cli.state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
    }
}

// Gives every company a site of two pages (the second after 50 ms), each with an address.
QJsonObject WithSites(QJsonObject data) {
    QJsonArray companies = data["companies"].toArray();
    QJsonObject sites;
    for (int i = 0; i < companies.size(); ++i) {
        const QString host = QStringLiteral("site%1.localhost").arg(i);
        QJsonObject entry = companies[i].toObject();
        QJsonArray groups = entry["contacts"].toArray();
        QJsonArray rows = groups[0].toArray();
        QJsonObject contact = rows[0].toObject();
        contact["Sites"] = QJsonArray{"http://" + host + ":{SITE_PORT}/"};
        rows[0] = contact;
        groups[0] = rows;
        entry["contacts"] = groups;
        companies[i] = entry;
        sites[host] = QJsonObject{
            {"/", QJsonObject{{"body", "<a href=\"/contacts\">Контакты</a> office@" + host}}},
            {"/contacts", QJsonObject{{"body", "sales@" + host}, {"delay_ms", 50}}}};
    }
    data["companies"] = companies;
    data["sites"] = sites;
    return data;
}

// Kills runs at random moments: each leaves only complete lines, and the next run works.
void KillRunsAtRandom(const QJsonObject& data, int count, const QByteArray& settings, int rounds) {
    StandIn service(data);
    WorkFolder folder;
    PrepareFolder(folder);
    folder.Write("settings.ini", settings);
    std::mt19937 random(424242);
    std::uniform_int_distribution<int> companies(1, count - 1);
    std::uniform_int_distribution<int> extraUs(0, 3000);
    for (int round = 0; round < rounds; ++round) {
        const int after = companies(random);
        const int extra = extraUs(random);
        SCOPED_TRACE("round " + std::to_string(round) + ": killed after " + std::to_string(after) +
                     " answered contacts calls and " + std::to_string(extra) + " us");
        const QStringList before = folder.Matching("data*.tab");
        const int answered = AnsweredContactsCalls(service);
        const CliResult killed = RunCli(
            folder, "categories", service,
            CliOptions{{},
                       [&](QProcess& cli) { KillAfter(cli, service, answered, after, extra); }});
        EXPECT_EQ(killed.exitCode, -1);
        const QStringList afterKill = folder.Matching("data*.tab");
        ASSERT_EQ(afterKill.size(), before.size() + 1);
        for (const QString& name : afterKill) {
            const QStringList lines = CompleteTableLines(folder.File(name));
            EXPECT_LE(lines.size(), count + 1);
            if (!before.contains(name)) {
                std::cout << "round " << round << ": killed after " << after
                          << " answered contacts calls and " << extra << " us, " << lines.size() - 1
                          << " rows kept\n";
            }
        }

        const CliResult next = RunCli(folder, "categories", service);
        ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
        const QStringList afterNext = folder.Matching("data*.tab");
        ASSERT_EQ(afterNext.size(), afterKill.size() + 1);
        QStringList added = afterNext;
        for (const QString& name : afterKill) {
            added.removeAll(name);
        }
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(CompleteTableLines(folder.File(added.front())).size(), count + 1);
        EXPECT_TRUE(next.LogMessages().last().startsWith(": Работа завершена"));
    }
}

TEST(CrashSafety, KilledRunsLeaveCompleteLinesAndTheNextRunWorks) {
    KillRunsAtRandom(ManyCompanies(60), 60, "[Settings]\r\nInterval=0\r\nScanSites=0\r\n", 10);
}

// Rows waiting for their site visits are written whole and once, or not at all.
TEST(CrashSafety, KilledRunsWithSiteWorkersLeaveCompleteLines) {
    KillRunsAtRandom(WithSites(ManyCompanies(60)), 60,
                     "[Settings]\r\nInterval=0\r\nScanSites=1\r\nScanPages=2\r\nSiteWorkers=4\r\n",
                     6);
}

int CardIndexOf(const LoggedRequest& r) {
    static const QRegularExpression id(R"("ИдО":-(\d+))");
    const QRegularExpressionMatch m = id.match(r.body);
    return m.hasMatch() ? m.captured(1).toInt() - 5000000 : -1;
}

// A run stopped or killed midway, then started again with the earlier tables skipped: every
// company is in one of the two tables, once, and the second run asks no card of the first's.
TEST(ContinueHarvest, TheNextRunSkipsTheCompaniesOfEarlierTables) {
    const int count = 60;
    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        StandIn service(ManyCompanies(count));
        WorkFolder folder;
        PrepareFolder(folder);
        const CliResult first = RunCli(
            folder, "categories", service,
            CliOptions{{}, [&](QProcess& cli) {
                           while (AnsweredContactsCalls(service) < 25 && !cli.waitForFinished(1)) {
                           }
                           ::kill(static_cast<pid_t>(cli.processId()), signal);
                       }});
        EXPECT_EQ(first.exitCode, signal == SIGINT ? 128 + SIGINT : -1);
        const QStringList firstTables = folder.Matching("data*.tab");
        ASSERT_EQ(firstTables.size(), 1);
        const QStringList firstRows = CompleteTableLines(folder.File(firstTables[0])).mid(1);
        ASSERT_GT(firstRows.size(), 0);
        ASSERT_LT(firstRows.size(), count);
        const qsizetype requestsBefore = service.Requests().size();

        folder.Write("settings.ini",
                     "[Settings]\r\nInterval=0\r\nScanSites=0\r\nSkipExported=1\r\n");
        const CliResult second = RunCli(folder, "categories", service);
        ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
        EXPECT_TRUE(second.LogMessages().contains(
            ": В таблицах data*.tab (1) найдено " + QString::number(firstRows.size()) +
            " ИНН выгруженных ранее организаций, они не будут загружаться."));
        QStringList secondTables = folder.Matching("data*.tab");
        secondTables.removeAll(firstTables[0]);
        ASSERT_EQ(secondTables.size(), 1);
        const QStringList secondRows = CompleteTableLines(folder.File(secondTables[0])).mid(1);
        EXPECT_EQ(firstRows.size() + secondRows.size(), count);
        // The last line on standard error gives the totals.
        EXPECT_TRUE(second.err.startsWith(QStringLiteral("Готово: записано %1 · пропущено %2 · ")
                                              .arg(secondRows.size())
                                              .arg(firstRows.size())))
            << second.err.toStdString();

        const qsizetype innColumn = kInn;
        QMap<QString, int> seen;
        QSet<int> firstIndexes;
        for (const QString& row : firstRows) {
            const QString inn = row.split('\t').value(innColumn);
            seen[inn] += 1;
            firstIndexes.insert(inn.mid(3, 8).toInt() - 10000000);
        }
        for (const QString& row : secondRows) {
            seen[row.split('\t').value(innColumn)] += 1;
        }
        EXPECT_EQ(seen.size(), count);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        }
        int cardCalls = 0;
        for (const LoggedRequest& r : service.Requests().mid(requestsBefore)) {
            if (r.method == "ContractorCard.Read") {
                ++cardCalls;
                ASSERT_GE(CardIndexOf(r), 0) << r.body.toStdString();
                EXPECT_FALSE(firstIndexes.contains(CardIndexOf(r))) << r.body.toStdString();
            }
        }
        EXPECT_EQ(cardCalls, count - firstRows.size());
    }
}

// For a child that runs as root: without the capabilities that override file permissions, so
// that a read-only folder is read-only for it too. A child of another user has none to drop.
void DropPermissionOverrides() {
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    }
}

// A file system that is full after `bytes`: writes beyond it fail with EFBIG, and the signal
// that would kill the writer instead is ignored (an ignored signal stays so across exec).
void LimitFileSize(rlim_t bytes) {
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
}

class DiskTrouble : public ::testing::Test {
  protected:
    void SetUp() override { PrepareFolder(folder_); }
    WorkFolder folder_;
};

TEST_F(DiskTrouble, AFolderWhereTheTableCannotBeCreated) {
    StandIn service(ManyCompanies(3));
    // A saved session, so that the run reaches its table without writing cookies.txt first.
    folder_.Write("cookies.txt", "sid=preseeded-session; Path=/\r\n");
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // The same child set-up must be unable to create a file there, or the test means nothing.
    QProcess probe;
    probe.setChildProcessModifier(DropPermissionOverrides);
    probe.start("/bin/sh", {"-c", "echo > \"$0/probe\"", folder_.path()});
    probe.waitForFinished();
    if (probe.exitCode() == 0) {
        QFile::setPermissions(folder_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this process cannot make a folder read-only for its child";
    }

    // The reasons are Russian whatever the locale the program runs under.
    for (const QString locale : {"ru_RU.UTF-8", "C.UTF-8"}) {
        SCOPED_TRACE(locale.toStdString());
        CliOptions options;
        options.beforeStart = [locale](QProcess& cli) {
            cli.setChildProcessModifier(DropPermissionOverrides);
            QProcessEnvironment env = cli.processEnvironment();
            env.insert("LC_ALL", locale);
            env.insert("LANG", locale);
            cli.setProcessEnvironment(env);
        };
        const CliResult run = RunCli(folder_, "categories", service, options);
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_TRUE(run.LastLine().startsWith("Ошибка: Не удалось создать файл " + folder_.path()))
            << run.err.toStdString();
        // The table's error first; the log file, in the same folder, fails after it (the run's
        // totals follow).
        const QString folder = QRegularExpression::escape(folder_.path());
        const QRegularExpression said(
            "^Не удалось создать файл " + folder + "data-?\\d+\\.tab: Отказано в доступе\n" +
            "Не удалось создать файл " + folder + "log--?\\d+\\.txt: Отказано в доступе\n");
        EXPECT_TRUE(said.match(run.err).hasMatch()) << run.err.toStdString();
    }
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(folder_.Matching("data*").isEmpty());
    EXPECT_EQ(service.Count("ContractorCard.Read"), 0);
}

TEST_F(DiskTrouble, AFullDiskInTheMiddleOfARunKeepsEveryRowWrittenBefore) {
    const int count = 60;
    const int kept = 20;
    StandIn service(ManyCompanies(count));
    WorkFolder cleanFolder;
    PrepareFolder(cleanFolder);
    const CliResult cleanRun = RunCli(cleanFolder, "categories", service);
    ASSERT_EQ(cleanRun.exitCode, 0) << cleanRun.out.right(3000).toStdString();
    const QByteArray full = ReadTestFile(cleanFolder.TablePath());
    // Room for the header and `kept` rows, and half of the next one.
    qsizetype end = full.indexOf("\r\n") + 2;
    for (int i = 0; i < kept; ++i) {
        end = full.indexOf("\r\n", end) + 2;
    }
    const qsizetype nextEnd = full.indexOf("\r\n", end) + 2;
    const auto limit = static_cast<rlim_t>(end + (nextEnd - end) / 2);

    const CliResult run =
        RunCli(folder_, "categories", service,
               CliOptions{[limit](QProcess& cli) {
                              cli.setChildProcessModifier([limit] { LimitFileSize(limit); });
                          },
                          {},
                          60000});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.LastLine().startsWith("Ошибка: Не удалось записать в файл " + folder_.path()))
        << run.err.toStdString();
    const QRegularExpression said("Не удалось записать в файл " +
                                  QRegularExpression::escape(folder_.path()) +
                                  "data-?\\d+\\.tab: Файл слишком велик\n");
    EXPECT_TRUE(said.match(run.err).hasMatch()) << run.err.toStdString();
    EXPECT_EQ(ReadTestFile(folder_.TablePath()), full.left(end));
    // The company whose row could not be written (number `kept`, counting from 0) was asked
    // once, and none after it.
    EXPECT_EQ(run.LogMessages().count(kCardLine + "ООО Ромашка " + QString::number(kept) + "]"), 1);
    EXPECT_EQ(run.LogMessages().filter(kCardLine).size(), kept + 1);
}

// Whatever size the disk lets a file reach, every file a run writes is complete or not there
// (cookies.txt: complete, or as it was), and no success is reported for one that failed.
TEST_F(DiskTrouble, NoSizeOfAFullDiskLeavesACutFileOrAFalseSuccess) {
    StandIn service(ManyCompanies(40));
    const QByteArray oldCookies = "sid=preseeded-session; Path=/\r\n";
    WorkFolder cleanFolder;
    PrepareFolder(cleanFolder);
    cleanFolder.Write("cookies.txt", oldCookies);
    const CliResult cleanRun = RunCli(cleanFolder, "categories", service);
    ASSERT_EQ(cleanRun.exitCode, 0) << cleanRun.err.toStdString();
    const QByteArray newCookies = ReadTestFile(cleanFolder.File("cookies.txt"));
    const QStringList cleanWorkbooks = cleanFolder.Matching("data*.xlsx");
    ASSERT_EQ(cleanWorkbooks.size(), 1);
    const qint64 workbookSize = QFileInfo(cleanFolder.File(cleanWorkbooks[0])).size();

    for (qint64 limit = 16; limit < workbookSize * 6; limit = limit * 3 / 2) {
        SCOPED_TRACE("files up to " + std::to_string(limit) + " bytes");
        WorkFolder folder;
        PrepareFolder(folder);
        folder.Write("cookies.txt", oldCookies);
        CliOptions options;
        options.beforeStart = [limit](QProcess& cli) {
            cli.setChildProcessModifier([limit] { LimitFileSize(rlim_t(limit)); });
        };
        options.timeoutMs = 60000;
        const CliResult run = RunCli(folder, "categories", service, options);
        const QByteArray cookies = ReadTestFile(folder.File("cookies.txt"));
        EXPECT_TRUE(cookies == oldCookies || cookies == newCookies) << cookies.toStdString();
        for (const QString& log : folder.Matching("log-*.txt")) {
            const QString text = QString::fromUtf8(ReadTestFile(folder.File(log)));
            EXPECT_TRUE(
                text.endsWith(": Работа завершена, лог записан в " + folder.File(log) + "\r\n"))
                << "cut log " << log.toStdString();
        }
        const QStringList workbooks = folder.Matching("data*.xlsx");
        const bool reportedDone = run.out.contains(": Файл с результатами ");
        EXPECT_EQ(workbooks.size(), reportedDone ? 1 : 0) << run.out.right(600).toStdString();
        if (workbooks.size() == 1) {
            const QStringList tables = folder.Matching("data*.tab");
            ASSERT_EQ(tables.size(), 1);
            const qsizetype rows = CompleteTableLines(folder.File(tables[0])).size();
            try {
                EXPECT_EQ(ReadFirstSheet(folder.File(workbooks[0])).RowCount(), rows);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "cut workbook: " << e.what();
            }
        }
        // Success is reported exactly when the table, the workbook and the log were all written.
        const bool allWritten = workbooks.size() == 1 && folder.Matching("log-*.txt").size() == 1;
        EXPECT_EQ(run.exitCode == 0, allWritten) << run.err.toStdString();
        EXPECT_EQ(run.LastLine().startsWith("Готово: "), allWritten) << run.err.toStdString();
        if (!reportedDone && !folder.Matching("data*.tab").isEmpty() &&
            run.out.contains(": Запускаем формирование файла Excel...")) {
            EXPECT_TRUE(run.out.contains(": Ошибка: ")) << run.out.right(600).toStdString();
        }
    }
}

}  // namespace
}  // namespace orgvizor::testing
