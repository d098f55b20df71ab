// The system's character set conversions of platform/code_pages.h on Windows: the ANSI code page
// of the system (windows-1251 on a Russian desktop) and the Windows code page functions, which
// know the character sets by number.

#include <windows.h>

#include <QHash>
#include <QRegularExpression>

#include "platform/code_pages.h"

namespace orgvizor {
namespace {

// The number of the code page a charset name (as HTTP answers and locales write it) stands for,
// or 0.
UINT CodePageNumber(const QByteArray& charset) {
    static const QHash<QByteArray, UINT> kNamed = {
        {"koi8-r", 20866},
        {"koi8-u", 21866},
        {"x-mac-cyrillic", 10007},
        {"macintosh", 10000},
        {"us-ascii", 20127},
        {"shift_jis", 932},
        {"sjis", 932},
        {"gbk", 936},
        {"gb2312", 936},
        {"euc-kr", 949},
        {"ks_c_5601-1987", 949},
        {"big5", 950},
        {"euc-jp", 20932},
        {"iso-8859-13", 28603},
        {"iso-8859-15", 28605},
    };
    const QByteArray name = charset.trimmed().toLower();
    if (const auto named = kNamed.constFind(name); named != kNamed.cend()) {
        return *named;
    }
    static const QRegularExpression kNumbered(
        QStringLiteral("^(?:windows-|cp-?|x-cp|ibm|ms-?)(\\d{3,5})$"));
    if (const auto match = kNumbered.match(QString::fromLatin1(name)); match.hasMatch()) {
        return match.captured(1).toUInt();
    }
    static const QRegularExpression kIso(QStringLiteral("^iso[-_]?8859-(\\d)$"));
    if (const auto match = kIso.match(QString::fromLatin1(name)); match.hasMatch()) {
        return 28590 + match.captured(1).toUInt();
    }
    return 0;
}

}  // namespace

QByteArray SystemCodePageName() {
    const UINT page = GetACP();
    if (page == CP_UTF8) {
        return "UTF-8";
    }
    return (page >= 1250 && page <= 1258 ? QByteArray("windows-") : QByteArray("CP")) +
           QByteArray::number(page);
}

bool CodePageKnown(const QByteArray& name) {
    const UINT page = CodePageNumber(name);
    return page != 0 && IsValidCodePage(page);
}

QByteArray EncodeToCodePage(const QString& text, const QByteArray& name) {
    const UINT page = CodePageNumber(name);
    if (text.isEmpty() || page == 0) {
        return {};
    }
    // No "best fit" (a for ā): what the code page lacks becomes "?", as on Linux.
    const auto wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, "?", nullptr);
    QByteArray bytes(size, '\0');
    WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, "?", nullptr);
    return bytes;
}

QString DecodeFromCodePage(const QByteArray& bytes, const QByteArray& name) {
    const UINT page = CodePageNumber(name);
    if (bytes.isEmpty() || page == 0) {
        return {};
    }
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(page, 0, bytes.constData(), length, nullptr, 0);
    QString text(size, QChar());
    MultiByteToWideChar(page, 0, bytes.constData(), length, reinterpret_cast<wchar_t*>(text.data()),
                        size);
    return text;
}

}  // namespace orgvizor
