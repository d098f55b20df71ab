#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "common/stored_settings.h"
#include "harvest/run_options.h"

namespace orgvizor {

// What the window would hold, read from the files of a folder: the lists, the saved selections,
// the taxpayer numbers and the settings. Problems that the window would show in a message box
// are collected in `warnings`.
struct HeadlessSetup {
    RunInputs inputs;
    StoredSettings settings;
    QStringList warnings;
};

HeadlessSetup ReadHeadlessSetup(const QString& folder, HarvestMode mode, const QDate& today);

// Entries whose display text equals one of the saved lines, ignoring letter case.
std::vector<ListEntry> SelectedEntries(const std::vector<ListEntry>& list,
                                       const QStringList& savedLines);

}  // namespace orgvizor
