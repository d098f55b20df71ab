// A whole run with every option on against the stand-in, with the demo data: the account's
// password leaves the program only in the sign-in request.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDirIterator>

#include "support/standin_fixture.h"
#include "support/xlsx_sheet.h"

namespace orgvizor::testing {
namespace {

// The files of the demo that the client reads; the data file holds the password, so the
// folder gets only these.
const char* const kDemoFiles[] = {"account.txt",    "cities.txt",     "categories.txt", "okved.txt",
                                  "selection1.txt", "selection2.txt", "inns.txt"};

// Every option on: the site visits and the five optional records (as in the demo), and both
// search filters.
const char kAllOptions[] =
    "[Settings]\r\nInterval=0\r\nScanSites=1\r\nScanPages=3\r\nDopOKVED=1\r\nLicenses=1\r\n"
    "SRO=1\r\nCourts=1\r\nTransport=1\r\nFilterDates=1\r\nDateFrom=01.01.2000\r\n"
    "DateTo=31.12.2030\r\nFilterMoney=1\r\nMoneyFrom=1\r\nMoneyTo=1000000000\r\n";

// The forms a leaked password could take: as it is, escaped for JSON (the sign-in body) and for
// XML (the workbook's parts), and in UTF-16.
QList<QByteArray> LeakForms(const QString& password) {
    QString json = password;
    json.replace('\\', "\\\\").replace('"', "\\\"");
    QString xml = password;
    xml.replace('&', "&amp;").replace('"', "&quot;").replace('<', "&lt;").replace('>', "&gt;");
    QList<QByteArray> forms;
    for (const QString& form : {password, json, xml}) {
        forms.append(form.toUtf8());
        forms.append(QByteArray(reinterpret_cast<const char*>(form.utf16()), form.size() * 2));
    }
    return forms;
}

// What a file holds for the search: a workbook's parts uncompressed, any other file as it is.
QByteArray SearchableBytes(const QString& path) {
    return path.endsWith(".xlsx") ? UnpackedParts(path) : ReadTestFile(path);
}

TEST(SecretsRun, PasswordIsInNoOutputOfARunWithEveryOptionOn) {
    const QJsonObject data = ReadJsonFile(SourcePath("tools/demo/standin-data.json"));
    const QString password = data["account"].toObject()["password"].toString();
    ASSERT_FALSE(password.isEmpty());
    WorkFolder folder;
    for (const char* name : kDemoFiles) {
        folder.Write(name, ReadTestFile(SourcePath(QStringLiteral("tools/demo/") + name)));
    }
    folder.Write("settings.ini", kAllOptions);

    StandIn service(data);
    const CliResult run = RunCli(folder, "categories", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Every option did its work, the sign-in included.
    EXPECT_EQ(service.Count("SAP.Authenticate"), 1);
    for (const char* method :
         {"ContractorCard.Read", "Контрагент.GetGroupedPersonalisedContacts",
          "Контрагент.ВидДеятельностиСписок", "Лицензия.GroupedSamplesList", "MemberView.List",
          "CourtProcess.ContractorCourtCaseList", "ContractorTransport.GetListGroupedByType"}) {
        EXPECT_GT(service.Count(QString::fromUtf8(method)), 0) << method;
    }
    EXPECT_TRUE(run.out.contains(": Найден email: "));
    EXPECT_EQ(folder.Matching("data*.xlsx").size(), 1);
    EXPECT_EQ(folder.Matching("log-*.txt").size(), 1);

    const QList<QByteArray> forms = LeakForms(password);
    const QByteArray printed = (run.out + run.err).toUtf8();
    int searched = 0;
    QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith("/account.txt")) {
            continue;  // where the user keeps it
        }
        const QByteArray bytes = SearchableBytes(path);
        for (const QByteArray& form : forms) {
            EXPECT_FALSE(bytes.contains(form)) << path.toStdString();
            EXPECT_FALSE(printed.contains(form));
        }
        ++searched;
    }
    EXPECT_GE(searched, 4);  // the table, the workbook, the log and cookies.txt at least

    struct stat cookies {};
    ASSERT_EQ(::stat(folder.File("cookies.txt").toLocal8Bit().constData(), &cookies), 0);
    EXPECT_EQ(cookies.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace orgvizor::testing
