#pragma once

// Reads back what a test needs of a workbook (.xlsx): the first sheet's cells with their types,
// the bold cells, the frozen rows, the autofilter and the column widths. The package is taken
// apart with the unzip command; the parts are parsed as XML. Throws std::runtime_error when the
// workbook cannot be read.

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace orgvizor::testing {

struct SheetCell {
    enum class Kind { Text, Number };
    Kind kind = Kind::Text;
    QString text;       // the text of a text cell, as Excel shows it
    double number = 0;  // the value of a number cell
    bool bold = false;
};

struct XlsxSheet {
    QString name;
    QMap<int, QMap<int, SheetCell>> rows;  // row, then column, both from 0; empty cells absent
    int frozenRows = 0;
    QString autoFilter;              // the range, "A1:AG5"; empty when there is none
    QMap<int, double> columnWidths;  // column from 0

    // The cell or nothing when it is empty.
    std::optional<SheetCell> Cell(int row, int column) const;
    int RowCount() const { return rows.isEmpty() ? 0 : rows.lastKey() + 1; }
};

XlsxSheet ReadFirstSheet(const QString& workbookPath);

// Every part of the package uncompressed, one after the other.
QByteArray UnpackedParts(const QString& workbookPath);

// One part of the package, uncompressed; every part, one after the other, when `part` is empty.
QByteArray PackagePart(const QString& workbookPath, const QString& part);

// The names of the package's parts ("xl/worksheets/sheet1.xml").
QStringList PackagePartNames(const QString& workbookPath);

// The name of a column as Excel writes it: 0 is "A", 26 is "AA".
QString ColumnLetters(int column);

}  // namespace orgvizor::testing
