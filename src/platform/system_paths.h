#pragma once

// Paths that the system hands the programs (an environment variable, a command-line argument),
// taken as the system's own names. On Linux a name is bytes, which need not be text in the
// locale's encoding (a folder named in windows-1251, unpacked on a UTF-8 system): such a path is
// reached by a descriptor opened on its bytes and named through it, so that the program works in
// that very folder, not in one named by a decoding that lost the bytes. On Windows the names are
// wide text and come whole. The system's side is in src/platform/system_paths_*.cpp.

#include <QByteArray>
#include <QString>

namespace orgvizor {

// The folder that the environment variable names, as the program names it; empty when unset.
// A folder whose name is no text is made when missing (with the folders above it), as the
// programs make their working folder.
QString FolderFromEnvironment(const char* variable);

// A folder given on the command line: `decoded` as the program's arguments hold it, `bytes` as
// the system passed it (argv).
QString FolderFromArgument(const QString& decoded, const QByteArray& bytes);

// A path as the user knows it, for the texts that show it (ShownPath): a folder named through a
// descriptor shows the name it was given, its bytes decoded as well as they can be.
QString KnownPath(const QString& path);

}  // namespace orgvizor
