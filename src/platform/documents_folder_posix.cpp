// The documents folder of common/working_folder.h as the help names it on Linux.

#include "common/working_folder.h"

namespace orgvizor {

QString DocumentsFolderInHelp() {
    return QStringLiteral("~/Documents/Orgvizor");
}

}  // namespace orgvizor
