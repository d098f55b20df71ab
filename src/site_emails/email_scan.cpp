#include "site_emails/email_scan.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "common/error.h"

namespace orgvizor {

struct EmailPattern::Impl {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_match_data* data = nullptr;
    bool jit = false;

    ~Impl() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

EmailPattern::EmailPattern() : impl_(std::make_unique<Impl>()) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kEmailPattern), PCRE2_ZERO_TERMINATED,
                                0, &errorCode, &errorOffset, nullptr);
    if (impl_->code == nullptr) {
        PCRE2_UCHAR message[256] = {};
        pcre2_get_error_message(errorCode, message, sizeof message);
        throw Error(QStringLiteral("Шаблон адреса email не принят: ") +
                    QString::fromLatin1(reinterpret_cast<const char*>(message)));
    }
    impl_->jit = pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE) == 0;
    impl_->context = pcre2_match_context_create(nullptr);
    impl_->data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
    if (impl_->context == nullptr || impl_->data == nullptr) {
        throw std::bad_alloc();
    }
    pcre2_set_match_limit(impl_->context, kEmailMatchLimit);
    pcre2_set_depth_limit(impl_->context, kEmailDepthLimit);
}

EmailPattern::~EmailPattern() = default;

bool EmailPattern::UsesJit() const {
    return impl_->jit;
}

void EmailPattern::ForEachMatch(std::string_view subject,
                                const std::function<bool(std::string_view)>& onMatch) {
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    PCRE2_SIZE start = 0;
    while (start <= subject.size()) {
        const int result =
            pcre2_match(impl_->code, bytes, subject.size(), start, 0, impl_->data, impl_->context);
        if (result < 0) {
            return;  // no further match, or an error such as a limit reached
        }
        const PCRE2_SIZE* range = pcre2_get_ovector_pointer(impl_->data);
        if (range[1] <= range[0]) {
            return;  // the pattern never matches empty text; stop rather than loop
        }
        if (!onMatch(subject.substr(range[0], range[1] - range[0]))) {
            return;
        }
        start = range[1];
    }
}

namespace {

// The byte of one UTF-16 unit in the text that the pattern sees.
char ScanByte(char16_t unit) {
    if (unit >= 0x80) {
        return '\x80';
    }
    return static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
}

// ScanBytes' bytes written over the page's own text: byte i goes where unit i/2 was, which has
// been read by then, so no unit is overwritten before it is read.
std::string_view ToScanBytesInPlace(QString& page) {
    char16_t* units = reinterpret_cast<char16_t*>(page.data());  // the page's own copy
    char* bytes = reinterpret_cast<char*>(units);
    const qsizetype size = page.size();
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = ScanByte(units[i]);
    }
    return {bytes, static_cast<size_t>(size)};
}

}  // namespace

std::string ScanBytes(const QString& page) {
    std::string bytes(static_cast<size_t>(page.size()), '\0');
    const char16_t* in = reinterpret_cast<const char16_t*>(page.utf16());
    for (qsizetype i = 0; i < page.size(); ++i) {
        bytes[static_cast<size_t>(i)] = ScanByte(in[i]);
    }
    return bytes;
}

namespace {

QString Reversed(QStringView text) {
    QString reversed(text.size(), Qt::Uninitialized);
    std::reverse_copy(text.begin(), text.end(), reversed.begin());
    return reversed;
}

// The addresses of a site's value, answering whether it already contains a match, as a search
// of the whole value would (letter case ignored, a part of a stored address counting), without
// searching the whole value for every match. A match cannot span the ", " between addresses,
// and it holds one "@", as every stored address does: it is part of a stored address exactly
// when its local part ends that address's local part and its domain begins that address's
// domain. Stored texts are case-folded; matches are lower-case ASCII, which folding keeps.
class StoredAddresses {
  public:
    explicit StoredAddresses(const QString& siteEmails) {
        for (const QString& address : siteEmails.split(kSeparator, Qt::SkipEmptyParts)) {
            Add(address.toCaseFolded());
        }
    }

