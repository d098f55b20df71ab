/*
 * Joins several result tables into one in which a company keeps a single row, reading the tables
 * twice so that rows need not be held in memory. The headers are read first and fix the merged
 * columns. The first reading then numbers the complete rows across all tables and remembers the
 * last number of each company key; the second numbers them again and writes a row with a key only
 * when its number is the remembered one. Both readings must therefore count the same lines in the
 * same order. Stops and errors travel as exceptions to Run, which reports them in the outcome, and
 * a merged table that was written goes on to the workbook conversion.
 */
#include "harvest/table_merge.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/error.h"
#include "common/file_error.h"
#include "common/file_writing.h"
#include "common/shown_path.h"
#include "harvest/company_row.h"
#include "harvest/exported_inns.h"
#include "harvest/tab_text_reader.h"

namespace orgvizor {
namespace {

// As for the earlier tables a run reads: a row of the program's is a few kilobytes.
constexpr TabTextBounds kRowBounds{1024 * 1024, 256};

// The merged table's bytes go to the file in pieces of about this size.
constexpr qsizetype kWriteBytes = 256 * 1024;

// Progress is reported every so many lines.
constexpr int kProgressLines = 4096;

// The column whose card link gives a row its company key. It is looked for by exact name, and a
// table without it cannot take part.
const std::string kCardHeader = "Карточка компании";

// Thrown by CheckStop to leave the nested reading loops at once. It has no base class, so the
// handlers that skip a failed table let it through to Run, which reports a stop and not an error.
struct MergeStopped {};

QString NameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// A table as the merge sees it: where each of its columns goes in the merged table.
struct Source {
    QString path;
    // The size when the merge was set up; progress is counted with it even for a table that is
    // left out.
    qint64 bytes = 0;
    std::vector<int> targets;  // the merged column of each of its columns, -1 for none
    // An index into this table's own columns, not the merged ones.
    size_t cardColumn = 0;
    // Set by ReadHeaders once the card column is found, cleared when the first reading fails; both
    // readings pass over a table without it.
    bool usable = false;
};

// Serves one Run only, as its counters and pending bytes start from zero just once. It keeps
// references to the new file and the callbacks, so both must outlive it.
class Merge {
  public:
    Merge(const QStringList& tables, const NewFile& merged, const TableMerging& merging)
        : merged_(merged), merging_(merging) {
        for (const QString& path : tables) {
            sources_.push_back(Source{path, QFileInfo(path).size(), {}, 0, false});
            // Both readings count, the short look at the headers does not: tables of 300 and 500
            // bytes make a total of 1600.
            totalBytes_ += 2 * sources_.back().bytes;
        }
    }

    MergeOutcome Run();

  private:
    void ReadHeaders();
    void FindLatestRows();
    void WriteRows();
    void WriteLine(const std::vector<const std::string*>& fields);
    void Flush();
    void Progress(qint64 inTable);
    // The reader ends on a stop as it does at the end of the text, so the loops alone cannot tell
    // the two apart. Each use of a reader is therefore followed by this check, besides the one
    // made for each line.
    void CheckStop() const {
        if (merging_.stopRequested && merging_.stopRequested()) {
            throw MergeStopped{};
        }
    }
    // Empty when the row is too short to reach the card column or its link gives no key. Such a
    // row is never compared with others and is always kept.
    QString Key(const TabTextReader& reader, const Source& source) const {
        return source.cardColumn < reader.fieldCount()
                   ? ExportedCompanyKey(QString::fromStdString(reader.field(source.cardColumn)))
                   : QString();
    }
    // A line the merge takes: a complete row within the bounds.
    static bool Complete(const TabTextReader& reader) {
        // The first reading makes the same two tests one by one to count what it skips. Both must
        // accept the same lines, or the row numbers of the two readings drift apart.
        return !reader.lineTooLong() && reader.lineEnded();
    }

