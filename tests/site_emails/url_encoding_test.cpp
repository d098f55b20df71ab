/*
 * Checks the encoding of international addresses: host labels become Punycode with an "xn--"
 * prefix, and path characters become percent-encoded UTF-8. Tables cover whole addresses and
 * single labels, and random labels are then compared with the literal Punycode encoder.
 */
#include "site_emails/url_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "literal_rules.h"

namespace orgvizor {
namespace {

using testing::LiteralPunycode;

TEST(EncodeUrl, EncodesHostLabelsAndPath) {
    // ASCII passes unchanged, even the blank and %41. In paths U+00BF stays but U+00C0 becomes
    // %C3%80, its two UTF-8 bytes. The emoji, a surrogate pair in QString, must be encoded as one
    // four-byte character.
    const struct {
        QString address;
        QString expected;
    } cases[] = {
        {"http://пример.test/контакты",
         "http://xn--e1afmkfd.test/%D0%BA%D0%BE%D0%BD%D1%82%D0%B0%D0%BA%D1%82%D1%8B"},
        {"http://example.test/a b/%41?q=1#f", "http://example.test/a b/%41?q=1#f"},
        {"https://xn--p1ai.рф", "https://xn--p1ai.xn--p1ai"},
        {"http://localhost:8080/путь", "http://localhost:8080/%D0%BF%D1%83%D1%82%D1%8C"},
        {"http://s.test/\u00BF\u00C0\u00FF", "http://s.test/\u00BF%C3%80%C3%BF"},
        {"http://s.test/\U0001F600", "http://s.test/%F0%9F%98%80"},
        {"пример.рф/путь", "xn--e1afmkfd.xn--p1ai/%D0%BF%D1%83%D1%82%D1%8C"},
        {"http://a/ü", "http://a/%C3%BC"},
        {"http://ü/", "http://xn--tda/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeUrl(c.address), c.expected) << c.address.toStdString();
        // Encoding must be repeatable: a second pass may not turn the percent sign of %D0 into
        // %25.
        EXPECT_EQ(EncodeUrl(c.expected), c.expected) << "again: " << c.address.toStdString();
    }
}

TEST(EncodeHostLabel, PunycodeWithoutPreparation) {
    const struct {
        QString label;
        QString expected;
    } cases[] = {
        {"bücher", "xn--bcher-kva"},   {"рф", "xn--p1ai"},          {"пример", "xn--e1afmkfd"},
        {"münchen", "xn--mnchen-3ya"}, {"Bücher", "xn--Bcher-kva"},  // no case folding
        {"例え", "xn--r8jz45g"},       {"example", "example"},      {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeHostLabel(c.label), c.expected) << c.label.toStdString();
    }
    // A label already in "xn--" form is encoded like any other.
    EXPECT_EQ(EncodeHostLabel("xn--ü"), "xn--xn---" + LiteralPunycode("xn--ü").mid(5));
    EXPECT_EQ(EncodeHostLabel("xn--bcher-kva"), "xn--bcher-kva");
}

TEST(EncodeHostLabel, AgreesWithTheRfcEncoderOnGeneratedLabels) {
    std::mt19937 random(20240611);
    const char32_t alphabet[] = {U'a',          U'Z',      U'-',      U'0',      U'\u00FC',
                                 U'\u00E9',     U'\u0430', U'\u044F', U'\u4F8B', U'\u3048',
                                 U'\U0001F600', U'\u00C0', U'\u0080'};
    for (int trial = 0; trial < 2000; ++trial) {
        const int length = 1 + static_cast<int>(random() % 24);
        QString label;
        for (int i = 0; i < length; ++i) {
            // Appends one code point, which is two QChars for U+1F600, so a label can have more
            // UTF-16 units than `length`.
            label += QString::fromUcs4(&alphabet[random() % std::size(alphabet)], 1);
        }
        const bool ascii =
            std::all_of(label.begin(), label.end(), [](QChar c) { return c.unicode() < 0x80; });
        // Only labels with a non-ASCII character get the prefix; a draw such as "aZ-0" must come
        // back unchanged.
        const QString expected = ascii ? label : "xn--" + LiteralPunycode(label);
        ASSERT_EQ(EncodeHostLabel(label), expected) << label.toStdString();
    }
}

}  // namespace
}  // namespace orgvizor
