// The files a run writes and reads against the stand-in: a run's new files never take a name
// that is taken, and a continued harvest tells a branch from its head office.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "common/shown_path.h"
#include "common/text_file.h"
#include "in_process_run.h"

namespace orgvizor::testing {
namespace {

// Plants a file under the log's name as the run reaches its end, where that name is taken.
class PlantingObserver : public RunObserver {
  public:
    explicit PlantingObserver(std::function<void()> atEnd) : atEnd_(std::move(atEnd)) {}
    void LogLineAppended(const QString&) override {}
    void StartEnabled(bool enabled) override {
        if (enabled && atEnd_) {
            atEnd_();
        }
    }

  private:
    std::function<void()> atEnd_;
};

// Names that the clock gives are taken by files of earlier runs (after a reboot the tick count
// starts again): an earlier table under the table's name, a workbook under the next one's
// workbook name, a log under the log's name. The run passes each over for the next free name
// and leaves every earlier file as it was.
TEST(RunFiles, ATakenNameIsPassedOverAndNothingIsOverwritten) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    WorkFolder folder;
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    folder.Write("inns.txt", "7700000001\r\n");
    folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\n");
    FakeClock clock;
    const QByteArray earlier = "earlier run's file";
    folder.Write("data1000000.tab", earlier);
    folder.Write("data1000001.xlsx", earlier);
    QString plantedLog;
    PlantingObserver observer([&] {
        plantedLog = folder.File("log-" + TickAsSignedText(clock.now) + ".txt");
        WriteTestFile(plantedLog, earlier);
    });

    RunFlags flags;
    const RunOutcome outcome =
        RunInProcess(service, folder, HarvestMode::Inn, observer, flags, clock);

    EXPECT_FALSE(outcome.errorEscaped) << outcome.errorText.toStdString();
    EXPECT_EQ(outcome.rowsWritten, 1);
    EXPECT_EQ(outcome.tablePath, folder.File("data1000002.tab"));
    EXPECT_TRUE(QFile::exists(folder.File("data1000002.xlsx")));
    ASSERT_FALSE(plantedLog.isEmpty());
    EXPECT_NE(outcome.logPath, plantedLog);
    EXPECT_TRUE(outcome.logPath.startsWith(folder.File("log-"))) << outcome.logPath.toStdString();
    EXPECT_TRUE(ReadTestFile(outcome.logPath).contains("data1000002.tab"));
    for (const QString& name : {QString("data1000000.tab"), QString("data1000001.xlsx")}) {
        EXPECT_EQ(ReadTestFile(folder.File(name)), earlier) << name.toStdString();
    }
    EXPECT_EQ(ReadTestFile(plantedLog), earlier);
}

// Calls `seen` with each log line as the run appends it.
class LineObserver : public RunObserver {
  public:
    explicit LineObserver(std::function<void(const QString&)> seen) : seen_(std::move(seen)) {}
    void LogLineAppended(const QString& line) override { seen_(line); }

