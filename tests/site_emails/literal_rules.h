#pragma once

// The link rules written out the plain way: every search starts again from the beginning of
// the text and every cut rebuilds it. Slow, but short enough to check against the rules by eye;
// the tests compare the library's one-pass versions with these on many generated pages.

#include <QString>
#include <QStringList>

namespace orgvizor::testing {

void LiteralExtractLinks(const QString& page, const QString& base, QStringList& links);
QString LiteralCutRegions(const QString& page);
void LiteralCollectSiteLinks(const QString& pageAddress, const QString& page, QStringList& links);
// RFC 3492 as its pseudo-code has it, without the "xn--" prefix.
QString LiteralPunycode(const QString& label);

}  // namespace orgvizor::testing
