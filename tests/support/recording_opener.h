#pragma once

// A desktop that records the workbooks it is asked to show; one without a program for the file's
// type shows none and says so.

#include <QStringList>

#include "harvest/workbook_conversion.h"

namespace orgvizor::testing {

class RecordingOpener : public WorkbookOpener {
  public:
    explicit RecordingOpener(bool opens = true) : opens_(opens) {}
    bool Open(const QString& workbookPath) override {
        asked.append(workbookPath);
        return opens_;
    }
    bool Wanted() const override { return wanted; }
    QStringList asked;
    bool wanted = true;  // false: as a window that closes after the run

  private:
    bool opens_;
};

}  // namespace orgvizor::testing
