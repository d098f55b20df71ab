// The optional company records (extra activity codes, licences, SRO, court cases, fleet) in
// whole runs of orgvizor-cli against the stand-in service.

#include <gtest/gtest.h>

#include <QSet>

#include "harvest/company_row.h"
#include "support/standin_fixture.h"

namespace orgvizor::testing {
namespace {

const char kAllOn[] =
    "[Settings]\r\nInterval=0\r\nScanSites=0\r\nDopOKVED=1\r\nLicenses=1\r\nSRO=1\r\nCourts=1\r\n"
    "Transport=1\r\n";

// Google Test builds a new fixture for each test, so settings or numbers written by one test don't
// reach the next.
class OptionalRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.CopyFrom(SourcePath("tests/app/data/folder"));
        // Written after the copy so that this list is the one in force. The last number has no
        // line end and must still give a row: four numbers and the header make the five rows the
        // tests expect.
        folder_.Write("inns.txt", "7700000001\r\n7700000002\r\n770400000004\r\n7800000105");
    }

    // Row 0 is the header, so companies start at index 1. The split is purely textual: a tab or
    // line break inside a field would shift every later index.
    QList<QStringList> Rows() const {
        QList<QStringList> rows;
        const QString text = QString::fromUtf8(ReadTestFile(folder_.TablePath()));
        for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts)) {
            QStringList fields = line.split('\t');
            for (QString& field : fields) {
                field = field.mid(1, field.size() - 2);  // the quotes around every field
            }
            rows.append(fields);
        }
        return rows;
    }

    // Some method names are Cyrillic, so the literal's bytes are decoded as UTF-8 explicitly.
    int CountOf(const StandIn& service, const char* method) const {
        return service.Count(QString::fromUtf8(method));
    }

    WorkFolder folder_;
};

TEST_F(OptionalRecords, AllOnFillsTheThirtyEightColumns) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    folder_.Write("settings.ini", kAllOn);
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(service.Mismatches(), QStringList());

    const QByteArray table = ReadTestFile(folder_.TablePath());
    const QString expectedPath = SourcePath("tests/app/expected/options-on.tab");
    // With this variable set, the run's own table becomes the expected file and the comparison
    // below has nothing left to catch; the checks on single cells still apply.
    if (qEnvironmentVariableIsSet("ORGVIZOR_UPDATE_EXPECTED")) {
        WriteTestFile(expectedPath, table);
    }
    EXPECT_EQ(table, ReadTestFile(expectedPath));

    const QList<QStringList> rows = Rows();
    // Stops the test here on a wrong row count, since the checks below index rows 0 to 4 directly.
    ASSERT_EQ(rows.size(), 5);
    for (const QStringList& row : rows) {
        EXPECT_EQ(row.size(), kFleetColumnCount);
    }
    EXPECT_EQ(rows[0].mid(kCars),
              (QStringList{"Легковые", "Грузовые", "Коммерческие", "Автобусы", "Спецтехника"}));
    const QStringList& shield = rows[1];
    // An empty value keeps the text around it: "[]" here, and "Л-0002 от : " for a licence without
    // date or activity.
    EXPECT_EQ(shield[kExtraActivities], "[62.01],[43.21],[]");
    EXPECT_EQ(shield[kLicences],
              "Л-0001 от 2019-01-01: Частная охранная деятельность|Л-0002 от : ");
    EXPECT_EQ(shield[kSro],
              "СРО 'Охрана' с 2018-05-01: Действует|СРО Строители с 2010-01-01: Не действует|"
              "СРО Проект с 2011-02-02: ");
    EXPECT_EQ(shield[kDefendantCount], "0");  // defendant count "0": no request, an empty list
    EXPECT_EQ(shield[kDefendantCases], "");
    // The count is not the length of the list: 3 here, while the next cell holds two cases.
    EXPECT_EQ(shield[kPlaintiffCount], "3");
    EXPECT_EQ(shield[kPlaintiffCases],
              "Тип: Арбитражное, Дата: 2021-02-03, Номер: А40-1/2021, Категория: Взыскание долга, "
              "Сумма: 15000.5, Статус: Завершено, Дата инстанции: 2021-03-04|"
              "Тип: Арбитражное, Дата: 2022-01-01, Номер: А40-2/2022, Категория: , Сумма: , "
              "Статус: Рассматривается, Дата инстанции: ");
    // Categories without a figure stay empty rather than becoming "0".
    EXPECT_EQ(shield.mid(kCars), (QStringList{"4", "", "", "", "1"}));
    // No court counts on the card: both sides are asked; a stages text that is not JSON gives
    // no instance date.
    EXPECT_EQ(rows[2][kDefendantCases],
              "Тип: Гражданское, Дата: 2019-09-09, Номер: 2-100/2019, Категория: Иск, "
              "Сумма: 0, Статус: Завершено, Дата инстанции: ");
    // Fleet size "abc" and 0: no fleet request, empty fleet fields.
    EXPECT_EQ(rows[3].mid(kCars), QStringList(kFleetCategoryCount));
    // A list built from a number holds that many null strings, which compare equal to empty cells.
    EXPECT_EQ(rows[4].mid(kCars), QStringList(kFleetCategoryCount));

    // ООО "Щит" is asked about as plaintiff only, which gives the 1; the other three companies are
    // asked about on both sides.
    EXPECT_EQ(CountOf(service, "CourtProcess.ContractorCourtCaseList"), 7);  // 1 + 2 + 2 + 2
    EXPECT_EQ(CountOf(service, "ContractorTransport.GetListGroupedByType"), 1);
    EXPECT_EQ(CountOf(service, "Контрагент.ВидДеятельностиСписок"), 4);
    const QStringList log = run.LogMessages();
    EXPECT_TRUE(log.contains(": Загружаем дела компании [ООО \"Щит\"] как истца"));
    EXPECT_FALSE(log.contains(": Загружаем дела компании [ООО \"Щит\"] как ответчика"));
    EXPECT_TRUE(log.contains(": Загружаем автопарк компании [ООО \"Щит\"]"));
}

