#include "literal_rules.h"

#include <vector>

#include "common/text_helpers.h"
#include "site_emails/site_links.h"
#include "site_emails/url_encoding.h"

namespace orgvizor::testing {

void LiteralExtractLinks(const QString& page, const QString& base, QStringList& links) {
    links.clear();
    QString text = page;
    text.replace("<A ", "<a ", Qt::CaseInsensitive);
    text.replace("</A", "</a", Qt::CaseInsensitive);
    text.replace(" HREF", " href", Qt::CaseInsensitive);
    const qsizetype scheme = base.indexOf("://");
    const qsizetype rootEnd = base.indexOf('/', scheme >= 0 ? scheme + 3 : 2);
    const QString root = rootEnd >= 0 ? base.left(rootEnd) : QString();
    const qsizetype lastSlash = base.lastIndexOf('/');
    const QString directory = lastSlash >= 0 ? base.left(lastSlash) : QString();

    qsizetype position = 0;
    qsizetype s = 0;
    while ((s = text.indexOf("<a ", position)) >= 0) {
        position = s + 1;
        const qsizetype close = text.indexOf("</a", s + 1);
        if (close < 0) {
            continue;
        }
        const QString anchor = text.mid(s, close + 4 - s);
        const qsizetype href = anchor.indexOf(" href");
        if (href < 0) {
            continue;
        }
        qsizetype k = href + 5;
        if (k < anchor.size() && anchor[k] == '=') {
            ++k;
        } else {
            const qsizetype equals = anchor.indexOf('=', k);
            if (equals < 0) {
                continue;
            }
            k = equals + 1;
        }
        if (k < anchor.size() && anchor[k] == ' ') {
            ++k;
        }
        QString value;
        if (k < anchor.size() && anchor[k] == '"') {
            const qsizetype quote = anchor.indexOf('"', k + 1);
            if (quote >= 0) {
                value = TrimBlanks(anchor.mid(k + 1, quote - k - 1));
            }
        } else if (k < anchor.size() && anchor[k] == '\'') {
            const qsizetype quote = anchor.indexOf('\'', k + 1);
            if (quote >= 0) {
                value = anchor.mid(k + 1, quote - k - 1);
            }
        } else {
            const qsizetype bracket = anchor.indexOf('>', k);
            const qsizetype space = anchor.indexOf(' ', k);
            if (bracket >= 0) {
                value = anchor.mid(k, ((space >= 0 && space < bracket) ? space : bracket) - k);
            }
        }
        if (value.isEmpty()) {
            continue;
        }
        bool skipped = false;
        for (const char* prefix :
             {"javascript:", "mailto:", "callto:", "skype:", "feed:", "tel:", "ftp:", "sip:"}) {
            skipped = skipped || value.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
        }
        if (skipped) {
            continue;
        }
        value.remove('\r');
        value.remove('\n');
        value.remove("&#xA;");
        value.remove("&#xD;");
        value = TrimBlanks(value);
        if (value.isEmpty()) {
            continue;
        }
        if (value.left(4) == "http") {
        } else if (value.startsWith('/')) {
            value = root + value;
        } else if (value.startsWith("./")) {
            value = directory + value.mid(1);
        } else if (value.startsWith('.')) {
        } else {
            value = directory + "/" + value;
        }
        links.append(value);
    }
}

QString LiteralCutRegions(const QString& page) {
    QString text = page;
    struct Pass {
        const char* open;
        const char* close;
        qsizetype unclosedCut;
    };
    for (const Pass& pass : {Pass{"<script", "</script>", 7}, Pass{"<object", "</object>", 7},
                             Pass{"<!--", "-->", 1}}) {
        const QString open = QString::fromLatin1(pass.open);
        const QString close = QString::fromLatin1(pass.close);
        qsizetype s = 0;
        while ((s = text.indexOf(open, 0, Qt::CaseInsensitive)) >= 0) {
            const qsizetype e = text.indexOf(close, 0, Qt::CaseInsensitive);
            if (e < 0 || e < s) {
                text.remove(s, pass.unclosedCut);
            } else {
                text.remove(s, e + close.size() - 1 - s);
            }
        }
    }
    return text;
}

void LiteralCollectSiteLinks(const QString& pageAddress, const QString& page, QStringList& links) {
    links.clear();
    const qsizetype scheme = pageAddress.indexOf("://");
    const qsizetype slash = pageAddress.indexOf('/', scheme + 3);
    const QString root = slash >= 0 ? pageAddress.left(slash + 1) : pageAddress + "/";
    QStringList extracted;
    LiteralExtractLinks(LiteralCutRegions(page), root, extracted);
    for (QString link : extracted) {
        if (link.contains('#')) {
            link = link.left(link.indexOf('#'));
        }
        link.replace("&amp;", "&", Qt::CaseInsensitive);
        link = EncodeUrl(link);
        if (link.contains(root) && link != root && link != root + "/" && IsCrawlableLink(link) &&
            !links.contains(link, Qt::CaseInsensitive)) {
            links.append(link);
        }
    }
}

QString LiteralPunycode(const QString& label) {
    const QList<uint> input = label.toUcs4();
    const uint base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
    auto adapt = [&](uint64_t delta, uint64_t points, bool first) {
        delta = first ? delta / damp : delta / 2;
        delta += delta / points;
        uint64_t k = 0;
        while (delta > ((base - tmin) * tmax) / 2) {
            delta /= base - tmin;
            k += base;
        }
        return k + (base - tmin + 1) * delta / (delta + skew);
    };
    auto digit = [](uint64_t d) {
        return QChar(static_cast<char16_t>(d < 26 ? 'a' + d : '0' + d - 26));
    };
    QString output;
    for (uint c : input) {
        if (c < 0x80) {
            output += QChar(static_cast<char16_t>(c));
        }
    }
    const uint64_t b = static_cast<uint64_t>(output.size());
    uint64_t h = b;
    if (b > 0) {
        output += '-';
    }
    uint64_t n = 128, delta = 0, bias = 72;
    while (h < static_cast<uint64_t>(input.size())) {
        uint64_t m = UINT64_MAX;
        for (uint c : input) {
            if (c >= n && c < m) {
                m = c;
            }
        }
        delta += (m - n) * (h + 1);
        n = m;
        for (uint c : input) {
            if (c < n) {
                ++delta;
            }
            if (c == n) {
                uint64_t q = delta;
                for (uint64_t k = base;; k += base) {
                    const uint64_t t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
                    if (q < t) {
                        break;
                    }
                    output += digit(t + (q - t) % (base - t));
                    q = (q - t) / (base - t);
                }
                output += digit(q);
                bias = adapt(delta, h + 1, h == b);
                delta = 0;
                ++h;
            }
        }
        ++delta;
        ++n;
    }
    return output;
}

}  // namespace orgvizor::testing
