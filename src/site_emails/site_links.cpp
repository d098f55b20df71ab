#include "site_emails/site_links.h"

#include <QSet>
#include <QStringView>
#include <algorithm>
#include <array>
#include <optional>

#include "common/text_helpers.h"
#include "site_emails/folded_search.h"
#include "site_emails/page_cuts.h"
#include "site_emails/url_encoding.h"

namespace orgvizor {
namespace {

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

}  // namespace

void ExtractLinks(const QString& page, const QString& base, QStringList& links) {
    links.clear();
    ForEachAnchorAddress(page, base, [&](const QString& address, bool) { links.append(address); });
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

}  // namespace orgvizor
