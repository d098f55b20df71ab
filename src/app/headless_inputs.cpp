/*
 * Loads the folder's startup files once and turns the result into the inputs of a run without a
 * window. Problems found in the loaded files become warnings instead of ending the work, and the
 * inputs are still filled from what was loaded.
 */
#include "app/headless_inputs.h"

namespace orgvizor {

HeadlessSetup ReadHeadlessSetup(const QString& folder, HarvestMode mode, const QDate& today) {
    const StartupFiles files = LoadStartupFiles(folder, today);
    HeadlessSetup setup;
    for (int i = 0; i < kReferenceListCount; ++i) {
        const LoadedList& list = files.lists[size_t(i)];
        // A missing list gives its own message alone, even if it carries an error text as well.
        if (list.missing) {
            setup.warnings.append(QString::fromUtf8(FilesOf(ReferenceList(i)).missingMessage));
        } else if (!list.error.isEmpty()) {
            setup.warnings.append(list.error);
        }
    }
    if (!files.settingsError.isEmpty()) {
        setup.warnings.append(files.settingsError);
        setup.settingsError = files.settingsError;
    }
    for (const SavedSelection& selection : files.selections) {
        if (!selection.error.isEmpty()) {
            setup.warnings.append(selection.error);
        }
    }
    if (!files.innsError.isEmpty()) {
        setup.warnings.append(files.innsError);
    }

    setup.unmatchedSelections = UnmatchedSelectionTexts(files);
    setup.settings = files.settings;
    RunInputs& in = setup.inputs;
    in.mode = mode;
    in.regionList = files.List(ReferenceList::Regions).entries;
    auto selected = [&](ReferenceList list) {
        return SelectedEntries(files.List(list).entries, files.Selection(list).lines);
    };
    in.selectedRegions = selected(ReferenceList::Regions);
    // Only these two modes take keys from a saved selection; in any other mode selectedKeys stays
    // empty.
    if (mode == HarvestMode::Categories) {
        in.selectedKeys = selected(ReferenceList::Categories);
    } else if (mode == HarvestMode::Okved) {
        in.selectedKeys = selected(ReferenceList::Okved);
    }
    // Loaded numbers are used even when their text is empty; the defaults stand in only when
    // nothing was loaded.
    in.innLines = files.inns ? SplitLines(files.inns->text) : DefaultInnLines();
    in.options = files.settings;
    return setup;
}

}  // namespace orgvizor
