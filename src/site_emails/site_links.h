#pragma once

// Link handling for the site crawl: the anchors of a page turned into absolute addresses, the
// choice of same-site pages worth a visit, and the wire form of an address. Everything works on
// plain text with substring searches, following fixed search rules; no HTML parser or URL
// library decides which links are found.
//
// "Without regard to case" below compares characters after simple Unicode case folding, one
// UTF-16 unit at a time, as QString's case-insensitive search does. Every operation runs in time
// linear in the length of its input (EncodeHostLabel: n log n in the label's length).

#include <QString>
#include <QStringList>

namespace orgvizor {

// Clears `links` and fills it with every usable anchor address of `page`, made absolute against
// `base` (parent-folder references excepted), in the order of the anchors, duplicates kept.
void ExtractLinks(const QString& page, const QString& base, QStringList& links);

// Clears `links` and fills it with the same-site links of `page` worth a visit, in wire form,
// each once (letter case ignored), in the order of their anchors. Relative links are resolved
// against the site root of `pageAddress`, not against the page's folder.
void CollectSiteLinks(const QString& pageAddress, const QString& page, QStringList& links);

// False when the address contains a fragment that marks a page not worth a visit (sign-in,
// cart, images, documents, ...).
bool IsCrawlableLink(const QString& address);

// The address as it is sent: host labels with characters beyond ASCII in their "xn--" form,
// path characters from U+00C0 upwards percent-encoded as UTF-8. Applying it to its own result
// changes nothing.
QString EncodeUrl(const QString& address);

// A host label with a character beyond ASCII becomes "xn--" and its Punycode (RFC 3492) with
// no preparation of the label; an ASCII label comes back unchanged.
QString EncodeHostLabel(const QString& label);

// The site root of an address: everything up to and including the first "/" after its "://";
// an address without one gets it appended.
QString SiteRoot(const QString& address);

// The text with its three kinds of unwanted regions cut out, in this order: scripts, objects,
// comments (see site_links.cpp for the exact rules).
QString CutUnwantedRegions(const QString& page);

}  // namespace orgvizor
