#include "site_emails/site_links.h"

#include <QSet>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/text_helpers.h"

namespace orgvizor {
namespace {

char16_t Fold(char16_t c) {
    if (c < 0x80) {
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    }
    return QChar(c).toCaseFolded().unicode();
}

// A copy of the text with every UTF-16 unit case-folded, so that case-insensitive searches
// become plain searches at the same positions.
QString FoldedCopy(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[i] = Fold(in[i]);
    }
    return folded;
}

// The first occurrence of a needle at or after a position. Over a series of queries whose
// positions never go back, every character of the text is examined a bounded number of times.
class ForwardFinder {
  public:
    ForwardFinder(QStringView text, QStringView needle) : text_(text), needle_(needle) {}

    // -1 when there is none.
    qsizetype From(qsizetype from) {
        const bool covered = searched_ && from >= searchedFrom_ && (found_ < 0 || from <= found_);
        if (!covered) {
            searched_ = true;
            searchedFrom_ = from;
            found_ = from > text_.size() ? -1 : text_.indexOf(needle_, from);
        }
        return found_;
    }

  private:
    QStringView text_;
    QStringView needle_;
    bool searched_ = false;
    qsizetype searchedFrom_ = 0;
    qsizetype found_ = -1;
};

// Schemes whose links never lead to a page.
constexpr std::array<QLatin1StringView, 8> kSkippedSchemes{
    QLatin1StringView("javascript:"), QLatin1StringView("mailto:"), QLatin1StringView("callto:"),
    QLatin1StringView("skype:"),      QLatin1StringView("feed:"),   QLatin1StringView("tel:"),
    QLatin1StringView("ftp:"),        QLatin1StringView("sip:")};

// How the addresses of one page are made absolute.
struct LinkBase {
    QString root;       // the base up to, not including, the first "/" after its "://"
    QString directory;  // the base up to, not including, its last "/"

    explicit LinkBase(const QString& base) {
        const qsizetype scheme = base.indexOf(u"://");
        const qsizetype slash = base.indexOf(u'/', scheme >= 0 ? scheme + 3 : 2);
        if (slash >= 0) {
            root = base.left(slash);
        }
        const qsizetype last = base.lastIndexOf(u'/');
        if (last >= 0) {
            directory = base.left(last);
        }
    }