    const NewFile& merged_;
    const TableMerging& merging_;
    std::vector<Source> sources_;
    QStringList columns_;               // the merged table's header
    // The numbers run on through all tables and do not start again with each one.
    QHash<QString, qint64> latestRow_;  // each company's row that the merged table keeps
    qint64 totalBytes_ = 0;
    qint64 doneBytes_ = 0;  // of the tables read whole
    int linesSinceProgress_ = 0;
    qint64 rowsRead_ = 0;  // the complete rows of all tables
    QByteArray pending_;   // merged bytes not yet written
    MergeOutcome outcome_;
};

// The header names of a table, or an error when the table cannot be read or has none.
QStringList HeaderOf(TabTextReader& reader) {
    // Stays empty when the first line is missing, cut off or over the bounds; ReadHeaders then
    // treats the table as one without the card column.
    QStringList names;
    if (reader.Next() && reader.lineEnded() && !reader.lineTooLong()) {
        for (size_t i = 0; i < reader.fieldCount(); ++i) {
            names.append(QString::fromStdString(reader.field(i)));
        }
    }
    return names;
}

void Merge::ReadHeaders() {
    QStringList others;  // names that are no column of the program's, in order of first sight
    QSet<QString> present;
    const auto& program = ColumnNames();
    for (Source& source : sources_) {
        CheckStop();
        QStringList names;
        try {
            TabTextReader reader(source.path, kRowBounds, merging_.stopRequested);
            names = HeaderOf(reader);
        } catch (const Error& e) {
            merging_.log(QStringLiteral(": ") + ErrorText(e));
            continue;
        }
        // A stop leaves the names empty, which would otherwise be logged as a missing card column.
        CheckStop();
        if (!names.contains(QString::fromStdString(kCardHeader))) {
            merging_.log(QStringLiteral(": Таблица ") + ShownPath(source.path) +
                         QStringLiteral(" пропущена: в ней нет столбца «Карточка компании»"));
            continue;
        }
        source.usable = true;
        // Only tables that take part add names. With program columns A, B, C and the headers "C,
        // X, A" and "B, Y", the merged header becomes A, B, C, X, Y.
        for (const QString& name : names) {
            if (!present.contains(name)) {
                present.insert(name);
                if (std::find(program.begin(), program.end(), name) == program.end()) {
                    others.append(name);
                }
            }
        }
    }
    // Going through the program's list gives its order whatever order the tables use, and drops
    // the columns that no table has.
    for (const QString& name : program) {
        if (present.contains(name)) {
            columns_.append(name);
        }
    }
    columns_ += others;
}

void Merge::Progress(qint64 inTable) {
    if (merging_.progress) {
        merging_.progress(doneBytes_ + inTable, totalBytes_);
    }
}

// The first reading: the header's columns of each table, and the row each company keeps (the
// last one of the latest table that holds it).
void Merge::FindLatestRows() {
    qint64 row = 0;
    for (Source& source : sources_) {
        if (!source.usable) {
            // A table left out adds its bytes in both readings, so the done figure still ends at
            // the total.
            doneBytes_ += source.bytes;
            continue;
        }
        int rows = 0;
        int cut = 0;
        int tooLong = 0;
        try {
            TabTextReader reader(source.path, kRowBounds, merging_.stopRequested);
            const QStringList names = HeaderOf(reader);
            // With merged columns A, B, C, X, a header "C, X, A" gives the targets 2, 3, 0. Two
            // columns of the same name share one target, and WriteRows then takes the right-hand
            // one that the row holds.
            for (const QString& name : names) {
                source.targets.push_back(int(columns_.indexOf(name)));
            }
            source.cardColumn = size_t(names.indexOf(QString::fromStdString(kCardHeader)));
            while (reader.Next()) {
                CheckStop();
                if (++linesSinceProgress_ == kProgressLines) {
                    linesSinceProgress_ = 0;
                    Progress(reader.position());
                }
                // Tested before the line end, so an overlong last line that is also cut off counts
                // once, as too long.
                if (reader.lineTooLong()) {
                    ++tooLong;
                    continue;
                }
                if (!reader.lineEnded()) {
                    // Only the last line of a text can lack its line end, so this reaches 1 at
                    // most and the message gives no number.
                    ++cut;
                    continue;
                }
                ++rows;
                const QString key = Key(reader, source);
                if (!key.isEmpty()) {
                    // Inserting replaces the earlier number, so a company met in rows 3 and 17
                    // keeps 17.
                    latestRow_.insert(key, row);
                }
                // A row without a key takes a number too, as it does in WriteRows.
                ++row;
            }
            CheckStop();
            // Added only once a table was read to its end; a sum of zero makes Run give up before
            // anything is written.
            rowsRead_ += rows;
        } catch (const Error& e) {
            merging_.log(QStringLiteral(": ") + ErrorText(e));
            source.usable = false;
            doneBytes_ += source.bytes;
            continue;
        }
        QString line = QStringLiteral(": Таблица ") + ShownPath(source.path) +
                       QStringLiteral(": строк ") + QString::number(rows);
        if (cut > 0) {
            line += QStringLiteral(", оборванная последняя строка пропущена");
        }
        if (tooLong > 0) {
            line +=
                QStringLiteral(", пропущено слишком длинных строк: ") + QString::number(tooLong);
        }
        merging_.log(line);
        doneBytes_ += source.bytes;
        Progress(0);
    }
}

// Quotes every field and copies its bytes unchanged, a null pointer giving an empty cell: a, null,
// c becomes "a", "" and "c" with tabs between them. Quotes inside a field are not doubled, as the
// reader of these tables knows no escaping.
void Merge::WriteLine(const std::vector<const std::string*>& fields) {
    pending_ += '"';
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            pending_ += "\"\t\"";
        }
        if (fields[i] != nullptr) {
            pending_.append(fields[i]->data(), qsizetype(fields[i]->size()));
        }
    }
    pending_ += "\"\r\n";
    // Tested after a whole line, so the buffer may pass the limit by one row; what stays below it
    // waits for the Flush at the end of WriteRows.
    if (pending_.size() >= kWriteBytes) {
        Flush();
    }
}

