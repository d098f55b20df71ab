#pragma once

// Link handling for the site crawl: the anchors of a page turned into absolute addresses and the
// choice of same-site pages worth a visit. Everything works on plain text with substring searches,
// following fixed search rules; no HTML parser or URL library decides which links are found. The
// collected links have their page's unwanted regions cut first (page_cuts.h) and come out in
// wire form (url_encoding.h).
//
// Letter case is ignored as folded_search.h says. Every operation runs in time linear in the
// length of its input.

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

// The site root of an address: everything up to and including the first "/" after its "://";
// an address without one gets it appended.
QString SiteRoot(const QString& address);

}  // namespace orgvizor