    QString Absolute(const QString& value) const {
        if (value.startsWith(u"http")) {
            return value;
        }
        if (value.startsWith(u'/')) {
            return root + value;
        }
        if (value.startsWith(u"./")) {
            return directory + value.mid(1);
        }
        if (value.startsWith(u'.')) {
            return value;  // a parent-folder reference or the like stays relative
        }
        return directory + u'/' + value;
    }
};

// Steps from an attribute value to an address; nothing when the value is not usable.
std::optional<QString> AddressOfValue(QStringView raw, const LinkBase& base) {
    if (raw.isEmpty()) {
        return std::nullopt;
    }
    for (QLatin1StringView scheme : kSkippedSchemes) {
        if (raw.startsWith(scheme, Qt::CaseInsensitive)) {
            return std::nullopt;
        }
    }
    QString value = raw.toString();
    value.remove(u'\r');
    value.remove(u'\n');
    value.remove(QStringLiteral("&#xA;"));
    value.remove(QStringLiteral("&#xD;"));
    const QString trimmed = TrimBlanks(value);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return base.Absolute(trimmed);
}

// Writes the markers "<a ", "</a" and " href" in lower case wherever they stand in any case.
void LowerCaseAnchorMarkers(QString& text) {
    const QString folded = FoldedCopy(text);
    for (QStringView marker : {QStringView(u"<a "), QStringView(u"</a"), QStringView(u" href")}) {
        qsizetype at = 0;
        while ((at = folded.indexOf(marker, at)) >= 0) {
            for (qsizetype j = 0; j < marker.size(); ++j) {
                text[at + j] = marker[j];
            }
            at += marker.size();
        }
    }
}

// Calls `onAddress(address, repeatsPrevious)` for every usable anchor of the page in order.
// `repeatsPrevious` is true when the address was made from the very same characters of the page
// as the one emitted just before it (anchors that share one attribute), so a caller may reuse
// its verdict instead of examining the same text again.
template <typename OnAddress>
void ForEachAnchorAddress(const QString& page, const QString& baseAddress, OnAddress&& onAddress) {
    QString text = page;
    LowerCaseAnchorMarkers(text);
    const LinkBase base(baseAddress);
    const QStringView t(text);
    const qsizetype n = t.size();

    // Every search below moves forward only, from anchor to anchor, so each finder passes over
    // the page once in all.
    ForwardFinder opens(t, u"<a ");
    ForwardFinder closes(t, u"</a");
    ForwardFinder hrefs(t, u" href");
    ForwardFinder equals(t, u"=");
    ForwardFinder doubleQuotes(t, u"\"");
    ForwardFinder apostrophes(t, u"'");
    ForwardFinder spaces(t, u" ");
    ForwardFinder closingBrackets(t, u">");

    struct Span {
        qsizetype begin = -1;
        qsizetype end = -1;
        bool trim = false;
        bool operator==(const Span&) const = default;
    };
    Span previousSpan;
    std::optional<QString> previousAddress;

    qsizetype searchFrom = 0;
    for (;;) {
        const qsizetype s = opens.From(searchFrom);
        if (s < 0) {
            break;
        }
        searchFrom = s + 1;
        const qsizetype close = closes.From(s + 1);
        if (close < 0) {
            break;  // no anchor from here on has its "</a"
        }
        // The anchor's text runs from s through the character after its "</a".
        const qsizetype end = std::min(close + 4, n);
        const qsizetype href = hrefs.From(s);
        if (href < 0 || href + 5 > end) {
            continue;
        }
        const qsizetype equalsAt = equals.From(href + 5);
        if (equalsAt < 0 || equalsAt >= end) {
            continue;
        }
        qsizetype k = equalsAt + 1;
        if (k < end && t[k] == u' ') {
            ++k;
        }
        Span span;
        const QChar first = k < end ? t[k] : QChar();
        if (first == u'"' || first == u'\'') {
            const qsizetype quote = (first == u'"' ? doubleQuotes : apostrophes).From(k + 1);
            if (quote >= 0 && quote < end) {
                span = {k + 1, quote, first == u'"'};
            }
        } else {
            const qsizetype bracket = closingBrackets.From(k);
            if (bracket >= 0 && bracket < end) {
                const qsizetype space = spaces.From(k);
                span = {k, (space >= 0 && space < bracket) ? space : bracket, false};
            }
        }
        if (span.begin < 0) {
            continue;  // an empty value
        }
        if (span == previousSpan) {
            // Every anchor that gave an address set previousSpan, so this one repeats the last
            // address emitted.
            if (previousAddress) {
                onAddress(*previousAddress, true);
            }
            continue;
        }
        QStringView raw = t.sliced(span.begin, span.end - span.begin);
        if (span.trim) {
            raw = TrimBlanks(raw);
        }
        previousSpan = span;
        previousAddress = AddressOfValue(raw, base);
        if (previousAddress) {
            onAddress(*previousAddress, false);
        }
    }
}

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

struct SkipFragments {
    std::array<QString, 29> folded;
    SkipFragments() {
        static const char16_t* const kFragments[29] = {
            u"login",     u"register", u"/registration", u"/registra\u0441",
            u"reset",     u"password", u"/auth",         u"/help/",
            u"/cart/",    u"/cart.",   u"_cart.",        u"/checkout",
            u"/profile/", u"/images/", u"/profile.",     u"/account/",
            u"/account.", u"/map.",    u"/sitemap",      u"/search",
            u"/news",     u".pdf",     u".jpg",          u".zip",
            u".ppt",      u".swf",     u".xls",          u".jpeg",
            u".png"};
        for (size_t i = 0; i < folded.size(); ++i) {
            folded[i] = FoldedCopy(QStringView(kFragments[i]));
        }
    }
};

// The Punycode digit for a value from 0 to 35.
char16_t PunycodeDigit(uint64_t value) {
    return static_cast<char16_t>(value < 26 ? u'a' + value : u'0' + (value - 26));
}

constexpr uint64_t kBase = 36;
constexpr uint64_t kTMin = 1;
constexpr uint64_t kTMax = 26;
constexpr uint64_t kSkew = 38;
constexpr uint64_t kDamp = 700;
constexpr uint64_t kInitialBias = 72;
constexpr uint64_t kInitialN = 128;

uint64_t AdaptBias(uint64_t delta, uint64_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    uint64_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

void AppendVariableLengthInteger(uint64_t q, uint64_t bias, QString& out) {
    for (uint64_t k = kBase;; k += kBase) {
        const uint64_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
        if (q < t) {
            break;
        }
        out.append(QChar(PunycodeDigit(t + (q - t) % (kBase - t))));
        q = (q - t) / (kBase - t);
    }
    out.append(QChar(PunycodeDigit(q)));
}

// Counts of marked positions over prefixes, for the Punycode encoder.
class PositionCounter {
  public:
    explicit PositionCounter(size_t size) : tree_(size + 1, 0) {}
    void Mark(size_t position) {
        for (size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) {
            ++tree_[i];
        }
    }
    // Marked positions below `end`.
    uint64_t Below(size_t end) const {
        uint64_t sum = 0;
        for (size_t i = end; i > 0; i -= i & (~i + 1)) {
            sum += tree_[i];
        }
        return sum;
    }

  private:
    std::vector<uint64_t> tree_;
};

// RFC 3492 encoding of the code points. The encoder of the RFC walks the whole input once per
// distinct code point; here the characters below the current code point that lie between two of
// its occurrences are counted with a Fenwick tree instead, which gives the same deltas.
QString Punycode(const std::vector<char32_t>& points) {
    QString out;
    std::vector<std::pair<char32_t, size_t>> others;  // (code point, position)
    PositionCounter handled(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i] < kInitialN) {
            out.append(QChar(static_cast<char16_t>(points[i])));
            handled.Mark(i);
        } else {
            others.emplace_back(points[i], i);
        }
    }
    const uint64_t basic = static_cast<uint64_t>(out.size());
    if (basic > 0) {
        out.append(u'-');
    }
    std::sort(others.begin(), others.end());
    uint64_t n = kInitialN;
    uint64_t delta = 0;
    uint64_t bias = kInitialBias;
    uint64_t h = basic;
    for (size_t group = 0; group < others.size();) {
        const uint64_t m = others[group].first;
        size_t groupEnd = group;
        while (groupEnd < others.size() && others[groupEnd].first == m) {
            ++groupEnd;
        }
        delta += (m - n) * (h + 1);
        n = m;
        size_t from = 0;  // positions before `from` are accounted for
        for (size_t j = group; j < groupEnd; ++j) {
            const size_t position = others[j].second;
            delta += handled.Below(position) - handled.Below(from);
            AppendVariableLengthInteger(delta, bias, out);
            bias = AdaptBias(delta, h + 1, h == basic);
            delta = 0;
            ++h;
            from = position + 1;
        }
        delta += handled.Below(points.size()) - handled.Below(from);
        for (size_t j = group; j < groupEnd; ++j) {
            handled.Mark(others[j].second);
        }
        ++delta;
        ++n;
        group = groupEnd;
    }
    return out;
}

