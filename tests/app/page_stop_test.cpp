// A stop that comes while a search page is walked: the rows that need no service call (taken
// already, in skip.txt, in an earlier table) are passed over as quickly as the others, so the
// stop is checked at every row, not only at the next call.

#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>

#include "in_process_run.h"

namespace orgvizor::testing {
namespace {

// Asks for the stop as the page's first row comes up, as a user's stop may come at any row.
class StopAtFirstRow : public RunObserver {
  public:
    explicit StopAtFirstRow(RunFlags& flags) : flags_(flags) {}
    void LogLineAppended(const QString& line) override { lines.append(line); }
    void ProgressChanged(int maximum, int position) override {
        if (maximum > 1 && position == 1) {
            flags_.RequestStop();
        }
    }
    QStringList lines;  // with their stamps, which the process's locale forms

  private:
    RunFlags& flags_;
};

constexpr int kPageRows = 30;  // a whole page of the number's search

// The stand-in's data with a page's worth of companies under one taxpayer number.
QJsonObject OneNumberPage(const QString& inn) {
    QJsonObject data = ReadJsonFile(SourcePath("tests/app/data/service.json"));
    const QJsonObject first = data.value("companies").toArray().first().toObject();
    QJsonArray companies;
    for (int i = 0; i < kPageRows; ++i) {
        QJsonObject company = first;
        QJsonObject row = company.value("row").toObject();
        row["ИдентификаторСПП"] = 90000 + i;
        row["ИНН"] = inn;
        row["КПП"] = QString::number(770001001 + i);
        company["row"] = row;
        companies.append(company);
    }
    data["companies"] = companies;
    return data;
}

TEST(PageStop, NoRowOfThePageIsPassedOverAfterTheStop) {
    const QString inn = QStringLiteral("7799999999");
    StandIn service(OneNumberPage(inn));
    WorkFolder folder;
    PrepareInnSearch(folder, inn.toUtf8() + "\r\n");
    folder.Write("skip.txt", inn.toUtf8() + "\r\n");  // every row of the page needs no call

    RunFlags flags;
    FakeClock clock;
    StopAtFirstRow observer(flags);
    const RunOutcome outcome =
        RunInProcess(service, folder, HarvestMode::Inn, observer, flags, clock);

    EXPECT_EQ(outcome.end, RunEnd::Stopped) << outcome.errorText.toStdString();
    EXPECT_EQ(outcome.rowsWritten, 0);
    const QString skipped =
        QStringLiteral(": ИНН ") + inn + QStringLiteral(" найден в файле skip.txt, не выгружаем");
    EXPECT_EQ(observer.lines.filter(skipped).size(), 0) << observer.lines.join('\n').toStdString();
    ASSERT_FALSE(observer.lines.isEmpty());
    EXPECT_TRUE(observer.lines.last().contains(": Работа завершена, лог записан в "));
}

}  // namespace
}  // namespace orgvizor::testing
