/*
 * Turns an address into the ASCII form sent over the network, treating host and path differently.
 * EncodeUrl splits the address at the start of the path and sends the part before it label by
 * label through EncodeHostLabel, which leaves ASCII labels alone and gives the others to Punycode.
 * In the path, characters from U+00C0 up become percent-encoded UTF-8. An address that is all
 * ASCII comes back unchanged, so encoding a link a second time does no harm.
 */
#include "site_emails/url_encoding.h"

#include <QByteArray>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace orgvizor {
namespace {

// The Punycode digit for a value from 0 to 35.
char16_t PunycodeDigit(uint64_t value) {
    // 0 to 25 give "a" to "z" and 26 to 35 give "0" to "9".
    return static_cast<char16_t>(value < 26 ? u'a' + value : u'0' + (value - 26));
}

// The parameters RFC 3492 fixes for Punycode; with other values the labels would decode to
// different names.
constexpr uint64_t kBase = 36;
constexpr uint64_t kTMin = 1;
constexpr uint64_t kTMax = 26;
constexpr uint64_t kSkew = 38;
constexpr uint64_t kDamp = 700;
constexpr uint64_t kInitialBias = 72;
constexpr uint64_t kInitialN = 128;

// Sets the digit thresholds for the next delta from the size of the last one. A first delta of 960
// with one point becomes 1, then 2, and the bias is 36 * 2 / (2 + 38) = 1.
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
        // This digit is at least t, while the closing digit is below its t, which is how a decoder
        // finds the end of the number. With q = 960 and bias 72 the digits are 15, 27 and 0:
        // "p1a".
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
        // The tree counts from 1, because index 0 has no lowest set bit to step by and the loop
        // would not advance. The step adds that bit: 6 goes to 8 here, and Below goes from 6 to 4
        // to 0.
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
    // Groups equal code points in ascending order, with positions ascending inside each group, as
    // the deltas require.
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
        // Each code point value passed over costs one full round of the h + 1 insertion places.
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
        // The rest of this round carries over into the next group's delta. For "рф" the second
        // delta is 1 + 3 * 2 + 1 = 8, written as "i", so the label ends up as "p1ai".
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
        // A plain char may be signed, and a negative value would index outside kHex.
        const auto value = static_cast<unsigned char>(byte);
        out.append(u'%');
        out.append(QChar(kHex[value >> 4]));
        out.append(QChar(kHex[value & 0x0F]));
    }
}

}  // namespace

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
    // The scheme is copied first; otherwise it would become part of the first label and be encoded
    // with it.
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
        // Existing escapes such as "%20" and separators such as "?" and "&" pass through here, so
        // nothing is escaped twice.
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
    // An empty label also counts as ASCII, so doubled or trailing dots survive.
    if (ascii) {
        return label;
    }
    return QStringLiteral("xn--") + Punycode(CodePoints(label));
}

}  // namespace orgvizor
