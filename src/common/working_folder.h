#pragma once

// The folder the programs read and write their files in. Unpacked somewhere writable with its
// reference lists beside it (the build tree, an unpacked archive), a program works in its own
// folder, as it always has. Installed (the lists under <prefix>/share/orgvizor, the program's
// folder not writable), it works in a folder of the user's: the one that ORGVIZOR_DIR names, or
// "Orgvizor" in the user's documents folder.

#include <QString>

namespace orgvizor {

struct WorkingFolder {
    QString path;           // with its trailing separator
    bool portable = false;  // the program's own folder
    QString shippedLists;   // where an installed program's reference lists are; empty: portable
};

// `executableFolder` ends with its separator; `environmentFolder` is ORGVIZOR_DIR's value.
WorkingFolder ChooseWorkingFolder(const QString& executableFolder,
                                  const QString& environmentFolder);
// The same, with ORGVIZOR_DIR from the environment.
WorkingFolder ChooseWorkingFolder(const QString& executableFolder);

// Creates the folder when it is missing and copies in the shipped reference lists it does not
// hold yet (never one the user has). Throws Error when the folder cannot be made or a list
// cannot be copied.
void PrepareWorkingFolder(const WorkingFolder& folder);

}  // namespace orgvizor
