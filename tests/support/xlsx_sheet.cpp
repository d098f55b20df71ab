/*
 * Runs the unzip command for each listing or part it needs and turns the command's output into
 * cells. ReadFirstSheet leads: it takes the sheet's name, then the bold flags and the shared
 * strings, and only then walks the sheet, whose cells refer to both by index. The XML loops stop
 * at an error just as at the end of the input, so Check has to follow each of them to turn an
 * error into an exception. Nothing is kept between calls.
 */
#include "support/xlsx_sheet.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <stdexcept>

namespace orgvizor::testing {

QByteArray PackagePart(const QString& workbookPath, const QString& part) {
    QProcess unzip;
    QStringList arguments{QStringLiteral("-p"), workbookPath};
    // With no part named, unzip -p writes out all the members, which is what UnpackedParts relies
    // on.
    if (!part.isEmpty()) {
        // unzip takes the name as a pattern, in which "[" opens a set of characters.
        arguments.append(QString(part).replace(u'[', QStringLiteral("[[]")));
    }
    unzip.start(QStringLiteral("unzip"), arguments);
    // waitForFinished is also false when unzip could not be started. The exit code means something
    // only after a normal exit, so the status is tested before it.
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit ||
        unzip.exitCode() != 0) {
        throw std::runtime_error("unzip could not read " + part.toStdString() + " of " +
                                 workbookPath.toStdString() + ": " +
                                 unzip.readAllStandardError().toStdString());
    }
    return unzip.readAllStandardOutput();
}

QStringList PackagePartNames(const QString& workbookPath) {
    QProcess list;
    // -Z1 lists bare names, one to a line; the split below drops the empty piece after the last
    // line break.
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), workbookPath});
    if (!list.waitForFinished(60000) || list.exitStatus() != QProcess::NormalExit ||
        list.exitCode() != 0) {
        throw std::runtime_error("unzip could not list " + workbookPath.toStdString());
    }
    return QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

namespace {

// Call it after the loop, not within it. A part that is empty or cut short counts as an error too,
// since the reader reports a premature end.
void Check(const QXmlStreamReader& xml, const QString& part) {
    if (xml.hasError()) {
        throw std::runtime_error("bad XML in " + part.toStdString() + ": " +
                                 xml.errorString().toStdString());
    }
}

bool IsHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Excel's reading of "_xHHHH_" in a text: the character HHHH.
QString DecodeEscapes(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // All seven characters must match, or the underscore is copied as it is. "_x0041_" gives
        // "A", and the skip of 6 plus the loop's own step lands behind the closing underscore.
        // That underscore is thus not taken as the start of another escape: "_x005F_x0041_" gives
        // the text "_x0041_".
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' &&
            IsHex(text.at(i + 2)) && IsHex(text.at(i + 3)) && IsHex(text.at(i + 4)) &&
            IsHex(text.at(i + 5)) && text.at(i + 6) == u'_') {
            out += QChar(text.mid(i + 2, 4).toUShort(nullptr, 16));
            i += 6;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// Row and column, from 0, of a cell reference such as "AB12".
std::pair<int, int> ParseReference(const QString& reference) {
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isUpper(); ++i) {
        // The letters count from 1, as there is no zero digit: "AB12" gives 1, then 1 * 26 + 2 =
        // 28, and with row 12 the result is {11, 27}. Lower-case letters are not accepted and end
        // in the exception below.
        column = column * 26 + (reference.at(i).unicode() - 'A' + 1);
    }
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    if (i == 0 || !ok) {
        throw std::runtime_error("bad cell reference " + reference.toStdString());
    }
    return {row - 1, column - 1};
}

// For each cell format index, whether its font is bold.
QList<bool> BoldFormats(const QByteArray& styles) {
    QList<bool> boldFonts;
    QList<bool> formats;
    QXmlStreamReader xml(styles);
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            // The section tells apart elements of the same name: xf stands in cellStyleXfs as
            // well, but a cell's format index counts those of cellXfs alone, and a font outside
            // fonts must not shift the font indexes.
            if (name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs") {
                section = name.toString();
            } else if (section == u"fonts" && name == u"font") {
                boldFonts.append(false);
            } else if (section == u"fonts" && name == u"b") {
                boldFonts.last() = true;
            } else if (section == u"cellXfs" && name == u"xf") {
                const int font = xml.attributes().value(QLatin1String("fontId")).toInt();
                // Works in one pass because the fonts precede cellXfs in the styles part. A
                // missing fontId reads as font 0; an index past the fonts counts as not bold.
                formats.append(font < boldFonts.size() && boldFonts.at(font));
            }
        } else if (xml.isEndElement() && (xml.name() == u"fonts" || xml.name() == u"cellXfs" ||
                                          xml.name() == u"cellStyleXfs")) {
            section.clear();
        }
    }
    Check(xml, QStringLiteral("styles"));
    return formats;
}