void Merge::Flush() {
    if (!WriteAll(merged_.fd, pending_)) {
        // The message takes errno as WriteAll left it, so no other call may come between the two.
        throw Error(FileErrorMessage(QStringLiteral("записать в файл"), merged_.path, errno));
    }
    pending_.clear();
}

// The second reading: the rows that the merged table keeps, in the order of their tables.
void Merge::WriteRows() {
    // The UTF-8 byte-order mark, which must come before the header line. TabTextReader skips it,
    // so a merged table can itself be merged again.
    pending_ = "\xEF\xBB\xBF";
    std::vector<std::string> header;
    for (const QString& name : columns_) {
        header.push_back(name.toStdString());
    }
    std::vector<const std::string*> fields(header.size(), nullptr);
    for (size_t i = 0; i < header.size(); ++i) {
        fields[i] = &header[i];
    }
    WriteLine(fields);
    qint64 row = 0;
    for (const Source& source : sources_) {
        if (!source.usable) {
            doneBytes_ += source.bytes;
            continue;
        }
        // Errors are not caught here as in the first reading: rows of this table may already be in
        // the file, so the whole merge has to fail.
        TabTextReader reader(source.path, kRowBounds, merging_.stopRequested);
        // Read only to get past the header, so that numbering starts at the first data row.
        HeaderOf(reader);
        while (reader.Next()) {
            CheckStop();
            if (++linesSinceProgress_ == kProgressLines) {
                linesSinceProgress_ = 0;
                Progress(reader.position());
            }
            if (!Complete(reader)) {
                continue;
            }
            const QString key = Key(reader, source);
            // The number is taken before the row is judged, since a repeat that is left out was
            // counted in the first reading too.
            const qint64 at = row++;
            if (!key.isEmpty() && latestRow_.value(key) != at) {
                ++outcome_.repeats;
                continue;
            }
            // Clears the pointers of the row before, so that a column this table lacks comes out
            // empty and does not show an earlier value.
            std::fill(fields.begin(), fields.end(), nullptr);
            // A row shorter than its header leaves the remaining cells empty; fields beyond the
            // header have no target and are dropped.
            const size_t count = std::min(reader.fieldCount(), source.targets.size());
            for (size_t i = 0; i < count; ++i) {
                // Points into the reader's own strings, which the next call of Next may change;
                // WriteLine copies the bytes before that.
                fields[size_t(source.targets[i])] = &reader.field(i);
            }
            WriteLine(fields);
            ++outcome_.rows;
        }
        CheckStop();
        doneBytes_ += source.bytes;
        Progress(0);
    }
    Flush();
}

