/*
 * Converts between bytes and QString by charset name, choosing among Qt's UTF-8 functions, Qt's
 * other decoders and the system's code pages. The ANSI functions are the same conversions under
 * one name, which AnsiCodePageName settles once per process. DecodeCharset and DecodedAsUtf8 both
 * ask DecoderOf, so they agree on which charsets are read as UTF-8.
 */
#include "common/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <mutex>
#include <optional>

#include "platform/code_pages.h"

namespace orgvizor {
namespace {

bool IsAsciiName(const QByteArray& name) {
    const QByteArray n = name.toUpper();
    return n == "ANSI_X3.4-1968" || n == "ASCII" || n == "US-ASCII" || n == "646";
}

QByteArray DetectAnsiCodePage() {
    const QByteArray name = SystemCodePageName();
    // ASCII is a subset of UTF-8, so a system that reports it, as the C locale does with
    // "ANSI_X3.4-1968", reads the same bytes alike and can also write other letters.
    if (name.isEmpty() || IsAsciiName(name) || IsUtf8Name(name)) {
        return "UTF-8";
    }
    return name;
}

}  // namespace

bool IsUtf8Name(const QByteArray& name) {
    const QByteArray n = name.toLower();
    // An empty name counts as UTF-8, so text with no stated charset is decoded and encoded that
    // way.
    return n.isEmpty() || n == "utf-8" || n == "utf8";
}

QByteArray AnsiCodePageName() {
    static std::once_flag once;
    static QByteArray name;
    // Threads that arrive together wait for one detection. The name does not change afterwards, so
    // it is returned without a lock.
    std::call_once(once, [] {
        name = DetectAnsiCodePage();
        if (!CodePageKnown(name)) {
            name = "UTF-8";
        }
    });
    return name;
}

QString DecodeAnsi(const QByteArray& bytes) {
    return DecodeCharset(bytes, AnsiCodePageName());
}

bool AnsiCodePageIsUtf8() {
    return IsUtf8Name(AnsiCodePageName());
}

QByteArray EncodeAnsi(const QString& text) {
    return EncodeCharset(text, AnsiCodePageName());
}

QByteArray EncodeCharset(const QString& text, const QByteArray& charset) {
    if (IsUtf8Name(charset)) {
        return text.toUtf8();
    }
    return EncodeToCodePage(text, charset);
}

namespace {

// Who decodes a charset: UTF-8 for its own names, ASCII's and the unknown ones, else Qt's
// decoders or the system's code pages.
enum class CharsetDecoder { Utf8, Qt, CodePage };

CharsetDecoder DecoderOf(const QByteArray& name, std::optional<QStringConverter::Encoding>& qt) {
    // `qt` is left untouched on this path; the caller may dereference it only when the result is
    // CharsetDecoder::Qt.
    if (IsUtf8Name(name) || IsAsciiName(name)) {
        return CharsetDecoder::Utf8;
    }
    // Qt's converter has few built-in encodings: "windows-1251" is not among them and goes on to
    // the code pages.
    qt = QStringConverter::encodingForName(name.constData());
    if (qt) {
        return CharsetDecoder::Qt;
    }
    return CodePageKnown(name) ? CharsetDecoder::CodePage : CharsetDecoder::Utf8;
}

}  // namespace

QString DecodeCharset(const QByteArray& bytes, const QByteArray& charset) {
    const QByteArray name = charset.trimmed();
    std::optional<QStringConverter::Encoding> encoding;
    switch (DecoderOf(name, encoding)) {
        case CharsetDecoder::Utf8:
            break;
        case CharsetDecoder::Qt: {
            // A new decoder for each call keeps no state, so a character split between two calls
            // is not joined.
            QStringDecoder decoder(*encoding);
            return decoder.decode(bytes);
        }
        case CharsetDecoder::CodePage:
            return DecodeFromCodePage(bytes, name);
    }
    return QString::fromUtf8(bytes);
}

// Also true for a charset that nothing here knows, because DecoderOf falls back to UTF-8.
bool DecodedAsUtf8(const QByteArray& charset) {
    std::optional<QStringConverter::Encoding> encoding;
    return DecoderOf(charset.trimmed(), encoding) == CharsetDecoder::Utf8;
}

}  // namespace orgvizor
