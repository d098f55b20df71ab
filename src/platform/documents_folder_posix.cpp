// The documents folder of platform/documents_folder.h as the help names it on Linux.

#include "platform/documents_folder.h"

namespace orgvizor {

QString DocumentsFolderInHelp() {
    return QStringLiteral("~/Documents/Orgvizor");
}

}  // namespace orgvizor
