#include "harvest/run_driver.h"

#include <QFileInfo>
#include <QLocale>

#include "common/error.h"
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

namespace orgvizor {
namespace {

// A page with fewer rows than this is the last one, whatever page size was asked for.
constexpr int kFullPageRows = 30;

// Companies that may wait for their site visits, per crawl worker: enough that one slow site
// does not hold the service calls up at once, few enough that memory stays flat.
constexpr size_t kPendingRowsPerWorker = 8;

QString SearchLogMessage(HarvestMode mode, const NamedCode& region, const NamedCode& key,
                         int page) {
    if (mode == HarvestMode::Inn) {
        return QStringLiteral(": Делаем поиск по ИНН ") + key.code;
    }
    return QStringLiteral(": Получаем организации региона [") + region.name +
           QStringLiteral("], категории [") + key.name + QStringLiteral("], страница ") +
           QString::number(page + 1);
}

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
    const QString point = QLocale::system().decimalPoint();
    decimalSeparator_ = point.isEmpty() ? QLatin1Char('.') : point.front();
    deps_.flags.Reset();
    deps_.observer.LogCleared();
}

HarvestRun::~HarvestRun() = default;

void HarvestRun::Log(const QString& message) {
    const std::lock_guard lock(logMutex_);
    const QString line = logLineMaker_.Line(message);
    log_.Append(line);
    deps_.observer.LogLineAppended(line);
}

void HarvestRun::Note(const QString& message) {
    Log(message);
}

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
        if (inputs_.mode == HarvestMode::Inn && inputs_.innLines.isEmpty()) {
            Log(QStringLiteral(": ИНН для поиска не заданы, завершаем работу"));
            throw NothingToSearch{};
        }
        deps_.observer.OptionControlsEnabled(false);
        controlsDisabled = true;
        RunTheTable(outcome);
    } catch (const RunStopped&) {
        outcome.end = RunEnd::Stopped;
    } catch (const SignInFailed& failed) {
        outcome.end = failed.reason.isEmpty() ? RunEnd::SignInRefused : RunEnd::Failed;
        outcome.reason = failed.reason.isEmpty()
                             ? QStringLiteral("не удалось войти с логином и паролем из файла ") +
                                   ShownPath(deps_.folder + QStringLiteral("account.txt"))
                             : QStringLiteral("не удалось войти: ") + failed.reason;
    } catch (const NothingToSearch&) {
        outcome.end = RunEnd::Failed;
        outcome.reason = QStringLiteral("ИНН для поиска не заданы");
    } catch (const FileWriteError& e) {
        EndByError(outcome, RunEnd::FileNotWritten, ErrorText(e));
    } catch (const std::exception& e) {
        EndByError(outcome, RunEnd::Failed, ErrorText(e));
    }
    if (controlsDisabled && !table_) {
        // The table could not be opened, so its end block never ran: give the controls back.
        deps_.observer.OptionControlsEnabled(true);
    }
    if (table_) {
        outcome.tablePath = table_->path();
        outcome.rowsWritten = table_->rowsWritten();
    }
    ReportProgress();
    outcome.progress = progress_;
    try {
        RunEndBlock(outcome);
    } catch (const std::exception& e) {
        // A log that cannot be written either (often for the same reason, in the same folder)
        // must not hide the error that ended the run: that one comes first.
        const QString text = outcome.errorEscaped
                                 ? outcome.errorText + QLatin1Char('\n') + ErrorText(e)
                                 : ErrorText(e);
        EndByError(outcome, outcome.end == RunEnd::Failed ? RunEnd::Failed : RunEnd::FileNotWritten,
                   text);
    }
    return outcome;
}

void HarvestRun::EndByError(RunOutcome& outcome, RunEnd end, const QString& text) {
    outcome.end = end;
    outcome.reason = text;
    outcome.errorEscaped = true;
    outcome.errorText = text;
}

void HarvestRun::RunTheTable(RunOutcome& outcome) {
    try {
        OpenTable();
    } catch (const std::exception& e) {
        throw FileWriteError(ErrorText(e));
    }
    try {
        try {
            HarvestLoops();
        } catch (const RunStopped&) {
            outcome.end = RunEnd::Stopped;
        } catch (const CardAccessMissing&) {
            outcome.end = RunEnd::NoDataAccess;
            outcome.reason = QStringLiteral("у учётной записи нет доступа к базе организаций");
        }
        FinishPendingRows();
        if (outcome.end == RunEnd::Finished && deps_.flags.Stopping()) {
            outcome.end = RunEnd::Stopped;  // the rows still waiting for their sites were dropped
        }
    } catch (...) {
        AbandonPendingRows();
        TableEndBlock(outcome);
        throw;
    }
    TableEndBlock(outcome);
}

