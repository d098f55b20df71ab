#pragma once

// The wire form of the addresses the site crawl requests. It takes time linear in the length of
// the address (EncodeHostLabel: n log n in the label's length).

#include <QString>

namespace orgvizor {

// The address as it is sent: host labels with characters beyond ASCII in their "xn--" form,
// path characters from U+00C0 upwards percent-encoded as UTF-8. Applying it to its own result
// changes nothing.
QString EncodeUrl(const QString& address);

// A host label with a character beyond ASCII becomes "xn--" and its Punycode (RFC 3492) with
// no preparation of the label; an ASCII label comes back unchanged.
QString EncodeHostLabel(const QString& label);

}  // namespace orgvizor