std::vector<char32_t> CodePoints(QStringView text) {
    std::vector<char32_t> points;
    points.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            points.push_back(c.unicode());  // a lone surrogate stands for itself
        }
    }
    return points;
}

void AppendPercentEncoded(QStringView character, QString& out) {
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = character.size() == 1 && character[0].isSurrogate()
                                 ? QByteArray("\xEF\xBF\xBD")  // a lone surrogate: U+FFFD
                                 : character.toUtf8();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        out.append(u'%');
        out.append(QChar(kHex[value >> 4]));
        out.append(QChar(kHex[value & 0x0F]));
    }
}

}  // namespace

void ExtractLinks(const QString& page, const QString& base, QStringList& links) {
    links.clear();
    ForEachAnchorAddress(page, base, [&](const QString& address, bool) { links.append(address); });
}

QString CutUnwantedRegions(const QString& page) {
    FoldedText text{page, FoldedCopy(page)};
    CutPass(text, u"<script", u"</script>", 7);
    CutPass(text, u"<object", u"</object>", 7);
    CutPass(text, u"<!--", u"-->", 1);
    return text.text;
}

QString SiteRoot(const QString& address) {
    const qsizetype scheme = address.indexOf(u"://");
    const qsizetype slash = address.indexOf(u'/', scheme >= 0 ? scheme + 3 : 0);
    return slash >= 0 ? address.left(slash + 1) : address + u'/';
}

