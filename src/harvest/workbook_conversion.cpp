/*
 * Makes an .xlsx workbook beside a finished tab-separated table, logs how it went and, when an
 * opener wants it, shows the result. The workbook's path comes from the table's, the text is
 * imported with the given number columns, and the workbook is saved before the opener is asked for
 * anything. Exceptions from the import, the saving and the opening are turned into the returned
 * text.
 */
#include "harvest/workbook_conversion.h"

#include "common/error.h"
#include "common/shown_path.h"
#include "harvest/company_row.h"

namespace orgvizor {

QString WorkbookFileName(const QString& tableFileName) {
    // Every occurrence is replaced: "data1.TAB" gives "data1.xlsx", and "a.tab.tab" gives
    // "a.xlsx.xlsx".
    QString name = tableFileName;
    name.replace(QLatin1String(".tab"), QLatin1String(".xlsx"), Qt::CaseInsensitive);
    if (name == tableFileName) {
        name += QLatin1String(".xlsx");
    }
    return name;
}

QString WorkbookPathFor(const QString& tablePath) {
    // Only the part after the last slash is renamed, so "/x.tab/data1.tab" becomes
    // "/x.tab/data1.xlsx". Without a slash, -1 + 1 gives 0 and the whole path is the name.
    const qsizetype nameStart = tablePath.lastIndexOf(QLatin1Char('/')) + 1;
    return tablePath.left(nameStart) + WorkbookFileName(tablePath.mid(nameStart));
}

// The number columns are positions in the program's own column order, so this fits only a table
// with exactly that layout; the merge builds its own format.
TextImportFormat ResultTableImportFormat(QChar decimalSeparator) {
    TextImportFormat format;
    format.numberColumns = NumberColumns();
    format.decimalSeparator = decimalSeparator;
    return format;
}

QString ConvertTableToWorkbook(const WorkbookConversion& conversion, const QString& tablePath,
                               int rowsWritten, QChar decimalSeparator,
                               const std::function<void(const QString&)>& log) {
    return ConvertTableToWorkbook(conversion, tablePath, rowsWritten,
                                  ResultTableImportFormat(decimalSeparator), log);
}

QString ConvertTableToWorkbook(const WorkbookConversion& conversion, const QString& tablePath,
                               int rowsWritten, const TextImportFormat& format,
                               const std::function<void(const QString&)>& log) {
    if (rowsWritten <= 0) {
        // Empty means no error, so a caller cannot tell this case from a workbook that was made.
        return {};
    }
    log(QStringLiteral(": Запускаем формирование файла Excel..."));
    const QString workbookPath = WorkbookPathFor(tablePath);
    try {
        const XlsxTextWorkbook workbook(tablePath, format);
        log(QStringLiteral(": Файл сформирован, в нем ") +
            QString::number(workbook.UsedRowCount()) + QStringLiteral(" строк"));
        workbook.SaveAs(workbookPath);
        // Asked only after saving, as the window may have closed while the workbook was being
        // made.
        if (conversion.opener == nullptr || !conversion.opener->Wanted()) {
            log(QStringLiteral(": Файл с результатами ") + ShownPath(workbookPath));
        } else {
            log(QStringLiteral(": Открываем файл с результатами ") + ShownPath(workbookPath));
            // Failing to show the workbook is logged but not returned as an error, because the
            // file itself exists.
            if (!conversion.opener->Open(workbookPath)) {
                log(QStringLiteral(": Не удалось открыть файл ") + ShownPath(workbookPath) +
                    QStringLiteral(", откройте его вручную"));
            }
        }
    } catch (const std::exception& e) {
        log(QStringLiteral(": Ошибка: ") + ErrorText(e));
        return ErrorText(e);
    } catch (...) {
        // What is thrown here carries no text of its own, and an empty result would read as
        // success.
        const QString text = QStringLiteral("неизвестная ошибка при формировании файла Excel");
        log(QStringLiteral(": Ошибка: ") + text);
        return text;
    }
    return {};
}

}  // namespace orgvizor
