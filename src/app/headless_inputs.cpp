#include "app/headless_inputs.h"

#include "common/list_entry.h"
#include "common/text_file.h"

namespace orgvizor {
namespace {

struct ListSource {
    const char* file;
    const char* selectionFile;
    const char* defaultSelection;
    const char* missingMessage;
};

const ListSource kRegions{"cities.txt", "selection1.txt", "(77) Москва",
                          "Программа не нашла файл с городами, Вам необходимо распаковать архив "
                          "программы полностью, со всеми файлами"};
const ListSource kCategories{"categories.txt", "selection2.txt", "Безопасность, охрана",
                             "Программа не нашла файл с рубриками, Вам необходимо распаковать "
                             "архив программы полностью, со всеми файлами"};
const ListSource kOkved{"okved.txt", "selection3.txt",
                        "Сельское, лесное хозяйство, охота, рыболовство и рыбоводство",
                        "Программа не нашла файл с ОКВЭД, Вам необходимо распаковать архив "
                        "программы полностью, со всеми файлами"};

std::vector<ListEntry> LoadList(const QString& folder, const ListSource& source,
                                QStringList& warnings) {
    auto entries = LoadListFile(folder + QLatin1String(source.file));
    if (!entries) {
        warnings.append(QString::fromUtf8(source.missingMessage));
        return {};
    }
    return *entries;
}

std::vector<ListEntry> LoadSelection(const QString& folder, const ListSource& source,
                                     const std::vector<ListEntry>& list) {
    const auto saved = ReadTextLines(folder + QLatin1String(source.selectionFile));
    return SelectedEntries(list,
                           saved.value_or(QStringList{QString::fromUtf8(source.defaultSelection)}));
}

}  // namespace

std::vector<ListEntry> SelectedEntries(const std::vector<ListEntry>& list,
                                       const QStringList& savedLines) {
    std::vector<ListEntry> selected;
    for (const ListEntry& entry : list) {
        for (const QString& line : savedLines) {
            if (entry.text.compare(line, Qt::CaseInsensitive) == 0) {
                selected.push_back(entry);
                break;
            }
        }
    }
    return selected;
}

HeadlessSetup ReadHeadlessSetup(const QString& folder, HarvestMode mode, const QDate& today) {
    HeadlessSetup setup;
    setup.settings = LoadStoredSettings(folder + QStringLiteral("settings.ini"), today);
    RunInputs& in = setup.inputs;
    in.mode = mode;
    in.regionList = LoadList(folder, kRegions, setup.warnings);
    const auto categories = LoadList(folder, kCategories, setup.warnings);
    const auto okved = LoadList(folder, kOkved, setup.warnings);
    in.selectedRegions = LoadSelection(folder, kRegions, in.regionList);
    if (mode == HarvestMode::Categories) {
        in.selectedKeys = LoadSelection(folder, kCategories, categories);
    } else if (mode == HarvestMode::Okved) {
        in.selectedKeys = LoadSelection(folder, kOkved, okved);
    }
    const auto inns = ReadTextLines(folder + QStringLiteral("inns.txt"));
    in.innLines =
        inns.value_or(QStringList{QStringLiteral("7721247656"), QStringLiteral("7453320202")});

    const StoredSettings& s = setup.settings;
    in.filters = {s.filterDates, s.dateFrom, s.dateTo, s.filterMoney, s.moneyFrom, s.moneyTo};
    in.switches.scanSites = s.scanSites;
    in.switches.extraActivities = s.dopOkved;
    in.switches.licences = s.licenses;
    in.switches.sro = s.sro;
    in.switches.courts = s.courts;
    in.switches.fleet = s.transport;
    return setup;
}

}  // namespace orgvizor