Account HarvestRun::Start() {
    deps_.http.Configure(ServiceHttpSettings(deps_.hosts));
    if (inputs_.options.scanSites) {
        HttpClientSettings forSites;
        forSites.caFile = deps_.hosts.caFile;
        const SiteCrawlEnvironment env{deps_.flags, deps_.clock, deps_.live,
                                       [this](const QString& message) { Log(message); }};
        const int workers = inputs_.options.siteWorkers;
        if (workers > 1) {
            crawlWorkers_ = std::make_unique<CrawlWorkers>(workers, env, forSites);
            pendingLimit_ = kPendingRowsPerWorker * static_cast<size_t>(workers);
        } else {
            siteCrawler_ = std::make_unique<SiteCrawler>(env, forSites);
        }
    }
    Account account = ReadAccount(deps_.folder);
    if (account.login == kLoginPlaceholder) {
        Log(QStringLiteral(": Вы не указали корректные логин и пароль в файле account.txt!"));
    }
    for (const ListEntry& entry : inputs_.regionList) {
        regionTexts_.push_back(entry.text);
    }
    ReadSkipList();
    if (inputs_.options.skipExported) {
        ReadExportedTables();
    }
    return account;
}

void HarvestRun::ReadExportedTables() {
    ExportedInns exported =
        ReadExportedInns(deps_.folder, {[this](const QString& message) { Log(message); },
                                        [this] { return deps_.flags.Stopping(); }});
    exportedCompanies_ = std::move(exported.companies);
    QString longLines;
    if (exported.longLines > 0) {
        longLines = QStringLiteral(" Пропущено слишком длинных строк: ") +
                    QString::number(exported.longLines) + QLatin1Char('.');
    }
    Log(QStringLiteral(": В таблицах data*.tab (") + QString::number(exported.tables) +
        QStringLiteral(") найдено ") + QString::number(exportedCompanies_.size()) +
        QStringLiteral(" ИНН выгруженных ранее организаций, они не будут загружаться.") +
        longLines);
}

void HarvestRun::ReadSkipList() {
    const auto lines = ReadTextLines(deps_.folder + QStringLiteral("skip.txt"));
    if (!lines) {
        return;
    }
    if (!lines->isEmpty()) {
        Log(QStringLiteral(": В файле skip.txt найдено ") + QString::number(lines->size()) +
            QStringLiteral(" записей с ID организаций, которые не будут загружаться."));
    }
    for (const QString& line : *lines) {
        skipList_.insert(line.toCaseFolded());
    }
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
        Log(QStringLiteral(": Данные будут записываться в файл ") + ShownPath(nameOf(0)));
        throw;
    }
    Log(QStringLiteral(": Данные будут записываться в файл ") + ShownPath(file.path));
    table_ = std::make_unique<ResultTable>(file, inputs_.options.transport);
}

void HarvestRun::HarvestLoops() {
    const std::vector<NamedCode> keys = RunKeys(inputs_);
    const std::vector<NamedCode> regions = RunRegions(inputs_);
    progress_.regions = static_cast<int>(regions.size());
    progress_.keys = static_cast<int>(keys.size());
    for (const NamedCode& region : regions) {
        ++progress_.region;
        progress_.key = 0;
        for (const NamedCode& rawKey : keys) {
            ++progress_.key;
            if (inputs_.mode == HarvestMode::Inn && !IsTaxpayerNumber(rawKey.code)) {
                Log(QStringLiteral(": Пропускаем \"") + rawKey.code +
                    QStringLiteral("\": ИНН состоит из 10 или 12 цифр"));
                continue;
            }
            HarvestKey(region, rawKey);
        }
    }
}

