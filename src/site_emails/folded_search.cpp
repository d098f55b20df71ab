/*
 * Folds text one unit at a time, keeping its length so that positions carry over, and remembers
 * the last search result to spare repeated scans.
 */
#include "site_emails/folded_search.h"

namespace orgvizor {
namespace {

char16_t Fold(char16_t c) {
    if (c < 0x80) {
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    }
    return QChar(c).toCaseFolded().unicode();
}

}  // namespace

QString FoldedCopy(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[i] = Fold(in[i]);
    }
    return folded;
}

qsizetype ForwardFinder::From(qsizetype from) {
    // After From(10) finds 50, queries from 10 to 50 reuse it and 51 searches again; after -1, a
    // later start gives -1 without a search.
    const bool covered = searched_ && from >= searchedFrom_ && (found_ < 0 || from <= found_);
    if (!covered) {
        searched_ = true;
        searchedFrom_ = from;
        found_ = from > text_.size() ? -1 : text_.indexOf(needle_, from);
    }
    return found_;
}

}  // namespace orgvizor