    bool Contains(const QString& match) const {
        if (exact_.contains(match)) {
            return true;
        }
        for (const QString& other : others_) {
            if (other.contains(match)) {
                return true;
            }
        }
        const qsizetype at = match.indexOf(u'@');
        const QString domain = match.mid(at + 1);
        const QString reversedLocal = Reversed(QStringView(match).left(at));
        for (auto byDomain = localsByDomain_.lower_bound(domain);
             byDomain != localsByDomain_.end() && byDomain->first.startsWith(domain); ++byDomain) {
            const auto local = byDomain->second.lower_bound(reversedLocal);
            if (local != byDomain->second.end() && local->startsWith(reversedLocal)) {
                return true;
            }
        }
        return false;
    }

    // A case-folded address.
    void Add(const QString& address) {
        exact_.insert(address);
        const qsizetype at = address.indexOf(u'@');
        if (at < 0 || address.indexOf(u'@', at + 1) >= 0) {
            others_.append(address);  // not from a match: searched as it is
            return;
        }
        localsByDomain_[address.mid(at + 1)].insert(Reversed(QStringView(address).left(at)));
    }

    // The addresses stored, each once.
    qsizetype Count() const { return exact_.size(); }

    static inline const QString kSeparator = QStringLiteral(", ");

  private:
    QSet<QString> exact_;
    std::map<QString, std::set<QString>> localsByDomain_;  // local parts reversed
    QStringList others_;
};

}  // namespace

namespace {

EmailScanEnd ScanBytesForEmails(EmailPattern& pattern, std::string_view bytes, QString& siteEmails,
                                const std::function<void(const QString&)>& log,
                                const std::function<bool()>& stopRequested) {
    static const QString kExcluded = QString::fromLatin1(kExcludedCounterAddress);
    static const QString kLoader = QStringLiteral("ajax-loader");
    StoredAddresses stored(siteEmails);
    EmailScanEnd end = EmailScanEnd::PageDone;
    pattern.ForEachMatch(bytes, [&](std::string_view found) {
        if (stopRequested && stopRequested()) {
            return false;
        }
        if (found.size() > static_cast<size_t>(kMaxEmailLength)) {
            return true;
        }
        const QString match =
            QString::fromLatin1(found.data(), static_cast<qsizetype>(found.size()));
        if (stored.Contains(match)) {
            return true;
        }
        if (match.contains(kExcluded, Qt::CaseInsensitive) ||
            match.contains(kLoader, Qt::CaseInsensitive) || match.endsWith(u".png")) {
            return true;
        }
        if (stored.Count() >= kMaxSiteEmails) {
            end = EmailScanEnd::SiteFull;
            return false;
        }
        log(QStringLiteral(": Найден email: ") + match);
        if (!siteEmails.isEmpty()) {
            siteEmails += StoredAddresses::kSeparator;
        }
        siteEmails += match;
        stored.Add(match);
        return true;
    });
    return end;
}

}  // namespace

EmailScanEnd ScanPageForEmails(EmailPattern& pattern, const QString& page, QString& siteEmails,
                               const std::function<void(const QString&)>& log,
                               const std::function<bool()>& stopRequested) {
    return ScanBytesForEmails(pattern, ScanBytes(page), siteEmails, log, stopRequested);
}

EmailScanEnd ScanPageForEmails(EmailPattern& pattern, QString&& page, QString& siteEmails,
                               const std::function<void(const QString&)>& log,
                               const std::function<bool()>& stopRequested) {
    QString text = std::move(page);  // freed on return, whatever the caller does with `page`
    return ScanBytesForEmails(pattern, ToScanBytesInPlace(text), siteEmails, log, stopRequested);
}

QString Pcre2Version() {
    // "10.42 2022-12-11": the length asked first, the terminating zero included.
    const int length = pcre2_config(PCRE2_CONFIG_VERSION, nullptr);
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    pcre2_config(PCRE2_CONFIG_VERSION, text.data());
    return QString::fromLatin1(text.c_str()).section(QLatin1Char(' '), 0, 0);
}

}  // namespace orgvizor