void HarvestRun::HarvestKey(const NamedCode& region, const NamedCode& key) {
    int page = 0;
    bool lastPage = false;
    while (!lastPage) {
        progress_.page = page + 1;
        ReportProgress();
        const bool succeeded = caller_.Call(
            SearchLogMessage(inputs_.mode, region, key, page),
            SearchBody(inputs_.mode, filters_, region, key, page), SearchMethod(inputs_.mode),
            [&](const QString& answer) { WalkSearchPage(answer, region, key, &lastPage); });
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

void HarvestRun::WalkSearchPage(const QString& answer, const NamedCode& region,
                                const NamedCode& key, bool* lastPage) {
    const auto page = DecodeSearchPage(ParseAnswer(answer));
    if (!page) {
        return;
    }
    const Json& rows = page->Rows();
    const int count = static_cast<int>(rows.size());
    deps_.observer.ProgressChanged(count, 0);
    for (int i = 0; i < count; ++i) {
        deps_.observer.ProgressChanged(count, i + 1);
        ProcessCompany(page->index, rows[static_cast<size_t>(i)], region, key);
    }
    if (count < kFullPageRows) {
        *lastPage = true;
    }
}

void HarvestRun::ProcessCompany(const FieldIndex& index, const Json& row, const NamedCode& region,
                                const NamedCode& key) {
    const QString id = index.Text(row, QStringLiteral("ИдентификаторСПП"));
    const QString name = index.Text(row, QStringLiteral("Название"));
    if (exportedIds_.Contains(id)) {
        Log(QStringLiteral(": повтор компании ") + name + QStringLiteral(", уже выгружена"));
        ++progress_.skipped;
        ReportProgress();
        return;
    }
    QString regionFromSite;
    if (index.Has(QStringLiteral("Регион"))) {
        regionFromSite = NullToEmpty(index.Text(row, QStringLiteral("Регион")));
    }
    if (regionFromSite.isEmpty()) {
        regionFromSite = RegionGroupName(regionTexts_, region.name);
    }
    const QString inn = index.Text(row, QStringLiteral("ИНН"));
    if (skipList_.contains(inn.toCaseFolded())) {
        Log(QStringLiteral(": ИНН ") + inn +
            QStringLiteral(" найден в файле skip.txt, не выгружаем"));
        ++progress_.skipped;
        ReportProgress();
        return;
    }
    const QString kpp = index.Text(row, QStringLiteral("КПП"));
    const QString cardLink = CompanyCardLink(deps_.hosts.site, inn, kpp);
    // An earlier table's company is the same establishment (a branch has a KPP of its own).
    const QString exportedKey = ExportedCompanyKey(cardLink);
    if (!exportedKey.isEmpty() && exportedCompanies_.contains(exportedKey)) {
        Log(QStringLiteral(": ИНН ") + inn + QStringLiteral(" выгружен ранее, не выгружаем"));
        ++progress_.skipped;
        ReportProgress();
        return;
    }
    auto optionalText = [&](const QString& field) {
        return index.Has(field) ? index.Text(row, field) : QString();
    };
    row_.Clear();
    row_[kCardLink] = cardLink;
    row_[kRegionRequested] = region.name;
    row_[kRegionFromSite] = regionFromSite;
    row_[kCategoryRequested] = inputs_.mode == HarvestMode::Inn ? QString() : key.name;
    row_[kCategoryFromSite] = optionalText(QStringLiteral("Категория"));
    row_[kName] = name;
    row_[kAddress] = optionalText(QStringLiteral("Адрес"));
    row_[kInn] = inn;
    std::shared_ptr<const SiteVisit> visit = FillCompanySteps(id, name);
    if (crawlWorkers_) {
        exportedIds_.Insert(id);
        QueueRow(std::move(visit), name);
        return;
    }
    table_->Append(row_);
    exportedIds_.Insert(id);
    ReportProgress();
}

std::shared_ptr<const SiteVisit> HarvestRun::FillCompanySteps(const QString& id,
                                                              const QString& name) {
    const StoredSettings& on = inputs_.options;

    // A failed card step still hands on what its attempts had read.
    CardValues card;
    ReadCompanyCard(caller_, id, name, card, decimalSeparator_);
    CopyCardToRow(card, row_);

    ContactValues contacts;
    ReadCompanyContacts(caller_, id, name, contacts);
    row_[kPhone] = contacts.phones;
    row_[kSite] = contacts.sites;
    row_[kEmail] = contacts.emails;

    std::shared_ptr<const SiteVisit> visit;
    if (on.scanSites && !row_[kSite].isEmpty()) {
        if (crawlWorkers_) {
            visit = crawlWorkers_->Visit(FirstSite(row_[kSite]));
        } else if (!siteCrawler_->CrawlSiteForEmails(FirstSite(row_[kSite]), row_[kSiteEmails])) {
            throw RunStopped{};  // the site's addresses may be incomplete: no row
        }
    }
    if (!on.scanSites) {
        row_[kSiteEmails] = kExportOff;
    }
    const CompanyKeys company{id, name, card.sppKey};
    for (const OptionalRecord& record : OptionalRecords()) {
        FillOptionalRecord(record, company, card);
    }
    return visit;
}

void HarvestRun::QueueRow(std::shared_ptr<const SiteVisit> visit, const QString& name) {
    pendingRows_.push_back({row_, std::move(visit), name});
    WriteDoneRows();
    // When the window is full, the service calls wait for the oldest site visit.
    while (pendingRows_.size() >= pendingLimit_) {
        crawlWorkers_->WaitUntilDone(*pendingRows_.front().visit);
        WriteDoneRows();
    }
}

void HarvestRun::WriteDoneRows() {
    while (!pendingRows_.empty()) {
        PendingRow& next = pendingRows_.front();
        if (next.visit && !next.visit->done.load()) {
            return;
        }
        WritePendingRow(next);
        pendingRows_.pop_front();
    }
}

void HarvestRun::WritePendingRow(PendingRow& pending) {
    if (!pending.visit) {
        table_->Append(pending.row);
        ReportProgress();
        return;
    }
    // The visit's lines come as one block, under the company's name, when its row is written.
    Log(QStringLiteral(": Сайт компании ") + pending.name + QLatin1Char(':'));
    AppendLoggedLines(pending.visit->lines);
    if (pending.visit->ended) {
        return;  // a stop cut the visit short: the company is not complete
    }
    pending.row[kSiteEmails] = pending.visit->emails;
    table_->Append(pending.row);
    ReportProgress();
}

void HarvestRun::FinishPendingRows() {
    while (!pendingRows_.empty()) {
        if (pendingRows_.front().visit) {
            crawlWorkers_->WaitUntilDone(*pendingRows_.front().visit);
        }
        WriteDoneRows();
    }
}

void HarvestRun::AbandonPendingRows() noexcept {
    if (!crawlWorkers_) {
        return;
    }
    crawlWorkers_->Abandon();
    try {
        FinishPendingRows();
    } catch (...) {
        // The error that ended the run is the one to report; a row that cannot be written now
        // fails for the same reason.
    }
}

void HarvestRun::AppendLoggedLines(const QStringList& lines) {
    const std::lock_guard lock(logMutex_);
    for (const QString& line : lines) {
        log_.Append(line);
        deps_.observer.LogLineAppended(line);
    }
}

void HarvestRun::FillOptionalRecord(const OptionalRecord& record, const CompanyKeys& company,
                                    const CardValues& card) {
    const std::span<QString> columns(row_.values.begin() + record.column, record.columnCount);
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
        [&](const QString& answer) { record.decode(answer, columns); });
}

void HarvestRun::ReportProgress() {
    progress_.written = table_ ? table_->rowsWritten() : 0;
    progress_.failedAttempts = caller_.failedAttempts();
    progress_.elapsedMs = static_cast<uint32_t>(deps_.clock.TickCount() - startTick_);
    deps_.observer.RunProgressChanged(progress_);
}

void HarvestRun::TableEndBlock(RunOutcome& outcome) {
    try {
        Session(caller_, deps_.folder, account_).SaveCookies();
    } catch (const std::exception& e) {
        Log(QStringLiteral(": Ошибка: ") + ErrorText(e));
    }
    table_->Close();
    deps_.observer.OptionControlsEnabled(true);
    const QString failure =
        ConvertTableToWorkbook(deps_.workbook, table_->path(), table_->rowsWritten(),
                               decimalSeparator_, [this](const QString& message) { Log(message); });
    if (!failure.isEmpty() && (outcome.end == RunEnd::Finished || outcome.end == RunEnd::Stopped)) {
        // Logged already; the run's end says it too, as its rows are in the table only.
        outcome.end = RunEnd::FileNotWritten;
        outcome.reason = failure;
    }
}

void HarvestRun::RunEndBlock(RunOutcome& outcome) {
    deps_.observer.StartEnabled(true);
    deps_.observer.ProgressChanged(0, 0);
    const auto nameOf = TickNamedSeries(deps_.folder, QStringLiteral("log-"),
                                        deps_.clock.TickCount(), QStringLiteral(".txt"));
    NewFile file;
    try {
        file = CreateFirstFreeFile(nameOf);
    } catch (const Error&) {
        Log(QStringLiteral(": Работа завершена, лог записан в ") + ShownPath(nameOf(0)));
        throw;
    }
    outcome.logPath = file.path;
    Log(QStringLiteral(": Работа завершена, лог записан в ") + ShownPath(outcome.logPath));
    const std::lock_guard lock(logMutex_);
    log_.Finish(file);
}

}  // namespace orgvizor
