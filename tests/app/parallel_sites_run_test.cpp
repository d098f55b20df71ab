// Whole runs of orgvizor-cli that visit company sites on several workers: the table is the one
// a run with one visit at a time writes, each visit's log lines come as one block under its
// company's name, and a stop ends a silent site's page at once.

#include <signal.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QMap>
#include <QThread>

#include "harvest/company_row.h"
#include "site_visit_lines.h"
#include "support/standin_fixture.h"

namespace orgvizor::testing {
namespace {

QString Between(const QString& text, const QString& before, const QString& after) {
    const qsizetype from = text.indexOf(before) + before.size();
    return text.mid(from, text.lastIndexOf(after) - from);
}

// The visit lines of each company. One visit at a time: they follow the company's card and
// contacts lines. Several: they come as a block under ": Сайт компании NAME:", and no visit line
// stands anywhere else.
QMap<QString, QStringList> VisitLinesByCompany(const QStringList& log, bool inBlocks) {
    QMap<QString, QStringList> byCompany;
    QString company;
    bool inBlock = false;
    for (const QString& message : log) {
        if (message.startsWith(": Загружаем карточку компании [")) {
            company = Between(message, "[", "]");
        } else if (message.startsWith(": Сайт компании ")) {
            company = Between(message, ": Сайт компании ", ":");
            inBlock = true;
            byCompany[company];
            continue;
        }
        if (!IsVisitLine(message)) {
            inBlock = false;
            continue;
        }
        EXPECT_EQ(inBlock, inBlocks) << message.toStdString();
        byCompany[company].append(message);
    }
    return byCompany;
}

struct Harvest {
    const char* what;
    QString data;    // the stand-in's data file
    QString folder;  // the fixture folder of the working folder
    QString mode;
    QByteArray inns;      // inns.txt when not empty
    QByteArray settings;  // without SiteWorkers
};

const Harvest kHarvests[] = {
    {"sites of every kind", "tests/app/data/sites.json", "tests/app/data/folder", "inn", kSiteInns,
     "[Settings]\r\nInterval=0\r\nScanSites=1\r\nScanPages=5\r\n"},
    {"the demo data",
     "tools/demo/standin-data.json",
     "tools/demo",
     "categories",
     {},
     "[Settings]\r\nScanSites=1\r\nScanPages=3\r\nInterval=0\r\nDopOKVED=1\r\nLicenses=1\r\n"
     "SRO=1\r\nCourts=1\r\nTransport=1\r\n"},
};

struct Outcome {
    CliResult run;
    QByteArray table;
};

Outcome RunWithWorkers(const Harvest& h, const StandIn& service, int workers) {
    WorkFolder folder;
    folder.CopyFrom(SourcePath(h.folder));
    if (!h.inns.isEmpty()) {
        folder.Write("inns.txt", h.inns);
    }
    folder.Write("settings.ini",
                 h.settings + "SiteWorkers=" + QByteArray::number(workers) + "\r\n");
    Outcome outcome{RunCli(folder, h.mode, service), {}};
    outcome.table = ReadTestFile(folder.TablePath());
    return outcome;
}

TEST(ParallelSites, TheTableOfOneVisitAtATimeAndEachVisitsLinesInABlock) {
    for (const Harvest& h : kHarvests) {
        SCOPED_TRACE(h.what);
        StandIn service(ReadJsonFile(SourcePath(h.data)));
        const Outcome alone = RunWithWorkers(h, service, 1);
        ASSERT_EQ(alone.run.exitCode, 0) << alone.run.err.toStdString();
        const QMap<QString, QStringList> aloneLines =
            VisitLinesByCompany(alone.run.LogMessages(), false);
        ASSERT_GE(aloneLines.size(), 3);
        for (const int workers : {4, 8}) {
            SCOPED_TRACE(workers);
            const Outcome parallel = RunWithWorkers(h, service, workers);
            ASSERT_EQ(parallel.run.exitCode, 0) << parallel.run.err.toStdString();
            EXPECT_EQ(parallel.table, alone.table);
            EXPECT_EQ(VisitLinesByCompany(parallel.run.LogMessages(), true), aloneLines);
        }
        EXPECT_EQ(service.Mismatches(), QStringList());
    }
}

// The sites data with the third company's site never answering.
QJsonObject WithSilentSite(QJsonObject data) {
    QJsonArray companies = data["companies"].toArray();
    QJsonObject entry = companies[2].toObject();
    entry["contacts"] = QJsonArray{
        QJsonArray{QJsonObject{{"Name", "Приёмная"},
                               {"Phones", QJsonValue()},
                               {"Emails", QJsonValue()},
                               {"Sites", QJsonArray{"http://silent.localhost:{SITE_PORT}/"}}}}};
    companies[2] = entry;
    data["companies"] = companies;
    QJsonObject sites = data["sites"].toObject();
    sites["silent.localhost"] =
        QJsonObject{{"/", QJsonObject{{"body", "late@silent.ru"}, {"delay_ms", 60000}}}};
    data["sites"] = sites;
    return data;
}

int AnsweredContactsCalls(const StandIn& service) {
    return static_cast<int>(service.RequestLogBytes().count(
        "\"method\":\"Контрагент.GetGroupedPersonalisedContacts\""));
}

// The lines of a table after its header, with the site server's port as {SITE_PORT}.
QByteArrayList Rows(QByteArray table, int sitePort) {
    table.replace(":" + QByteArray::number(sitePort), ":{SITE_PORT}");
    QByteArrayList lines = table.split('\n');
    lines.removeLast();  // after the last line end
    return lines.mid(1);
}

TEST(ParallelSites, AStopDuringASilentPageEndsTheRunAtOnceWithTheCompleteRows) {
    const QJsonObject data = WithSilentSite(ReadJsonFile(SourcePath("tests/app/data/sites.json")));
    const Harvest& h = kHarvests[0];
    // The rows of a run that is not stopped, but with the silent site left out.
    QByteArrayList fullRows;
    {
        QJsonObject quiet = data;
        QJsonObject sites = quiet["sites"].toObject();
        sites.remove("silent.localhost");  // refused at once: not found
        quiet["sites"] = sites;
        StandIn service(quiet);
        const Outcome full = RunWithWorkers(h, service, 1);
        ASSERT_EQ(full.run.exitCode, 0) << full.run.err.toStdString();
        fullRows = Rows(full.table, service.sitePort());
        ASSERT_EQ(fullRows.size(), 6);
    }
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        StandIn service(data);
        WorkFolder folder;
        folder.CopyFrom(SourcePath(h.folder));
        folder.Write("inns.txt", h.inns);
        folder.Write("settings.ini",
                     h.settings + "SiteWorkers=" + QByteArray::number(workers) + "\r\n");
        qint64 stopToEndMs = -1;
        const CliResult run = RunCli(folder, h.mode, service, [&](QProcess& cli) {
            // The third company's contacts answered: its site's visit begins.
            while (AnsweredContactsCalls(service) < 3 && !cli.waitForFinished(1)) {
            }
            QThread::msleep(1500);
            QElapsedTimer sinceStop;
            sinceStop.start();
            ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
            cli.waitForFinished(60000);
            stopToEndMs = sinceStop.elapsed();
        });
        ASSERT_EQ(run.exitCode, 128 + SIGINT) << run.err.toStdString();
        // The page would answer after a minute and time out after 30 s: the stop ended it.
        EXPECT_LT(stopToEndMs, 10000);
        EXPECT_TRUE(run.LogMessages().contains(": Загружаем сайт: http://silent.localhost:" +
                                               QString::number(service.sitePort()) + "/"));
        // Only complete companies, each as a run without the stop writes it, in their order.
        const QByteArrayList rows = Rows(ReadTestFile(folder.TablePath()), service.sitePort());
        qsizetype next = 0;
        for (const QByteArray& row : rows) {
            EXPECT_FALSE(row.contains("7702000003")) << row.toStdString();
            const qsizetype at = fullRows.indexOf(row, next);
            EXPECT_GE(at, next) << "a row not as the full run has it: " << row.toStdString();
            next = at + 1;
        }
        if (workers == 1) {
            EXPECT_EQ(rows, fullRows.mid(0, 2));
        }
    }
}

}  // namespace
}  // namespace orgvizor::testing