  private:
    std::function<void(const QString&)> seen_;
};

// A run stopped because the program is about to be ended (a closed console, the session's end)
// puts its log under its final name before it makes the workbook, ending as the system's kill
// during the workbook would leave it; once the workbook is written, the log is the one an
// ordinary stop writes. An ordinary stop writes the log after the workbook.
TEST(RunFiles, AStopBeforeTheProgramsEndWritesTheLogBeforeTheWorkbook) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    for (const bool beforeExit : {true, false}) {
        SCOPED_TRACE(beforeExit ? "the program's end is near" : "an ordinary stop");
        WorkFolder folder;
        folder.CopyFrom(SourcePath("tests/app/data/folder"));
        folder.Write("inns.txt", "7700000001\r\n7700000002\r\n7800000105\r\n");
        folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\n");
        FakeClock clock;
        RunFlags flags;
        QStringList logsAtTheWorkbook;
        QStringList partsAtTheWorkbook;
        QStringList logAtTheWorkbook;
        LineObserver observer([&](const QString& line) {
            if (line.contains("[ЧОП Альфа]") && !flags.Stopping()) {  // the first row is written
                beforeExit ? flags.RequestStopBeforeExit() : flags.RequestStop();
            }
            if (line.endsWith(": Запускаем формирование файла Excel...")) {
                logsAtTheWorkbook = folder.Matching("log-*.txt");
                partsAtTheWorkbook = folder.Matching("log-*.part");
                if (logsAtTheWorkbook.size() == 1) {
                    logAtTheWorkbook =
                        SplitLines(DecodeText(ReadTestFile(folder.File(logsAtTheWorkbook[0]))));
                }
            }
        });
        const RunOutcome outcome =
            RunInProcess(service, folder, HarvestMode::Inn, observer, flags, clock);

        EXPECT_EQ(outcome.end, RunEnd::Stopped);
        EXPECT_EQ(outcome.rowsWritten, 1);
        EXPECT_TRUE(QFile::exists(WorkbookPathFor(outcome.tablePath)));
        const QStringList log = SplitLines(DecodeText(ReadTestFile(outcome.logPath)));
        ASSERT_GE(log.size(), 3);
        EXPECT_EQ(log.filter(": Файл сформирован, в нем ").size(), 1)
            << log.join('\n').toStdString();
        EXPECT_TRUE(log.last().contains(": Работа завершена, лог записан в "));
        EXPECT_TRUE(log.filter("не сформирован").isEmpty());
        EXPECT_TRUE(folder.Matching("log-*.part").isEmpty());
        if (!beforeExit) {
            EXPECT_TRUE(logsAtTheWorkbook.isEmpty());
            EXPECT_EQ(partsAtTheWorkbook.size(), 1);
            continue;
        }
        EXPECT_TRUE(partsAtTheWorkbook.isEmpty());
        ASSERT_EQ(logsAtTheWorkbook.size(), 1);
        EXPECT_EQ(folder.File(logsAtTheWorkbook[0]), outcome.logPath);
        // The lines before the workbook's, byte for byte, then the ending of a killed run.
        ASSERT_GE(logAtTheWorkbook.size(), 2);
        const qsizetype before = logAtTheWorkbook.size() - 2;
        EXPECT_EQ(logAtTheWorkbook.mid(0, before), log.mid(0, before));
        EXPECT_TRUE(logAtTheWorkbook[before].endsWith(
            ": Файл Excel не сформирован: программа завершена до его записи, собранное - в "
            "таблице " +
            ShownPath(outcome.tablePath)))
            << logAtTheWorkbook[before].toStdString();
        EXPECT_TRUE(logAtTheWorkbook.last().endsWith(": Работа завершена, лог записан в " +
                                                     ShownPath(outcome.logPath)));
    }
}

// The branches of one company share its taxpayer number, each with a KPP of its own. A harvest
// broken off after the first branch, then continued with the earlier tables skipped, writes
// every other branch: the two tables together hold what one whole run writes.
TEST(RunFiles, AContinuedHarvestWritesTheBranchesOfAnExportedCompany) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    WorkFolder folder;
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    QFile::remove(folder.File("skip.txt"));
    folder.Write("inns.txt", "7711111111\r\n");
    folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\n");
    const CliResult whole = RunCli(folder, "inn", service);
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const QStringList tables = QDir(folder.path()).entryList({"data*.tab"}, QDir::Files);
    ASSERT_EQ(tables.size(), 1);
    const QByteArray wholeTable = ReadTestFile(folder.File(tables[0]));
    const QList<QByteArray> lines = wholeTable.split('\n');
    ASSERT_GT(lines.size(), 3);  // the header, the branches, nothing after the last line end
    for (const QString& name : QDir(folder.path()).entryList({"data*", "log-*"}, QDir::Files)) {
        QFile::remove(folder.File(name));
    }
    // The harvest as broken off: the header and the first branch.
    folder.Write("data1.tab", lines[0] + '\n' + lines[1] + '\n');

    folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\nSkipExported=1\r\n");
    const CliResult next = RunCli(folder, "inn", service);
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    const QStringList log = next.LogMessages();
    EXPECT_TRUE(
        log.contains(": В таблицах data*.tab (1) найдено 1 ИНН выгруженных ранее "
                     "организаций, они не будут загружаться."));
    EXPECT_EQ(log.count(": ИНН 7711111111 выгружен ранее, не выгружаем"), 1);
    QStringList after = QDir(folder.path()).entryList({"data*.tab"}, QDir::Files);
    after.removeAll("data1.tab");
    ASSERT_EQ(after.size(), 1);
    const QByteArray nextTable = ReadTestFile(folder.File(after[0]));
    EXPECT_EQ(lines[0] + '\n' + lines[1] + '\n' + nextTable.mid(lines[0].size() + 1), wholeTable);
}

