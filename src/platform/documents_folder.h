#pragma once

#include <QString>

namespace orgvizor {

// The folder "Orgvizor" in the user's documents (common/working_folder.h) as the programs' help
// names it, the way the user knows it: "~/Documents/Orgvizor" on Linux, "Документы\Orgvizor" on
// Windows (Explorer's name of the documents folder on a Russian desktop). The system's side is
// in src/platform/documents_folder_*.cpp.
QString DocumentsFolderInHelp();

}  // namespace orgvizor