MergeOutcome Merge::Run() {
    bool closed = false;
    try {
        ReadHeaders();
        FindLatestRows();
        if (rowsRead_ == 0) {
            // Set before the throw, so that the caller can tell this case from other errors while
            // the file is discarded in the same way.
            outcome_.nothingToMerge = true;
            throw Error(QStringLiteral("в таблицах нет ни одной полной строки, объединять нечего"));
        }
        WriteRows();
        closed = true;
        CloseNewFile(merged_);
    } catch (const MergeStopped&) {
        outcome_.stopped = true;
        merging_.log(QStringLiteral(": Объединение остановлено, таблица не записана"));
    } catch (const std::exception& e) {
        outcome_.error = ErrorText(e);
        merging_.log(QStringLiteral(": Ошибка: ") + outcome_.error);
    }
    if (!closed) {
        // The rows counted so far went into a file that is now removed, so the outcome must not
        // report them.
        outcome_.rows = 0;
        outcome_.repeats = 0;
        DiscardNewFile(merged_);
        return outcome_;
    }
    merging_.log(QStringLiteral(": В таблицу ") + ShownPath(merged_.path) +
                 QStringLiteral(" записано строк: ") + QString::number(outcome_.rows) +
                 QStringLiteral(", отброшено повторов: ") + QString::number(outcome_.repeats));
    TextImportFormat format;
    const QString point = QLocale::system().decimalPoint();
    format.decimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.front();
    // NumberColumns gives positions in the program's full column list, while the merged table may
    // lack some of them. Each is looked up again by name: a number column that stands third in the
    // merged header becomes 2, and an absent one is left out.
    for (const int column : NumberColumns()) {
        const qsizetype at = columns_.indexOf(ColumnNames()[size_t(column)]);
        if (at >= 0) {
            format.numberColumns.append(int(at));
        }
    }
    // A failed conversion leaves the merged table and its counts in place; only the error text
    // tells of it.
    outcome_.error = ConvertTableToWorkbook(merging_.workbook, merged_.path, outcome_.rows, format,
                                            merging_.log);
    return outcome_;
}

}  // namespace

QStringList OldestTablesFirst(QStringList tables) {
    // The times are read once before sorting, so a file that changes meanwhile cannot make the
    // comparisons contradict each other.
    std::vector<std::pair<QDateTime, QString>> dated;
    for (const QString& path : tables) {
        dated.emplace_back(QFileInfo(path).lastModified(), path);
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        // Names are compared as text, so at equal times "data10.tab" comes before "data9.tab".
        // Tables equal in both, from different folders, keep the order they were given in.
        return a.first != b.first ? a.first < b.first : NameOf(a.second) < NameOf(b.second);
    });
    tables.clear();
    for (const auto& [time, path] : dated) {
        tables.append(path);
    }
    return tables;
}

QStringList FolderTables(const QString& folder) {
    QStringList tables;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("data*.tab")},
                                                      QDir::Files | QDir::System, QDir::Name)) {
        tables.append(folder + name);
    }
    return OldestTablesFirst(tables);
}

// The tables are read in the order given and nothing here sorts them. For the latest row of a
// company to win, the caller must pass them oldest first.
MergeOutcome MergeTables(const QStringList& tables, const NewFile& merged,
                         const TableMerging& merging) {
    return Merge(tables, merged, merging).Run();
}

}  // namespace orgvizor