QStringList SharedStrings(const QString& workbookPath) {
    QStringList strings;
    // A workbook may lack this part, and PackagePart throws when unzip finds no such member, so
    // the names are looked through first.
    if (!PackagePartNames(workbookPath).contains(QStringLiteral("xl/sharedStrings.xml"))) {
        return strings;
    }
    QXmlStreamReader xml(PackagePart(workbookPath, QStringLiteral("xl/sharedStrings.xml")));
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si") {
            text.clear();
        } else if (xml.isStartElement() && xml.name() == u"t") {
            // A string with mixed formatting has several t elements, one per run; they are joined
            // until its si ends.
            text += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == u"si") {
            // Empty strings are appended too, as cells refer to a string by its position.
            strings.append(DecodeEscapes(text));
        }
    }
    Check(xml, QStringLiteral("shared strings"));
    return strings;
}

}  // namespace

std::optional<SheetCell> XlsxSheet::Cell(int row, int column) const {
    const auto r = rows.constFind(row);
    if (r == rows.constEnd()) {
        return std::nullopt;
    }
    const auto c = r->constFind(column);
    return c == r->constEnd() ? std::nullopt : std::optional<SheetCell>(*c);
}

QString ColumnLetters(int column) {
    QString letters;
    // Undoes the sum in ParseReference. Column 27 starts with n = 28: 27 % 26 = 1 gives "B", then
    // n = 27 / 26 = 1 gives "A" in front of it, "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26) {
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    }
    return letters;
}

QByteArray UnpackedParts(const QString& workbookPath) {
    return PackagePart(workbookPath, QString());
}

XlsxSheet ReadFirstSheet(const QString& workbookPath) {
    XlsxSheet sheet;
    {
        QXmlStreamReader xml(PackagePart(workbookPath, QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            // Leaving at the first sheet element keeps its name and not a later one's.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                sheet.name = xml.attributes().value(QLatin1String("name")).toString();
                break;
            }
        }
        Check(xml, QStringLiteral("workbook"));
    }
    const QList<bool> boldFormats =
        BoldFormats(PackagePart(workbookPath, QStringLiteral("xl/styles.xml")));
    const QStringList shared = SharedStrings(workbookPath);

    QXmlStreamReader xml(PackagePart(workbookPath, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        // Only a frozen pane's ySplit is a number of rows; when the columns alone are frozen it is
        // absent and reads as 0.
        if (xml.name() == u"pane" && attributes.value(QLatin1String("state")) == u"frozen") {
            sheet.frozenRows = attributes.value(QLatin1String("ySplit")).toInt();
        } else if (xml.name() == u"autoFilter") {
            sheet.autoFilter = attributes.value(QLatin1String("ref")).toString();
        } else if (xml.name() == u"col") {
            const int first = attributes.value(QLatin1String("min")).toInt();
            const int last = attributes.value(QLatin1String("max")).toInt();
            // One col element covers a range counted from 1: min 2 and max 4 fill the keys 1, 2
            // and 3.
            for (int c = first; c <= last; ++c) {
                sheet.columnWidths[c - 1] = attributes.value(QLatin1String("width")).toDouble();
            }
        } else if (xml.name() == u"c") {
            const auto [row, column] =
                ParseReference(attributes.value(QLatin1String("r")).toString());
            const QString type = attributes.value(QLatin1String("t")).toString();
            SheetCell cell;
            const int format = attributes.value(QLatin1String("s")).toInt();
            // A cell without the s attribute has format 0.
            cell.bold = format < boldFormats.size() && boldFormats.at(format);
            QString value;
            bool hasValue = false;
            // Reads on to the cell's own end. A formula's text is passed over, as only t and v are
            // taken, and the runs of an inline string are joined.
            while (!(xml.isEndElement() && xml.name() == u"c") && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && (xml.name() == u"t" || xml.name() == u"v")) {
                    value += xml.readElementText();
                    hasValue = true;
                }
            }
            if (!hasValue) {
                continue;  // a formatted empty cell
            }
            if (type == u"inlineStr" || type == u"str") {
                cell.text = DecodeEscapes(value);
            } else if (type == u"s") {
                // Already decoded by SharedStrings; a second decoding would change a text that
                // shows an escape literally. An index outside the list gives an empty text.
                cell.text = shared.value(value.toInt());
            } else if (type.isEmpty() || type == u"n") {
                cell.kind = SheetCell::Kind::Number;
                bool ok = false;
                cell.number = value.toDouble(&ok);
                if (!ok) {
                    throw std::runtime_error("bad number " + value.toStdString());
                }
            } else {
                // Booleans and error values, for example, end here rather than pass for text or
                // numbers.
                throw std::runtime_error("unexpected cell type " + type.toStdString());
            }
            sheet.rows[row][column] = cell;
        }
    }
    Check(xml, QStringLiteral("sheet1"));
    return sheet;
}

}  // namespace orgvizor::testing
