#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>

#include "common/text_file.h"
#include "harvest/company_row.h"

namespace orgvizor {

// The run's result table: UTF-8 with a byte-order mark, a header line, one line per company,
// tab-separated double-quoted fields, CR LF line ends. Every line reaches the file in a single
// write, so a crash never leaves half a line.
class ResultTable {
  public:
    // Creates the file, exclusively (a taken name fails: nothing is overwritten or written
    // through), and writes the byte-order mark and the header. Throws Error.
    ResultTable(const QString& path, bool withFleet);
    // The same in a file just made (CreateFirstFreeFile), which the table takes over.
    ResultTable(const NewFile& file, bool withFleet);
    ~ResultTable();
    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    // Writes the company's line. Throws FatalError when the write fails (a full disk, say): the
    // run must end, not ask the service again.
    void Append(const CompanyRow& row);
    void Close();

    int rowsWritten() const { return rowsWritten_; }
    const QString& path() const { return path_; }

  private:
    void WriteAll(const QByteArray& bytes);

    QString path_;
    bool withFleet_;
    int fd_ = -1;
    off_t completeSize_ = 0;  // the bytes of complete lines
    int rowsWritten_ = 0;
};

// A text column's value as the table holds it: line breaks and tabs flattened, double quotes
// made apostrophes.
QString TableText(const QString& value);

// The line of a row or of the header (without its CR LF).
QString AssembleRowLine(const CompanyRow& row, bool withFleet);
QString HeaderLine(bool withFleet);

}  // namespace orgvizor
