#include "common/text_codec.h"

#include <iconv.h>
#include <langinfo.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <mutex>

namespace orgvizor {
namespace {

bool IsUtf8Name(const QByteArray& name) {
    const QByteArray n = name.toLower();
    return n.isEmpty() || n == "utf-8" || n == "utf8";
}

bool IsAsciiName(const QByteArray& name) {
    const QByteArray n = name.toUpper();
    return n == "ANSI_X3.4-1968" || n == "ASCII" || n == "US-ASCII" || n == "646";
}

// The character set named by the first set locale variable ("ru_RU.CP1251@x" gives CP1251).
QByteArray CodesetFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(var);
        if (value.isEmpty()) {
            continue;
        }
        const qsizetype dot = value.indexOf('.');
        if (dot < 0) {
            return {};
        }
        QByteArray codeset = value.mid(dot + 1);
        const qsizetype at = codeset.indexOf('@');
        return at < 0 ? codeset : codeset.left(at);
    }
    return {};
}

QByteArray DetectAnsiCodePage() {
    QByteArray name;
    // Only the character type category is consulted; other categories stay as they are.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const QByteArray saved = previous != nullptr ? QByteArray(previous) : QByteArray("C");
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        name = nl_langinfo(CODESET);
    } else {
        name = CodesetFromEnvironment();
    }
    std::setlocale(LC_CTYPE, saved.constData());
    if (name.isEmpty() || IsAsciiName(name) || IsUtf8Name(name)) {
        return "UTF-8";
    }
    return name;
}

// Converts with iconv; each character that cannot be converted becomes '?'.
QByteArray IconvConvert(const QByteArray& input, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    const bool fromUtf8 = IsUtf8Name(from);
    QByteArray output;
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            const qsizetype used = out - output.data();
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = static_cast<size_t>(output.size() - used);
        } else if (errno == EILSEQ || errno == EINVAL) {
            // Skip one input byte (or unit), all of a UTF-8 character, and mark the loss.
            do {
                ++in;
                --inLeft;
            } while (fromUtf8 && inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
            if (outLeft > 0) {
                *out++ = '?';
                --outLeft;
            }
        } else {
            break;
        }
    }
    output.resize(out - output.data());
    iconv_close(cd);
    return output;
}

bool IconvKnows(const QByteArray& name) {
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    iconv_close(cd);
    return true;
}

}  // namespace

QByteArray AnsiCodePageName() {
    static std::once_flag once;
    static QByteArray name;
    std::call_once(once, [] {
        name = DetectAnsiCodePage();
        if (!IconvKnows(name)) {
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
    return IconvConvert(text.toUtf8(), charset.constData(), "UTF-8");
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
    if (IconvKnows(name)) {
        return QString::fromUtf8(IconvConvert(bytes, "UTF-8", name.constData()));
    }
    return QString::fromUtf8(bytes);
}

}  // namespace orgvizor
