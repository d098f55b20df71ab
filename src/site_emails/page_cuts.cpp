#include "site_emails/page_cuts.h"

#include <algorithm>

#include "site_emails/folded_search.h"

namespace orgvizor {
namespace {

// A text with its case-folded copy, which the cut passes hand on to each other.
struct FoldedText {
    QString text;
    QString folded;
};

// One cut pass. While the opening marker occurs anywhere (letter case ignored): when the first
// closing marker of the whole text lies after the first opening marker, everything from the
// opening up to, not including, the closing marker's final ">" goes; otherwise only the first
// `unclosedCut` characters of the opening go. Cuts can join pieces into new markers, which the
// next round finds; the result is the same as repeating the searches on the whole text.
//
// It is computed in one left-to-right pass: the kept text is the text before the read position
// as the cuts so far have left it; it never holds an opening marker except at its very end,
// where the marker is handled at once. A closing marker kept before an opening marker makes
// every later opening marker an unclosed one.
void CutPass(FoldedText& page, QStringView open, QStringView close, qsizetype unclosedCut) {
    if (!page.folded.contains(open)) {
        return;  // nothing to cut
    }
    const qsizetype n = page.text.size();
    const char16_t* source = reinterpret_cast<const char16_t*>(page.text.utf16());
    const char16_t* foldedSource = reinterpret_cast<const char16_t*>(page.folded.utf16());
    const char16_t openLast = open.back().unicode();
    const char16_t closeLast = close.back().unicode();
    const qsizetype openLength = open.size();
    const qsizetype closeLength = close.size();
    QString keptText(n, Qt::Uninitialized);
    QString keptFoldedText(n, Qt::Uninitialized);
    char16_t* kept = reinterpret_cast<char16_t*>(keptText.data());
    char16_t* keptFolded = reinterpret_cast<char16_t*>(keptFoldedText.data());
    qsizetype size = 0;  // of the kept text
    ForwardFinder closes(page.folded, close);
    bool closeKept = false;

    auto keptEndsWith = [&](QStringView marker) {
        return size >= marker.size() && std::equal(marker.utf16(), marker.utf16() + marker.size(),
                                                   keptFolded + (size - marker.size()));
    };
    // The position in the text of the final ">" of the first closing marker after the opening
    // at the end of the kept text, or -1. Such a marker can begin inside that opening ("<!--"
    // followed by ">") or lie in the unread rest from `next` on.
    auto closingAfterOpening = [&](qsizetype next) -> qsizetype {
        for (qsizetype inKept = std::min(closeLength - 1, size); inKept >= 1; --inKept) {
            const qsizetype rest = closeLength - inKept;
            if (keptEndsWith(close.first(inKept)) && next + rest <= n &&
                QStringView(page.folded).sliced(next, rest) == close.sliced(inKept)) {
                return next + rest - 1;
            }
        }
        const qsizetype at = closes.From(next);
        return at < 0 ? -1 : at + closeLength - 1;
    };
    auto removeKept = [&](qsizetype start, qsizetype count) {
        std::copy(kept + start + count, kept + size, kept + start);
        std::copy(keptFolded + start + count, keptFolded + size, keptFolded + start);
        size -= count;
    };

    qsizetype next = 0;
    while (next < n) {
        // Copy up to and including the next character that can end a marker.
        const char16_t c = foldedSource[next];
        kept[size] = source[next];
        keptFolded[size] = c;
        ++size;
        const qsizetype last = next++;
        if (c != openLast && c != closeLast) {
            continue;
        }
        if (!closeKept && foldedSource[last] == closeLast && keptEndsWith(close)) {
            closeKept = true;
        }
        while (size >= openLength && keptFolded[size - 1] == openLast && keptEndsWith(open)) {
            const qsizetype start = size - openLength;
            const qsizetype bracket = closeKept ? -1 : closingAfterOpening(next);
            if (bracket < 0) {
                removeKept(start, unclosedCut);
                continue;  // what is left may end with an opening marker again
            }
            size = start;
            next = bracket;  // the ">" is read next and stays
            break;
        }
    }
    keptText.truncate(size);
    keptFoldedText.truncate(size);
    page.text = std::move(keptText);
    page.folded = std::move(keptFoldedText);
}

}  // namespace

QString CutUnwantedRegions(const QString& page) {
    FoldedText text{page, FoldedCopy(page)};
    CutPass(text, u"<script", u"</script>", 7);
    CutPass(text, u"<object", u"</object>", 7);
    CutPass(text, u"<!--", u"-->", 1);
    return text.text;
}

}  // namespace orgvizor
