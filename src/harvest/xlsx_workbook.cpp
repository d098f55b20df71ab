#include "harvest/xlsx_workbook.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/c_locale.h"
#include "common/error.h"
#include "common/file_error.h"
#include "common/file_writing.h"
#include "common/shown_path.h"
#include "common/text_file.h"
#include "harvest/tab_text_reader.h"
#include "harvest/xlsx_package_check.h"

namespace orgvizor {
namespace {

// Excel's limits: characters in a cell, significant digits of a number.
constexpr qsizetype kMaxCellChars = 32767;
constexpr int kMaxSignificantDigits = 15;

// The longest name the library gives a file in its folder: its temporary files' ("tmp." and
// random letters), longer than the package's.
const QString kLongestLibraryName = QStringLiteral("/tmp.1234567890");

// Column widths, in Excel's character units.
constexpr int kMinColumnWidth = 6;
constexpr int kMaxColumnWidth = 60;
// The share of a column's values that its width should show in full.
constexpr double kTypicalShare = 0.9;

// Characters of a UTF-8 value (code points; continuation bytes are not counted).
int CharacterCount(const std::string& value) {
    int count = 0;
    for (const char byte : value) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// What reading the text taught about one column.
struct ColumnStats {
    int headerLength = 0;
    std::vector<qint64> valueLengths = std::vector<qint64>(kMaxColumnWidth + 1);  // capped
    qint64 values = 0;                                                            // non-empty

    double Width() const {
        int typical = 0;
        if (values > 0) {
            const auto wanted = static_cast<qint64>(std::ceil(kTypicalShare * double(values)));
            qint64 seen = 0;
            while (typical < kMaxColumnWidth && (seen += valueLengths[size_t(typical)]) < wanted) {
                ++typical;
            }
        }
        // The header is bold and carries the autofilter's button.
        const double header = headerLength * 1.15 + 3;
        const double value = typical * 1.1 + 1;
        return std::clamp(std::max(header, value), double(kMinColumnWidth),
                          double(kMaxColumnWidth));
    }
};

ImportedText ReadText(const QString& path) {
    TabTextReader reader(path);
    std::vector<ColumnStats> stats;
    ImportedText text;
    for (qint64 row = 0; reader.Next(); ++row) {
        int lastValue = -1;
        for (size_t i = 0; i < reader.fieldCount(); ++i) {
            const std::string& value = reader.field(i);
            if (value.empty()) {
                continue;
            }
            if (i >= LXW_COL_MAX) {
                throw Error(
                    QStringLiteral("В таблице %1 больше %2 столбцов: столько не вмещает лист Excel")
                        .arg(ShownPath(path))
                        .arg(LXW_COL_MAX));
            }
            lastValue = int(i);
            if (stats.size() <= i) {
                stats.resize(i + 1);
            }
            const int length = CharacterCount(value);
            if (row == 0) {
                stats[i].headerLength = length;
            } else {
                ++stats[i].valueLengths[size_t(std::min(length, kMaxColumnWidth))];
                ++stats[i].values;
            }
        }
        if (lastValue >= 0) {
            if (row >= LXW_ROW_MAX) {
                throw Error(
                    QStringLiteral("В таблице %1 больше %2 строк: столько не вмещает лист Excel")
                        .arg(ShownPath(path))
                        .arg(LXW_ROW_MAX));
            }
            text.usedRows = row + 1;
            text.columns = std::max(text.columns, lastValue + 1);
        }
    }
    for (const ColumnStats& column : stats) {
        text.widths.push_back(column.Width());
    }
    return text;
}

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Excel reads "_xHHHH_" in a cell's text as the character HHHH: a literal one is written with
// its underscore as "_x005F_". NUL and the two characters that XML cannot carry are written that
// way too (the library escapes the other control characters itself).
QString EscapeForExcel(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' &&
            IsHexDigit(text.at(i + 2)) && IsHexDigit(text.at(i + 3)) &&
            IsHexDigit(text.at(i + 4)) && IsHexDigit(text.at(i + 5)) && text.at(i + 6) == u'_') {
            out += QLatin1String("_x005F_");
        } else if (c.unicode() == 0) {
            // The library takes C strings, which a NUL would end.
            out += QLatin1String("_x0000_");
        } else if (c == QChar(0xFFFE)) {
            out += QLatin1String("_xFFFE_");
        } else if (c == QChar(0xFFFF)) {
            out += QLatin1String("_xFFFF_");
        } else {
            out += c;
        }
    }
    return out;
}

// Whether the library may take the value as it stands: valid UTF-8 without NUL or the characters
// that XML cannot carry, nothing Excel would read as an escape ("_x"), and short enough for a
// cell whatever its characters.
bool TakenAsItStands(const std::string& value) {
    if (qsizetype(value.size()) > kMaxCellChars) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    const size_t size = value.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            if (lead == 0 || (lead == '_' && i + 1 < size && bytes[i + 1] == 'x')) {
                return false;
            }
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t code = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > size) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            code == 0xFFFE || code == 0xFFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

// The text of a text cell as the library takes it: valid UTF-8 that Excel reads back as the
// value, cut to the most characters a cell holds.
const char* CellText(const std::string& value, std::string& scratch) {
    if (TakenAsItStands(value)) {
        return value.c_str();
    }
    QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
    QString escaped = EscapeForExcel(text);
    while (escaped.size() > kMaxCellChars) {
        qsizetype keep = text.size() - (escaped.size() - kMaxCellChars);
        if (keep > 0 && text.at(keep - 1).isHighSurrogate()) {
            --keep;
        }
        text.truncate(keep);
        escaped = EscapeForExcel(text);
    }
    scratch = escaped.toStdString();
    return scratch.c_str();
}

// The sheet's name: the text file's base name, as far as Excel allows it.
QByteArray SheetName(const QString& textPath) {
    QString name = QFileInfo(textPath).completeBaseName();
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    while (name.size() > 31) {
        name.chop(name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return name.toUtf8();
}

// Frees a workbook that was not closed (a failure before its end). The library's free leaves the
// temporary file of a constant-memory sheet open, with every row written so far.
struct WorkbookFree {
    void operator()(lxw_workbook* workbook) const {
        lxw_worksheet* sheet = nullptr;
        LXW_FOREACH_WORKSHEET(sheet, workbook) {
            if (sheet->optimize_tmpfile != nullptr) {
                std::fclose(sheet->optimize_tmpfile);
                sheet->optimize_tmpfile = nullptr;
            }
        }
        lxw_workbook_free(workbook);
    }
};

// The library's errors of its file calls, after which errno holds the system's reason.
bool IsFileError(lxw_error error) {
    switch (error) {
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
            return true;
        default:
            return false;
    }
}

// `systemError`: errno right after the call, cleared before it.
void Check(lxw_error error, const QString& path, int systemError = 0) {
    if (error == LXW_NO_ERROR) {
        return;
    }
    const QString action = QStringLiteral("записать книгу");
    if (IsFileError(error) && systemError != 0) {
        throw Error(FileErrorMessage(action, path, systemError));
    }
    // Not a failed file call: the library's own account of what it refused.
    throw Error(FailureMessage(action, path, QString::fromUtf8(lxw_strerror(error))));
}

// Puts the finished package under the workbook's name, which must be free: nothing already
// there (a file, a link) is overwritten or written through. A package made elsewhere (in the
// temporary folder, perhaps on another drive) is copied into the file that claims the name.
void PlaceWorkbook(const QString& package, const QString& workbookPath, bool madeBeside) {
    const QString action = QStringLiteral("сохранить книгу");
    const int claim = CreateExclusively(workbookPath);
    if (claim < 0) {
        throw Error(FileErrorMessage(action, workbookPath, errno));
    }
    if (!madeBeside) {
        QFile source(package);
        bool copied = source.open(QIODevice::ReadOnly);
        int error = copied ? 0 : EIO;
        while (copied && !source.atEnd()) {
            const QByteArray bytes = source.read(qint64(1) << 20);
            copied = !bytes.isEmpty() && WriteAll(claim, bytes);
            error = bytes.isEmpty() ? EIO : errno;
        }
        if (::close(claim) != 0 && copied) {
            copied = false;
            error = errno;
        }
        if (!copied) {
            QFile::remove(workbookPath);
            throw Error(FileErrorMessage(action, workbookPath, error));
        }
        return;
    }
    ::close(claim);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(package.toStdU16String()),
                            std::filesystem::path(workbookPath.toStdU16String()), error);
    if (error) {
        QFile::remove(workbookPath);  // the empty file that held the name
        throw Error(FileErrorMessage(action, workbookPath, error.value()));
    }
}

// Writes the package at `package`, with the library's temporary files in `workFolder`.
void WritePackage(const QString& textPath, const TextImportFormat& format, const ImportedText& text,
                  const QString& workbookPath, const QString& workFolder, const QString& package) {
    QByteArray tempFolder = LibraryTempFolderName(workFolder);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempFolder.data();
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook(
        workbook_new_opt(LibraryFileName(package).constData(), &options));
    if (!workbook) {
        throw Error(QStringLiteral("Не удалось создать книгу %1").arg(ShownPath(workbookPath)));
    }
    const QByteArray sheetName = SheetName(textPath);
    const bool nameValid =
        !sheetName.isEmpty() &&
        workbook_validate_sheet_name(workbook.get(), sheetName.constData()) == LXW_NO_ERROR;
    lxw_worksheet* sheet =
        workbook_add_worksheet(workbook.get(), nameValid ? sheetName.constData() : nullptr);
    lxw_format* bold = workbook_add_format(workbook.get());
    if (sheet == nullptr || bold == nullptr) {
        throw Error(QStringLiteral("Не удалось создать книгу %1").arg(ShownPath(workbookPath)));
    }
    format_set_bold(bold);

    for (size_t i = 0; i < text.widths.size(); ++i) {
        Check(worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), text.widths[i], nullptr),
              workbookPath);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    if (text.usedRows > 0 && text.columns > 0) {
        Check(worksheet_autofilter(sheet, 0, 0, lxw_row_t(text.usedRows - 1),
                                   lxw_col_t(text.columns - 1)),
              workbookPath);
    }

    std::vector<bool> numberColumn(size_t(text.columns), false);
    for (const int column : format.numberColumns) {
        if (column >= 0 && column < text.columns) {
            numberColumn[size_t(column)] = true;
        }
    }
    TabTextReader reader(textPath);
    std::string scratch;
    qint64 rowsWithCells = 0;
    for (qint64 row = 0; row < text.usedRows && reader.Next(); ++row) {
        const size_t fields = std::min(reader.fieldCount(), size_t(text.columns));
        bool anyCell = false;
        for (size_t i = 0; i < fields; ++i) {
            const std::string& value = reader.field(i);
            if (value.empty()) {
                continue;
            }
            anyCell = true;
            const auto r = lxw_row_t(row);
            const auto c = lxw_col_t(i);
            if (row > 0 && numberColumn[i]) {
                if (const std::optional<double> number =
                        NumberCellValue(value, format.decimalSeparator)) {
                    Check(worksheet_write_number(sheet, r, c, *number, nullptr), workbookPath);
                    continue;
                }
            }
            Check(worksheet_write_string(sheet, r, c, CellText(value, scratch),
                                         row == 0 ? bold : nullptr),
                  workbookPath);
        }
        rowsWithCells += anyCell ? 1 : 0;
    }
    errno = 0;
    const lxw_error closed = workbook_close(workbook.release());
    Check(closed, workbookPath, errno);
    CheckWorkbookPackage(package, rowsWithCells, workbookPath);
}

void WriteWorkbook(const QString& textPath, const TextImportFormat& format,
                   const ImportedText& text, const QString& workbookPath) {
    // The library writes numbers (cell values, column widths, margins) with the C library's
    // printf: in the user's locale a Russian desktop would get "152,5", which no spreadsheet
    // program reads as a number.
    const CNumericLocaleScope cNumbers;
    // The library's files (its removed temporary files and the package) go into a folder of
    // their own beside the workbook, removed with everything in it at the end; in the system's
    // temporary folder when the names there would be longer than the library takes.
    const QFileInfo target(workbookPath);
    const QString besideFolder = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                 QStringLiteral("-XXXXXX");
    const bool beside = LibraryTakesPath(besideFolder + kLongestLibraryName);
    errno = 0;
    const QTemporaryDir workFolder(beside ? besideFolder
                                          : QDir::tempPath() + QStringLiteral("/orgvizor-") +
                                                target.fileName() + QStringLiteral("-XXXXXX"));
    if (!workFolder.isValid()) {
        throw Error(FileErrorMessage(QStringLiteral("записать книгу"), workbookPath, errno));
    }
    const QString package = workFolder.filePath(QStringLiteral("package.xlsx"));
    try {
        WritePackage(textPath, format, text, workbookPath, workFolder.path(), package);
    } catch (...) {
        // A library that failed within workbook_close leaves its files open, and a removed file
        // keeps its space (a full disk stays full) until the last descriptor is closed.
        CloseFilesLeftOpenIn(workFolder.path());
        throw;
    }
    CloseFilesLeftOpenIn(workFolder.path());  // a sheet without cells keeps its file even so
    PlaceWorkbook(package, workbookPath, beside);
}

}  // namespace