// Companies without a taxpayer number share one card link (".../contragents/null"): a continued
// harvest passes over the one an earlier table holds, told by its name and address as well, and
// writes the other, each once.
TEST(RunFiles, AContinuedHarvestTellsCompaniesWithoutANumberApart) {
    QJsonObject data = ReadJsonFile(SourcePath("tests/app/data/service.json"));
    QJsonArray companies = data.value("companies").toArray();
    const QJsonObject model = companies.first().toObject();
    const struct {
        int id;
        const char* name;
        const char* address;
    } unnumbered[] = {{150, "Товарищество Первое", "г. Москва, ул. Первая, д. 1"},
                      {151, "Товарищество Второе", "г. Москва, ул. Вторая, д. 2"}};
    for (const auto& u : unnumbered) {
        QJsonObject company = model;
        QJsonObject row = company.value("row").toObject();
        row["ИдентификаторСПП"] = u.id;
        row["ИНН"] = QJsonValue::Null;
        row["КПП"] = QJsonValue::Null;
        row["Название"] = QString::fromUtf8(u.name);
        row["Адрес"] = QString::fromUtf8(u.address);
        company["row"] = row;
        companies.append(company);
    }
    data["companies"] = companies;
    StandIn service(data);
    WorkFolder folder;
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    folder.Write("selection1.txt", "      Москва\r\n");
    folder.Write("selection2.txt", "Охрана\r\n");
    folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\n");
    const CliResult whole = RunCli(folder, "categories", service);
    ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const QList<QByteArray> lines = ReadTestFile(folder.TablePath()).split('\n');
    QByteArray first;
    for (const QByteArray& line : lines) {
        if (line.contains("Товарищество Первое")) {
            first = line;
        }
    }
    ASSERT_FALSE(first.isEmpty());
    for (const QString& name : QDir(folder.path()).entryList({"data*", "log-*"}, QDir::Files)) {
        QFile::remove(folder.File(name));
    }
    folder.Write("data1.tab", lines[0] + '\n' + first + '\n');

    folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\nSkipExported=1\r\n");
    const CliResult next = RunCli(folder, "categories", service);
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    const QStringList log = next.LogMessages();
    EXPECT_EQ(log.count(": Компания Товарищество Первое без ИНН выгружена ранее (совпали карточка "
                        "https://sbis.ru/contragents/null, название и адрес), не выгружаем"),
              1)
        << log.join('\n').toStdString();
    QStringList after = QDir(folder.path()).entryList({"data*.tab"}, QDir::Files);
    after.removeAll("data1.tab");
    ASSERT_EQ(after.size(), 1);
    const QByteArray nextTable = ReadTestFile(folder.File(after[0]));
    EXPECT_FALSE(nextTable.contains("Товарищество Первое"));
    EXPECT_EQ(nextTable.count("Товарищество Второе"), 1);
}

}  // namespace
}  // namespace orgvizor::testing
