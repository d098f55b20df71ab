#pragma once

// The run driver: one harvest (HarvestRun), from the run's inputs and the window's or the headless
// program's dependencies to its table, workbook and log, on the thread that calls Execute().
// Which other threads take part, and how, is written in docs/threads.md.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/log_line.h"
#include "common/run_end.h"
#include "common/run_flags.h"
#include "common/tick_clock.h"
#include "directory_client/company_search.h"
#include "directory_client/service_call.h"
#include "directory_client/service_hosts.h"
#include "directory_client/session.h"
#include "harvest/passed_over.h"
#include "harvest/run_log.h"
#include "harvest/run_observer.h"
#include "harvest/run_options.h"
#include "harvest/run_progress.h"
#include "harvest/workbook_conversion.h"

namespace orgvizor {

struct CardValues;
struct CompanyKeys;
struct CompanyRow;
struct OptionalRecord;
class ResultTable;
class SiteVisits;
struct WaitingRow;
class WaitingRows;

struct RunDependencies {
    HttpClient& http;
    TickClock& clock;
    RunFlags& flags;
    const LiveSettings& live;
    RunObserver& observer;
    ServiceHosts hosts;
    QString folder;                    // absolute, with its trailing separator
    WorkbookConversion workbook = {};  // no opener: the workbook is made, not shown
    // How the message of a refused sign-in names the folder of account.txt: empty when it is the
    // program's own folder ("в папке программы"), else the folder's path.
    QString folderName = {};
};

struct RunOutcome {
    RunEnd end = RunEnd::Finished;
    // Why the run ended, for an end other than Finished and Stopped (the user reads it).
    QString reason;
    bool errorEscaped = false;  // an error escaped the run's own logging; its text is errorText
    QString errorText;
    QString tablePath;  // empty when no table was opened
    int rowsWritten = 0;
    QString logPath;
    RunProgress progress;  // as the run ended
};

// One run, from the start button to the saved log.
class HarvestRun {
  public:
    // Clears the stop and pause requests and the log at once, on the caller's thread, so that
    // a stop or pause requested after this call counts for the run.
    HarvestRun(const RunDependencies& deps, RunInputs inputs);
    ~HarvestRun();

    RunOutcome Execute();

    HarvestMode Mode() const { return inputs_.mode; }

    // A line from outside the run (the pause and stop buttons): it joins the run's log, in the
    // order of arrival, and goes into the log file. Safe from any thread.
    void Note(const QString& message);

  private:
    void Log(const QString& message);
    Account Start();
    void RunTheTable(RunOutcome& outcome);
    static void EndByError(RunOutcome& outcome, RunEnd end, const QString& text);
    void OpenTable();
    void ReadSkipList();
    // Every key of every region, in the order of the lists.
    void HarvestEveryRegionAndKey();
    void HarvestKey(const NamedCode& region, const NamedCode& key);
    // Whether the taxpayer-number search has a number to search; when not, says so in the log.
    bool AnyTaxpayerNumber();
    void LogNoTaxpayerNumber(const NamedCode& key);
    void WalkSearchPage(const ServiceAnswer& answer, const NamedCode& region, const NamedCode& key,
                        bool* lastPage);
    void ProcessCompany(const SearchRow& company, const NamedCode& region, const NamedCode& key);
    // The search's values of the company's row.
    CompanyRow SearchValues(const SearchRow& company, const QString& cardLink,
                            const NamedCode& region, const NamedCode& key) const;
    // The company's row: the search's values, the card, the contacts, its site's visit handed
    // over, the optional records.
    WaitingRow BuildRow(const SearchRow& company, const QString& cardLink, const NamedCode& region,
                        const NamedCode& key);
    void FillOptionalRecord(const OptionalRecord& record, const CompanyKeys& company,
                            const CardValues& card, CompanyRow& row);
    void ReadEarlierTables();
    void WriteRow(const CompanyRow& row);
    void AppendLoggedLines(const QStringList& lines);
    void ReportProgress();
    // Saves the session's cookies, closes the table, gives the controls back and converts the
    // table to the workbook: whatever ended the run, once the table was opened.
    void CloseTableAndMakeWorkbook(RunOutcome& outcome);
    // For a program about to be ended (RunFlags::ExitNear): the log under its final name before
    // the workbook is made, ending as it would if the program were ended while making it.
    void WriteLogAheadOfTheWorkbook();
    std::function<QString(uint32_t)> LogFileNames() const;
    // Gives the start button back and writes the run's log file: at the end of every run.
    void WriteLogFile(RunOutcome& outcome);

    RunDependencies deps_;
    RunInputs inputs_;
    RunEnvironment env_;
    ServiceCaller caller_;
    FilterFragments filters_;
    std::mutex logMutex_;  // the run's thread and Note() both append
    LogLineMaker logLineMaker_;
    RunLog log_;        // the log file, written as the lines come
    NewFile aheadLog_;  // the log's final file once WriteLogAheadOfTheWorkbook wrote it
    CompaniesPassedOver passedOver_;
    Account account_;
    std::vector<QString> regionTexts_;
    std::unique_ptr<ResultTable> table_;
    QChar decimalSeparator_;
    std::unique_ptr<SiteVisits> siteVisits_;  // made at the start of a run that scans sites
    std::unique_ptr<WaitingRows> waitingRows_;
    RunProgress progress_;
    uint32_t startTick_ = 0;
};

}  // namespace orgvizor