TEST_F(OptionalRecords, AllOffAsksOnlyForSearchCardAndContacts) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    // No settings are written here, so the copied folder's own file decides which options are off.
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0);
    QSet<QString> methods;
    for (const LoggedRequest& r : service.Requests()) {
        if (!r.method.isEmpty()) {
            methods.insert(r.method);
        }
    }
    // Comparing whole sets catches an extra method as well as a missing one; repeated calls
    // collapse into one entry.
    EXPECT_EQ(methods,
              (QSet<QString>{"SAP.Authenticate", "ContractorAddressee.List", "ContractorCard.Read",
                             "Контрагент.GetGroupedPersonalisedContacts"}));
    const QList<QStringList> rows = Rows();
    ASSERT_EQ(rows.size(), 5);
    for (const QStringList& row : rows.mid(1)) {
        // Checked before the cells are indexed; with the fleet off, its columns are absent rather
        // than filled with the "off" text.
        ASSERT_EQ(row.size(), kBaseColumnCount);
        for (int column :
             {kSiteEmails, kExtraActivities, kLicences, kSro, kDefendantCases, kPlaintiffCases}) {
            EXPECT_EQ(row[column], "Выгрузка отключена") << column;
        }
    }
}

TEST_F(OptionalRecords, FailedListAttemptsAndAnswersWithoutData) {
    // The faults are added to the copy in memory, so the data file shared with the other tests
    // stays as it is.
    QJsonObject data = ReadJsonFile(SourcePath("tests/app/data/service.json"));
    // Licences fail once with an error status and are asked again; each attempt starts its
    // column afresh, so the items appear once. The first SRO answer arrives cut short: a failed
    // transfer, asked again. An activity-code answer that is no JSON at all is an answer
    // without data: no second request.
    data["faults"] = QJsonArray{
        QJsonObject{{"method", "Лицензия.GroupedSamplesList"},
                    {"attempts", QJsonArray{1}},
                    {"kind", "status"},
                    {"status", 502}},
        QJsonObject{
            {"method", "MemberView.List"}, {"attempts", QJsonArray{1}}, {"kind", "truncated"}},
        QJsonObject{{"method", "Контрагент.ВидДеятельностиСписок"}, {"kind", "not_json"}}};
    StandIn service(data);
    folder_.Write("settings.ini", kAllOn);
    // With a single company, each count below is its number of attempts: 2 means one failure and
    // one repeat.
    folder_.Write("inns.txt", "7700000001");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.LogMessages().count(": Загружаем лицензии компании [ООО \"Щит\"]"), 2);
    EXPECT_EQ(run.LogMessages().count(": HTTP/1.1 502 Bad Gateway"), 1);
    // Columns are given by number here: 26 licences, 27 SRO, 17 activity codes. A change in column
    // order must be carried over to these checks.
    EXPECT_EQ(Rows()[1][26], "Л-0001 от 2019-01-01: Частная охранная деятельность|Л-0002 от : ");
    EXPECT_EQ(CountOf(service, "MemberView.List"), 2);
    EXPECT_EQ(run.LogMessages().count(": Ответ сервиса оборван"), 1);
    EXPECT_EQ(Rows()[1][27],
              "СРО 'Охрана' с 2018-05-01: Действует|СРО Строители с 2010-01-01: Не действует|"
              "СРО Проект с 2011-02-02: ");
    EXPECT_EQ(CountOf(service, "Контрагент.ВидДеятельностиСписок"), 1);
    // Empty, not "Выгрузка отключена": the option is on, but the answer held no data.
    EXPECT_EQ(Rows()[1][17], "");
}

}  // namespace
}  // namespace orgvizor::testing
