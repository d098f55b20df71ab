// The system's paths of platform/system_paths.h on Windows: wide text, whole.

#include "platform/system_paths.h"

namespace orgvizor {

QString FolderFromEnvironment(const char* variable) {
    return qEnvironmentVariable(variable);
}

QString FolderFromArgument(const QString& decoded, const QByteArray& bytes) {
    (void)bytes;  // the ANSI code page's form of the wide argument, which may have lost characters
    return decoded;
}

QString KnownPath(const QString& path) {
    return path;
}

}  // namespace orgvizor
