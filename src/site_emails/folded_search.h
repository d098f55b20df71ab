#pragma once

// Searches that ignore letter case, for the link rules of the site crawl. "Letter case ignored"
// there compares characters after simple Unicode case folding, one UTF-16 unit at a time, as
// QString's case-insensitive search does.

#include <QString>
#include <QStringView>

namespace orgvizor {

// A copy of the text with every UTF-16 unit case-folded, so that case-insensitive searches
// become plain searches at the same positions.
QString FoldedCopy(QStringView text);

// The first occurrence of a needle at or after a position. Over a series of queries whose
// positions never go back, every character of the text is examined a bounded number of times.
class ForwardFinder {
  public:
    ForwardFinder(QStringView text, QStringView needle) : text_(text), needle_(needle) {}

    // -1 when there is none.
    qsizetype From(qsizetype from);

  private:
    QStringView text_;
    QStringView needle_;
    bool searched_ = false;
    qsizetype searchedFrom_ = 0;
    qsizetype found_ = -1;
};

}  // namespace orgvizor
