// The system's character set conversions of platform/code_pages.h on Linux and the other POSIX
// systems: the locale's character set, and iconv.

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>

#include "platform/code_pages.h"

namespace orgvizor {
namespace {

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

// Converts with iconv; each character that cannot be converted becomes '?'.
QByteArray IconvConvert(const QByteArray& input, const char* to, const char* from, bool fromUtf8) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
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

}  // namespace

QByteArray SystemCodePageName() {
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
    return name;
}

bool CodePageKnown(const QByteArray& name) {
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    iconv_close(cd);
    return true;
}

QByteArray EncodeToCodePage(const QString& text, const QByteArray& name) {
    return IconvConvert(text.toUtf8(), name.constData(), "UTF-8", true);
}

QString DecodeFromCodePage(const QByteArray& bytes, const QByteArray& name) {
    return QString::fromUtf8(IconvConvert(bytes, "UTF-8", name.constData(), false));
}

}  // namespace orgvizor