std::optional<double> NumberCellValue(std::string_view value, QChar decimalSeparator) {
    const QByteArray separator = QString(decimalSeparator).toUtf8();
    std::string number;
    number.reserve(value.size());
    size_t at = 0;
    if (at < value.size() && value[at] == '-') {
        number.push_back('-');
        ++at;
    }
    int significant = 0;
    int zerosAfterDigit = 0;  // zeros since the last non-zero digit: significant if one follows
    bool nonZeroSeen = false;
    const auto digits = [&] {
        const size_t start = at;
        for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
            if (value[at] != '0') {
                significant += (nonZeroSeen ? zerosAfterDigit : 0) + 1;
                zerosAfterDigit = 0;
                nonZeroSeen = true;
            } else if (nonZeroSeen) {
                ++zerosAfterDigit;
            }
            number.push_back(value[at]);
        }
        return at > start;
    };
    if (!digits()) {
        return std::nullopt;
    }
    if (at < value.size()) {
        if (value.substr(at, size_t(separator.size())) !=
            std::string_view(separator.constData(), size_t(separator.size()))) {
            return std::nullopt;
        }
        at += size_t(separator.size());
        number.push_back('.');
        if (!digits() || at < value.size()) {
            return std::nullopt;
        }
    }
    if (significant > kMaxSignificantDigits) {
        return std::nullopt;
    }
    double result = 0;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, result);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return result;
}

XlsxTextWorkbook::XlsxTextWorkbook(QString textPath, TextImportFormat format)
    : textPath_(std::move(textPath)), format_(std::move(format)), text_(ReadText(textPath_)) {}

void XlsxTextWorkbook::SaveAs(const QString& workbookPath) const {
    WriteWorkbook(textPath_, format_, text_, workbookPath);
}

QString LibxlsxwriterVersion() {
    return QString::fromLatin1(lxw_version());
}

}  // namespace orgvizor
