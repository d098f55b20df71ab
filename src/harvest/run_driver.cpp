/*
 * Drives one run from the sign-in to the finished log. Execute prepares the helpers, signs in and
 * has RunTheTable open the table, walk regions, keys and search pages, and make the workbook. A
 * company that is not passed over becomes a row built from its search values, card, contacts and
 * optional records; the row is queued in waitingRows_ and comes back through WriteRow to reach the
 * table. Stops and failures travel as exceptions and end up as fields of the RunOutcome. Log and
 * AppendLoggedLines share one mutex, which also guards the writing of the log file.
 */
#include "harvest/run_driver.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "common/error.h"
#include "common/file_error.h"
#include "common/log_line.h"
#include "common/run_end.h"
#include "common/shown_path.h"
#include "common/text_file.h"
#include "common/text_helpers.h"
#include "directory_client/company_card.h"
#include "directory_client/company_contacts.h"
#include "directory_client/session.h"
#include "harvest/exported_inns.h"
#include "harvest/optional_records.h"
#include "harvest/passed_over.h"
#include "harvest/result_table.h"
#include "harvest/site_visits.h"
#include "harvest/waiting_rows.h"
#include "net/proxy_choice.h"

namespace orgvizor {
namespace {

// A page with fewer rows than this is the last one, whatever page size was asked for.
constexpr int kFullPageRows = 30;
// How often and how far apart the log's rename is tried: about five seconds in all.
constexpr int kLogRenameTries = 20;
constexpr int kLogRenamePauseMs = 250;

// Pages count from zero in the requests and from one in the log: page 0 is shown as 1.
QString SearchLogMessage(HarvestMode mode, const NamedCode& region, const NamedCode& key,
                         int page) {
    if (mode == HarvestMode::Inn) {
        return QStringLiteral(": Делаем поиск по ИНН ") + key.code;
    }
    return QStringLiteral(": Получаем организации региона [") + region.name +
           QStringLiteral("], категории [") + key.name + QStringLiteral("], страница ") +
           QString::number(page + 1);
}

// An INN search takes neither region nor page, which is why HarvestKey stops after one page in
// that mode. The body has to match the method that SearchMethod picks for the same mode.
QString SearchBody(HarvestMode mode, const FilterFragments& filters, const NamedCode& region,
                   const NamedCode& key, int page) {
    switch (mode) {
        case HarvestMode::Okved:
            return OkvedSearchBody(filters, key.code, region.code, page);
        case HarvestMode::Inn:
            return InnSearchBody(key.code);
        case HarvestMode::Categories:
            break;
    }
    return CategorySearchBody(filters, key.code, region.code, page);
}

const ServiceMethod& SearchMethod(HarvestMode mode) {
    return mode == HarvestMode::Categories ? methods::kListCompany : methods::kAddresseeList;
}

}  // namespace

HarvestRun::HarvestRun(const RunDependencies& deps, RunInputs inputs)
    : deps_(deps),
      inputs_(std::move(inputs)),
      env_{deps.http,
           deps.clock,
           deps.flags,
           deps.live,
           [this](const QString& message) { Log(message); },
           deps.hosts},
      caller_(env_),
      log_(deps.folder, deps.clock.TickCount()) {
    // front() needs at least one character, so an empty locale value falls back to a full stop.
    // The card reader and the workbook conversion are both given this separator, so they agree on
    // how a fraction is written.
    const QString point = QLocale::system().decimalPoint();
    decimalSeparator_ = point.isEmpty() ? QLatin1Char('.') : point.front();
    // Cleared here and not in Execute, so a stop asked for between construction and Execute still
    // counts.
    deps_.flags.Reset();
    deps_.observer.LogCleared();
}

HarvestRun::~HarvestRun() = default;

// The line is made, stored and shown under one lock, so the log and the observer get lines in the
// same order. Code that already holds logMutex_ must not call this: WriteLogAheadOfTheWorkbook and
// the staysLine callback use logLineMaker_ directly.
void HarvestRun::Log(const QString& message) {
    const std::lock_guard lock(logMutex_);
    const QString line = logLineMaker_.Line(message);
    log_.Append(line);
    deps_.observer.LogLineAppended(line);
}

void HarvestRun::Note(const QString& message) {
    Log(message);
}

// Goes through sign-in, harvest and log writing, and turns the way the run ended into the outcome.
// A stop during the harvest is caught in RunTheTable; the handler here is for one raised
// elsewhere, such as before the table is open. FileWriteError needs its handler ahead of the
// general one, or it would end as a plain failure.
RunOutcome HarvestRun::Execute() {
    RunOutcome outcome;
    startTick_ = deps_.clock.TickCount();
    progress_.mode = inputs_.mode;
    filters_ = BuildFilterFragments(SearchFiltersOf(inputs_.options));
    deps_.observer.StartEnabled(false);
    bool controlsDisabled = false;
    try {
        account_ = Start();
        Session(caller_, deps_.folder, account_, deps_.folderName).Establish();
        // Set only after Establish has returned, so the first sign-in cannot start a renewal of a
        // session that does not exist yet.
        caller_.SetSessionRenewal(
            [this] { Session(caller_, deps_.folder, account_, deps_.folderName).Renew(); });
        // Both checks come before OpenTable, so a run with nothing to search for leaves no table
        // behind. An empty list is logged here; a list without a usable number is logged by
        // AnyTaxpayerNumber.
        if (inputs_.mode == HarvestMode::Inn && inputs_.innLines.isEmpty()) {
            Log(QStringLiteral(": ИНН для поиска не заданы, завершаем работу"));
            throw NothingToSearch{QStringLiteral("ИНН для поиска не заданы")};
        }
        if (inputs_.mode == HarvestMode::Inn && !AnyTaxpayerNumber()) {
            throw NothingToSearch{
                QStringLiteral("в списке ИНН нет ни одного номера из 10 или 12 цифр")};
        }
        deps_.observer.OptionControlsEnabled(false);
        controlsDisabled = true;
        RunTheTable(outcome);
    } catch (const RunStopped&) {
        outcome.end = RunEnd::Stopped;
    } catch (const SignInFailed& failed) {
        // An empty reason stands for refused credentials, so the text points to the account file.
        // A filled one is some other failure and is quoted.
        outcome.end = failed.reason.isEmpty() ? RunEnd::SignInRefused : RunEnd::Failed;
        outcome.reason = failed.reason.isEmpty()
                             ? QStringLiteral("не удалось войти с логином и паролем из файла ") +
                                   ShownPath(deps_.folder + QStringLiteral("account.txt"))
                             : QStringLiteral("не удалось войти: ") + failed.reason;
    } catch (const NothingToSearch& nothing) {
        outcome.end = RunEnd::Failed;
        outcome.reason = nothing.reason;
    } catch (const FileWriteError& e) {
        EndByError(outcome, RunEnd::FileNotWritten, ErrorText(e));
    } catch (const std::exception& e) {
        EndByError(outcome, RunEnd::Failed, ErrorText(e));
    }
    if (controlsDisabled && !table_) {
        // The table could not be opened, so CloseTableAndMakeWorkbook never ran: give the
        // controls back.
        deps_.observer.OptionControlsEnabled(true);
    }
    // table_ stays allocated after its file is closed, so the path and the row count can still be
    // read.
    if (table_) {
        outcome.tablePath = table_->path();
        outcome.rowsWritten = table_->rowsWritten();
    }
    // Refreshes the counters in progress_ first, so that the copy in the outcome holds the final
    // ones.
    ReportProgress();
    outcome.progress = progress_;
    try {
        WriteLogFile(outcome);
    } catch (const std::exception& e) {
        // A log that cannot be written either (often for the same reason, in the same folder)
        // must not hide the error that ended the run: that one comes first.
        const QString text = outcome.errorEscaped
                                 ? outcome.errorText + QLatin1Char('\n') + ErrorText(e)
                                 : ErrorText(e);
        EndByError(outcome, RunEnd::FileNotWritten, text);
    }
    return outcome;
}

// errorEscaped tells Execute that an error text is already there. If the log then fails too, the
// outcome carries both texts, the earlier one on the first line.
void HarvestRun::EndByError(RunOutcome& outcome, RunEnd end, const QString& text) {
    outcome.end = end;
    outcome.reason = text;
    outcome.errorEscaped = true;
    outcome.errorText = text;
}

// Once the table is open, both ways out pass through CloseTableAndMakeWorkbook, so rows written
// before an error still get their workbook. The error is rethrown only after that, for Execute to
// record.
void HarvestRun::RunTheTable(RunOutcome& outcome) {
    try {
        OpenTable();
    } catch (const std::exception& e) {
        // Any failure to open the table is rethrown as a FileWriteError, so the run ends as
        // FileNotWritten and not as Failed.
        throw FileWriteError(ErrorText(e));
    }
    try {
        try {
            HarvestEveryRegionAndKey();
        } catch (const RunStopped&) {
            outcome.end = RunEnd::Stopped;
        } catch (const CardAccessMissing&) {
            outcome.end = RunEnd::NoDataAccess;
            outcome.reason = QStringLiteral("у учётной записи нет доступа к базе организаций");
        }
        // Also reached after a stop or missing card access, so the queue is settled before the
        // table closes. A row handed to WriteRow after the close would throw.
        waitingRows_->Finish();
        if (outcome.end == RunEnd::Finished && deps_.flags.Stopping()) {
            outcome.end = RunEnd::Stopped;  // the rows still waiting for their sites were dropped
        }
    } catch (...) {
        waitingRows_->Abandon();
        CloseTableAndMakeWorkbook(outcome);
        throw;
    }
    CloseTableAndMakeWorkbook(outcome);
    if (outcome.end == RunEnd::Finished && deps_.flags.Stopping()) {
        outcome.end = RunEnd::Stopped;  // while the workbook was made: it is whole all the same
    }
}

// Sets up the HTTP client, the site visits and the row queue, and reads the local files. Execute
// calls it before Establish, so the sign-in already goes out with the service settings and the
// chosen proxy.
Account HarvestRun::Start() {
    HttpClientSettings forService = ServiceHttpSettings(deps_.hosts);
    forService.proxy = inputs_.options.proxy;
    deps_.http.Configure(forService);
    if (const QString notice = ProxyRouteOf(inputs_.options.proxy).notice; !notice.isEmpty()) {
        Log(QStringLiteral(": ") + notice);
    }
    if (inputs_.options.scanSites) {
        HttpClientSettings forSites;
        forSites.caFile = deps_.hosts.caFile;
        forSites.proxy = inputs_.options.proxy;
        const SiteCrawlEnvironment env{deps_.flags, deps_.clock, deps_.live,
                                       [this](const QString& message) { Log(message); }};
        // One worker or fewer takes the inline variant. Both variants get forSites, so the
        // settings made for the service do not apply to company sites.
        if (inputs_.options.siteWorkers > 1) {
            siteVisits_ =
                std::make_unique<WorkerSiteVisits>(inputs_.options.siteWorkers, env, forSites);
        } else {
            siteVisits_ = std::make_unique<InlineSiteVisits>(env, forSites);
        }
    }
    // Holds a plain pointer to siteVisits_, so that object has to be made first and outlive the
    // queue. The pointer is null when sites are not scanned.
    waitingRows_ = std::make_unique<WaitingRows>(
        siteVisits_.get(), inputs_.options.siteWorkers,
        WaitingRowsOutlet{[this](const QString& message) { Log(message); },
                          [this](const QStringList& lines) { AppendLoggedLines(lines); },
                          [this](const CompanyRow& row) { WriteRow(row); }});
    Account account = ReadAccount(deps_.folder);
    if (account.login == kLoginPlaceholder) {
        Log(QStringLiteral(": Вы не указали корректные логин и пароль в файле account.txt!"));
    }
    for (const ListEntry& entry : inputs_.regionList) {
        regionTexts_.push_back(entry.text);
    }
    ReadSkipList();
    if (inputs_.options.skipExported) {
        ReadEarlierTables();
    }
    return account;
}

void HarvestRun::ReadEarlierTables() {
    ExportedInns exported =
        ReadExportedInns(deps_.folder, {[this](const QString& message) { Log(message); },
                                        [this] { return deps_.flags.Stopping(); }});
    // Counted before the set is moved away below, since its contents cannot be relied on
    // afterwards.
    const qsizetype companies = exported.companies.size();
    passedOver_.SkipEarlierTables(std::move(exported.companies));
    QString longLines;
    if (exported.longLines > 0) {
        longLines = QStringLiteral(" Пропущено слишком длинных строк: ") +
                    QString::number(exported.longLines) + QLatin1Char('.');
    }
    Log(QStringLiteral(": В таблицах data*.tab (") + QString::number(exported.tables) +
        QStringLiteral(") найдено ") + QString::number(companies) +
        QStringLiteral(" ИНН выгруженных ранее организаций, они не будут загружаться.") +
        longLines);
}

void HarvestRun::ReadSkipList() {
    const auto lines = ReadTextLines(deps_.folder + QStringLiteral("skip.txt"));
    // No value means there is no list to apply, and the run goes on without one.
    if (!lines) {
        return;
    }
    if (!lines->isEmpty()) {
        Log(QStringLiteral(": В файле skip.txt найдено ") + QString::number(lines->size()) +
            QStringLiteral(" записей с ID организаций, которые не будут загружаться."));
    }
    passedOver_.SkipNumbers(*lines);
}

void HarvestRun::OpenTable() {
    // Named by the tick count, which starts again at every boot: a name that an earlier table or
    // its workbook already has is passed over for the next.
    const auto nameOf = TickNamedSeries(deps_.folder, QStringLiteral("data"),
                                        deps_.clock.TickCount(), QStringLiteral(".tab"));
    NewFile file;
    try {
        file = CreateFirstFreeFile(
            nameOf, [](const QString& path) { return NameTaken(WorkbookPathFor(path)); });
    } catch (const Error&) {
        // No file was made, so the log names the first candidate of the series; otherwise the
        // error would follow without a line saying where the table was to go.
        Log(QStringLiteral(": Данные будут записываться в файл ") + ShownPath(nameOf(0)));
        throw;
    }
    Log(QStringLiteral(": Данные будут записываться в файл ") + ShownPath(file.path));
    // Takes over the open descriptor and writes the header at once, so a full disk can already
    // throw here. The fleet columns are fixed for the whole table by this flag.
    table_ = std::make_unique<ResultTable>(file, inputs_.options.transport);
}

void HarvestRun::HarvestEveryRegionAndKey() {
    const std::vector<NamedCode> keys = RunKeys(inputs_);
    const std::vector<NamedCode> regions = RunRegions(inputs_);
    progress_.regions = static_cast<int>(regions.size());
    progress_.keys = static_cast<int>(keys.size());
    for (const NamedCode& region : regions) {
        ++progress_.region;
        // Starts again for each region and is raised before a key can be skipped: with three keys
        // of which the second is no valid number, the third is still reported as key 3.
        progress_.key = 0;
        for (const NamedCode& rawKey : keys) {
            ++progress_.key;
            if (inputs_.mode == HarvestMode::Inn && !IsTaxpayerNumber(rawKey.code)) {
                LogNoTaxpayerNumber(rawKey);
                continue;
            }
            HarvestKey(region, rawKey);
        }
    }
}

// Each piece that is no taxpayer number is logged as the search would pass it over.
bool HarvestRun::AnyTaxpayerNumber() {
    const std::vector<NamedCode> keys = RunKeys(inputs_);
    // With at least one valid number nothing is logged here, as HarvestEveryRegionAndKey logs each
    // bad piece when it comes to it. Logging in both places would repeat the lines.
    if (std::any_of(keys.begin(), keys.end(),
                    [](const NamedCode& key) { return IsTaxpayerNumber(key.code); })) {
        return true;
    }
    for (const NamedCode& key : keys) {
        LogNoTaxpayerNumber(key);
    }
    Log(QStringLiteral(": В списке ИНН нет ни одного номера из 10 или 12 цифр, завершаем работу"));
    return false;
}

void HarvestRun::LogNoTaxpayerNumber(const NamedCode& key) {
    Log(QStringLiteral(": Пропускаем \"") + key.code +
        QStringLiteral("\": ИНН состоит из 10 или 12 цифр"));
}

// Asks for page after page until WalkSearchPage, or INN mode, sets lastPage. The page number moves
// on only after a successful call, so a failed page is not lost.
void HarvestRun::HarvestKey(const NamedCode& region, const NamedCode& key) {
    int page = 0;
    bool lastPage = false;
    while (!lastPage) {
        progress_.page = page + 1;
        ReportProgress();
        const bool succeeded = caller_.Call(
            SearchLogMessage(inputs_.mode, region, key, page),
            SearchBody(inputs_.mode, filters_, region, key, page), SearchMethod(inputs_.mode),
            [&](const ServiceAnswer& answer) { WalkSearchPage(answer, region, key, &lastPage); });
        if (!succeeded) {
            continue;  // 21 failures in a row: the same page again, until the user stops
        }
        ++page;
        if (inputs_.mode == HarvestMode::Inn) {
            // The number's search always asks for its first page: one page is all there is.
            lastPage = true;
        }
    }
}

void HarvestRun::WalkSearchPage(const ServiceAnswer& answer, const NamedCode& region,
                                const NamedCode& key, bool* lastPage) {
    const auto page = DecodeSearchPage(answer.Json());
    if (!page) {
        return;
    }
    const JsonValue rows = page->rows;
    const int count = static_cast<int>(rows.Size());
    deps_.observer.ProgressChanged(count, 0);
    for (int i = 0; i < count; ++i) {
        deps_.observer.ProgressChanged(count, i + 1);
        // A row that needs no call (taken already, skipped) meets no other stop check.
        if (deps_.flags.Stopping()) {
            throw RunStopped{};
        }
        ProcessCompany(DecodeSearchRow(page->index, rows[static_cast<size_t>(i)]), region, key);
    }
    // Results of 30, 30 and 12 rows end at the third page. Exactly 60 rows take a third request,
    // whose empty page ends the key.
    if (count < kFullPageRows) {
        *lastPage = true;
    }
}

// The link is built first because Why derives the keys of earlier tables from it. Why is asked
// before BuildRow, so a company that is passed over costs no request.
void HarvestRun::ProcessCompany(const SearchRow& company, const NamedCode& region,
                                const NamedCode& key) {
    const QString cardLink = CompanyCardLink(deps_.hosts.site, company.inn, company.kpp);
    const QString passedOver = passedOver_.Why(company, cardLink);
    if (!passedOver.isEmpty()) {
        Log(passedOver);
        ++progress_.skipped;
        ReportProgress();
        return;
    }
    WaitingRow built = BuildRow(company, cardLink, region, key);
    // Marked only once the row is built. If BuildRow throws and the page is walked again, this
    // company gets another try, while those before it are passed over as taken.
    passedOver_.Taken(company.id);
    waitingRows_->Queue(std::move(built));
}

CompanyRow HarvestRun::SearchValues(const SearchRow& company, const QString& cardLink,
                                    const NamedCode& region, const NamedCode& key) const {
    CompanyRow row;
    row[kCardLink] = cardLink;
    row[kRegionRequested] = region.name;
    // A search row without a region gets the group name worked out from the region list and the
    // requested region.
    row[kRegionFromSite] =
        company.region.isEmpty() ? RegionGroupName(regionTexts_, region.name) : company.region;
    // In INN mode the key is a taxpayer number and not a category, so the column stays empty.
    row[kCategoryRequested] = inputs_.mode == HarvestMode::Inn ? QString() : key.name;
    row[kCategoryFromSite] = company.category;
    row[kName] = company.name;
    row[kAddress] = company.address;
    row[kInn] = company.inn;
    return row;
}

// Called back by the queue, not by BuildRow. Reporting after the append makes the count include
// this row.
void HarvestRun::WriteRow(const CompanyRow& row) {
    table_->Append(row);
    ReportProgress();
}

// The order matters: the card supplies the fleet key and the counts that can spare a request, and
// the contacts supply the site to visit. The row returns with its visit attached, or with a null
// one when there is no site or scanning is off.
WaitingRow HarvestRun::BuildRow(const SearchRow& company, const QString& cardLink,
                                const NamedCode& region, const NamedCode& key) {
    const StoredSettings& on = inputs_.options;
    WaitingRow built{SearchValues(company, cardLink, region, key), company.name, nullptr};
    CompanyRow& row = built.row;

    // A failed card step still hands on what its attempts had read.
    CardValues card;
    ReadCompanyCard(caller_, company.id, company.name, card, decimalSeparator_);
    CopyCardToRow(card, row);

    ContactValues contacts;
    ReadCompanyContacts(caller_, company.id, company.name, contacts);
    row[kPhone] = contacts.phones;
    row[kSite] = contacts.sites;
    row[kEmail] = contacts.emails;

    if (on.scanSites && !row[kSite].isEmpty()) {
        built.visit = siteVisits_->Visit(FirstSite(row[kSite]));
    }
    // The mark sets "not asked for" apart from an empty field, which is what a company without a
    // site keeps when scanning is on.
    if (!on.scanSites) {
        row[kSiteEmails] = kExportOff;
    }
    const CompanyKeys keys{company.id, company.name, card.sppKey};
    for (const OptionalRecord& record : OptionalRecords()) {
        FillOptionalRecord(record, keys, card, row);
    }
    return built;
}

// The lines arrive ready made, so they bypass logLineMaker_. One lock over the whole batch keeps
// other messages from landing between them.
void HarvestRun::AppendLoggedLines(const QStringList& lines) {
    const std::lock_guard lock(logMutex_);
    for (const QString& line : lines) {
        log_.Append(line);
        deps_.observer.LogLineAppended(line);
    }
}

void HarvestRun::FillOptionalRecord(const OptionalRecord& record, const CompanyKeys& company,
                                    const CardValues& card, CompanyRow& row) {
    // A view into the row itself, so what the decoder writes is in the row at once, with no
    // copying back.
    const std::span<QString> columns(row.values.begin() + record.column, record.columnCount);
    // Tested before the card: a record that is switched off gets its mark even when the card's
    // count is "0".
    if (!(inputs_.options.*record.on)) {
        if (record.marksColumnsWhenOff) {
            std::fill(columns.begin(), columns.end(), kExportOff);
        }
        return;
    }
    if (record.cardSaysNone != nullptr && record.cardSaysNone(card)) {
        return;
    }
    caller_.Call(
        QString::fromUtf8(record.logBefore) + company.name + QString::fromUtf8(record.logAfter),
        record.body(company), *record.method,
        [&](const ServiceAnswer& answer) { record.decode(answer, columns); });
}

void HarvestRun::ReportProgress() {
    progress_.written = table_ ? table_->rowsWritten() : 0;
    progress_.failedAttempts = caller_.failedAttempts();
    // Cut to 32 bits, the difference survives a wrap of the tick count: from 0xFFFFFF00 to
    // 0x00000100 is 0x200, or 512 ms.
    progress_.elapsedMs = static_cast<uint32_t>(deps_.clock.TickCount() - startTick_);
    deps_.observer.RunProgressChanged(progress_);
}

// Failing to save the cookies is only logged, so it cannot cost the user the workbook. The table
// is closed before the conversion is given its path.
void HarvestRun::CloseTableAndMakeWorkbook(RunOutcome& outcome) {
    try {
        Session(caller_, deps_.folder, account_).SaveCookies();
    } catch (const std::exception& e) {
        Log(QStringLiteral(": Ошибка: ") + ErrorText(e));
    }
    table_->Close();
    deps_.observer.OptionControlsEnabled(true);
    WorkbookConversion conversion = deps_.workbook;
    // When the program is about to exit, the conversion may be cut off, so a log is put on disk
    // before it starts.
    if (deps_.flags.ExitNear() && table_->rowsWritten() > 0) {
        conversion.opener = nullptr;  // nobody is left to look at it
        WriteLogAheadOfTheWorkbook();
    }
    const QString failure =
        ConvertTableToWorkbook(conversion, table_->path(), table_->rowsWritten(), decimalSeparator_,
                               [this](const QString& message) { Log(message); });
    // Only a normal or stopped end is replaced; missing access keeps its own reason. An error
    // being rethrown by RunTheTable sets its end later, in Execute.
    if (!failure.isEmpty() && (outcome.end == RunEnd::Finished || outcome.end == RunEnd::Stopped)) {
        // Logged already; the run's end says it too, as its rows are in the table only.
        outcome.end = RunEnd::FileNotWritten;
        outcome.reason = failure;
    }
}

// Leaves a log that is already true if the program ends during the conversion: its closing lines
// say that no workbook was made. If the run gets further, WriteLogFile finds the file in aheadLog_
// and uses the same name, so no second log appears.
void HarvestRun::WriteLogAheadOfTheWorkbook() {
    try {
        aheadLog_ = CreateFirstFreeFile(LogFileNames());
    } catch (const Error&) {
        return;  // the run's end tries again
    }
    const std::lock_guard lock(logMutex_);
    // These lines go to FinishAhead alone and are not shown to the observer, as they hold only if
    // the conversion never completes.
    const QStringList ending{
        logLineMaker_.Line(
            QStringLiteral(": Файл Excel не сформирован: программа завершена до его записи, "
                           "собранное - в таблице ") +
            ShownPath(table_->path())),
        logLineMaker_.Line(QStringLiteral(": Работа завершена, лог записан в ") +
                           ShownPath(aheadLog_.path))};
    try {
        log_.FinishAhead(aheadLog_, ending);
    } catch (const Error&) {
        aheadLog_ = NewFile{};  // nothing is left under its name: the run's end makes another
    }
}

// Reads the tick count on each call, so two calls can give different series. WriteLogFile keeps
// one series for both the file and the name in its failure message.
std::function<QString(uint32_t)> HarvestRun::LogFileNames() const {
    return TickNamedSeries(deps_.folder, QStringLiteral("log-"), deps_.clock.TickCount(),
                           QStringLiteral(".txt"));
}

void HarvestRun::WriteLogFile(RunOutcome& outcome) {
    deps_.observer.StartEnabled(true);
    deps_.observer.ProgressChanged(0, 0);
    const auto nameOf = LogFileNames();
    NewFile file = aheadLog_;
    try {
        if (file.path.isEmpty()) {
            file = CreateFirstFreeFile(nameOf);
        }
    } catch (const Error&) {
        Log(QStringLiteral(": Работа завершена, лог записан в ") + ShownPath(nameOf(0)));
        throw;
    }
    // Logged before the file is finished, so that the line is part of the log it speaks of.
    Log(QStringLiteral(": Работа завершена, лог записан в ") + ShownPath(file.path));
    // A log viewer may hold the file for a moment: the rename is tried again for a while (a stop
    // cuts that short). A log left under its temporary name says so in its last line, and the
    // run ends as its harvest did.
    int tries = 0;
    // The twentieth call gives up before pausing, which leaves at most 19 pauses, 19 * 250 = 4750
    // ms. The flag is read again after the pause, as a stop may have cut it short.
    const auto tryAgain = [this, &tries] {
        if (++tries >= kLogRenameTries || deps_.flags.Stopping()) {
            return false;
        }
        deps_.clock.SleepUnlessStopped(kLogRenamePauseMs, deps_.flags);
        return !deps_.flags.Stopping();
    };
    // Runs while logMutex_ is held below, so it makes and shows the line itself. The line is
    // returned for log_ to put into the file.
    const auto staysLine = [this, &file](const QString& stays, int error) {
        const QString line = logLineMaker_.Line(
            QStringLiteral(": Предупреждение: лог не удалось переименовать в ") +
            QFileInfo(file.path).fileName() + QStringLiteral(": ") + FileErrorReason(error) +
            QStringLiteral(". Он остался в файле ") + ShownPath(stays));
        deps_.observer.LogLineAppended(line);
        return line;
    };
    // Held through the rename tries as well, so a message logged from another thread meanwhile
    // waits until the log is finished.
    const std::lock_guard lock(logMutex_);
    outcome.logPath = log_.Finish(file, tryAgain, staysLine);
}

}  // namespace orgvizor
