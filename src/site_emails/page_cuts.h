#pragma once

// The regions of a page whose anchors the site crawl does not follow, cut out with plain
// substring searches, letter case ignored (as folded_search.h says). The cut takes time linear
// in the length of the page.

#include <QString>

namespace orgvizor {

// The text with its three kinds of unwanted regions cut out, in this order: scripts, objects,
// comments (see page_cuts.cpp for the exact rules).
QString CutUnwantedRegions(const QString& page);

}  // namespace orgvizor
