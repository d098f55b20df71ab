#include "common/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <mutex>

namespace orgvizor {
namespace {

bool IsAsciiName(const QByteArray& name) {
    const QByteArray n = name.toUpper();
    return n == "ANSI_X3.4-1968" || n == "ASCII" || n == "US-ASCII" || n == "646";
}

QByteArray DetectAnsiCodePage() {
    const QByteArray name = SystemCodePageName();
    if (name.isEmpty() || IsAsciiName(name) || IsUtf8Name(name)) {
        return "UTF-8";
    }
    return name;
}

}  // namespace

bool IsUtf8Name(const QByteArray& name) {
    const QByteArray n = name.toLower();
    return n.isEmpty() || n == "utf-8" || n == "utf8";
}

QByteArray AnsiCodePageName() {
    static std::once_flag once;
    static QByteArray name;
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

QString DecodeCharset(const QByteArray& bytes, const QByteArray& charset) {
    const QByteArray name = charset.trimmed();
    if (IsUtf8Name(name) || IsAsciiName(name)) {
        return QString::fromUtf8(bytes);
    }
    if (auto encoding = QStringConverter::encodingForName(name.constData())) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    if (CodePageKnown(name)) {
        return DecodeFromCodePage(bytes, name);
    }
    return QString::fromUtf8(bytes);
}

}  // namespace orgvizor
