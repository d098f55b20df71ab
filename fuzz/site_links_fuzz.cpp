// A company site's page: the links the crawl collects, their wire form and the e-mail scan.
// The input's first line is the page's address, the rest is the page (UTF-8).

#include <QStringList>

#include "fuzz_target.h"
#include "site_emails/email_scan.h"
#include "site_emails/site_links.h"
#include "site_emails/url_encoding.h"

namespace {

using orgvizor::fuzz::Require;

// The wire form is a fixed point: encoding an address twice gives what encoding it once does.
void CheckEncoding(const QString& address) {
    const QString once = orgvizor::EncodeUrl(address);
    Require(orgvizor::EncodeUrl(once) == once, "EncodeUrl is not idempotent", address);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = orgvizor::fuzz::Bytes(data, size);
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QString address = QString::fromUtf8(lineEnd < 0 ? bytes : bytes.left(lineEnd));
    const QString page = QString::fromUtf8(lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1));

    CheckEncoding(address);
    QStringList links;
    orgvizor::ExtractLinks(page, address, links);
    for (const QString& link : links) {
        CheckEncoding(link);
    }
    orgvizor::CollectSiteLinks(address, page, links);
    for (const QString& link : links) {
        Require(orgvizor::EncodeUrl(link) == link, "a collected link is not in wire form", link);
        Require(orgvizor::IsCrawlableLink(link), "a collected link is not crawlable", link);
    }

    static orgvizor::EmailPattern pattern;
    QString emails;
    orgvizor::ScanPageForEmails(pattern, page, emails, [](const QString&) {});
    return 0;
}