void CollectSiteLinks(const QString& pageAddress, const QString& page, QStringList& links) {
    links.clear();
    const QString root = SiteRoot(pageAddress);
    const QString rootAndSlash = root + u'/';
    QSet<QString> taken;  // case-folded
    ForEachAnchorAddress(
        CutUnwantedRegions(page), root, [&](const QString& address, bool repeatsPrevious) {
            if (repeatsPrevious) {
                return;  // taken or refused a moment ago
            }
            QString link = address;
            const qsizetype hash = link.indexOf(u'#');
            if (hash >= 0) {
                link.truncate(hash);
            }
            link.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
            link = EncodeUrl(link);
            if (!link.contains(root) || link == root || link == rootAndSlash ||
                !IsCrawlableLink(link)) {
                return;
            }
            QString key = link.toCaseFolded();
            if (taken.contains(key)) {
                return;
            }
            taken.insert(std::move(key));
            links.append(link);
        });
}

bool IsCrawlableLink(const QString& address) {
    static const SkipFragments fragments;
    const QString folded = FoldedCopy(address);
    for (const QString& fragment : fragments.folded) {
        if (folded.contains(fragment)) {
            return false;
        }
    }
    return true;
}

QString EncodeUrl(const QString& address) {
    // The path starts at the first "/" from the ninth character on, which passes over the two
    // slashes after "http:" or "https:".
    const qsizetype pathStart = address.indexOf(u'/', 8);
    const QStringView whole(address);
    QStringView head = pathStart < 0 ? whole : whole.first(pathStart);
    const QStringView path = pathStart < 0 ? QStringView() : whole.sliced(pathStart);

    QString result;
    result.reserve(address.size());
    const qsizetype scheme = head.indexOf(u"://");
    if (scheme >= 0) {
        result.append(head.first(scheme + 3));
        head = head.sliced(scheme + 3);
    }
    for (qsizetype labelStart = 0;;) {
        const qsizetype dot = head.indexOf(u'.', labelStart);
        const qsizetype labelEnd = dot < 0 ? head.size() : dot;
        result.append(EncodeHostLabel(head.sliced(labelStart, labelEnd - labelStart).toString()));
        if (dot < 0) {
            break;
        }
        result.append(u'.');
        labelStart = dot + 1;
    }
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c.unicode() < 0xC0) {
            result.append(c);
            continue;
        }
        const bool pair =
            c.isHighSurrogate() && i + 1 < path.size() && path[i + 1].isLowSurrogate();
        AppendPercentEncoded(path.sliced(i, pair ? 2 : 1), result);
        i += pair ? 1 : 0;
    }
    return result;
}

QString EncodeHostLabel(const QString& label) {
    const bool ascii =
        std::all_of(label.cbegin(), label.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        return label;
    }
    return QStringLiteral("xn--") + Punycode(CodePoints(label));
}

}  // namespace orgvizor
