/*
 * Decides which folder a program works in and fills a user's folder with the lists it lacks.
 * ChooseWorkingFolder gives the choice as a WorkingFolder, and PrepareWorkingFolder acts on it, so
 * it has to run before the lists are read from a folder that is not portable. Paths are joined by
 * plain appending, which is why each folder must carry its trailing separator.
 */
#include "common/working_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <optional>

#include "common/error.h"
#include "common/file_error.h"
#include "common/startup_files.h"
#include "common/text_file.h"
#include "platform/system_paths.h"

namespace orgvizor {
namespace {

QString WithSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool HoldsReferenceLists(const QString& folder) {
    for (int i = 0; i < kReferenceListCount; ++i) {
        if (!QFileInfo::exists(folder + QLatin1String(FilesOf(ReferenceList(i)).listFile))) {
            return false;
        }
    }
    return true;
}

}  // namespace

WorkingFolder ChooseWorkingFolder(const QString& executableFolder,
                                  const QString& environmentFolder) {
    if (HoldsReferenceLists(executableFolder) && FolderWritable(executableFolder)) {
        return {executableFolder, true, {}};
    }
    WorkingFolder folder;
    // cleanPath resolves the ".." and drops a trailing separator, so one is put back: "/usr/bin/"
    // gives "/usr/share/orgvizor/".
    folder.shippedLists =
        QDir::cleanPath(executableFolder + QStringLiteral("../share/orgvizor")) + QLatin1Char('/');
    if (!environmentFolder.isEmpty()) {
        folder.path = WithSeparator(QDir(environmentFolder).absolutePath());
    } else {
        folder.path =
            WithSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                          QStringLiteral("/Orgvizor"));
    }
    return folder;
}

WorkingFolder ChooseWorkingFolder(const QString& executableFolder) {
    // Has to come before the environment is read; the overload called below makes the same test
    // again.
    if (HoldsReferenceLists(executableFolder) && FolderWritable(executableFolder)) {
        return {executableFolder, true, {}};  // ORGVIZOR_DIR is not read, nor its folder made
    }
    return ChooseWorkingFolder(executableFolder, FolderFromEnvironment("ORGVIZOR_DIR"));
}

void PrepareWorkingFolder(const WorkingFolder& folder) {
    if (folder.portable) {
        return;
    }
    if (!MakeFolders(folder.path)) {
        // errno still holds the reason from MakeFolders here; a call put in between could
        // overwrite it.
        throw Error(FileErrorMessage(QStringLiteral("создать папку"), folder.path, errno));
    }
    for (int i = 0; i < kReferenceListCount; ++i) {
        const QString name = QLatin1String(FilesOf(ReferenceList(i)).listFile);
        const QString source = folder.shippedLists + name;
        if (QFileInfo::exists(folder.path + name)) {
            continue;  // the user's own, or copied before
        }
        // A list that was not shipped is passed over without an error, while one that exists but
        // cannot be read throws.
        if (const std::optional<QByteArray> shipped = ReadFileBytes(source)) {
            ReplaceFileContents(folder.path + name, *shipped);
        }
    }
}

}  // namespace orgvizor
