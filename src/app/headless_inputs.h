#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "common/startup_files.h"
#include "harvest/run_options.h"

namespace orgvizor {

// What the window would hold, read from the files of a folder: the lists, the saved selections,
// the taxpayer numbers and the settings. Problems that the window would show in a message box
// are collected in `warnings`, in the order the window shows them.
struct HeadlessSetup {
    RunInputs inputs;
    StoredSettings settings;
    QStringList warnings;
    QString settingsError;  // also goes into the run's log: the run goes on with the defaults
    QStringList unmatchedSelections;  // the log's texts of UnmatchedSelectionTexts
};

HeadlessSetup ReadHeadlessSetup(const QString& folder, HarvestMode mode, const QDate& today);

}  // namespace orgvizor
