// The documents folder of platform/documents_folder.h as the help names it on Windows: by the name
// Explorer shows it under, whatever folder the profile keeps it in.

#include "platform/documents_folder.h"

namespace orgvizor {

QString DocumentsFolderInHelp() {
    return QStringLiteral("Документы\\Orgvizor");
}

}  // namespace orgvizor
