#pragma once

// The system's character sets (src/platform/code_pages_*.cpp): iconv and the locale's character
// set on Linux, the code page functions and the ANSI code page on Windows. What the programs
// make of them (the ANSI code page, the charsets of HTTP answers) is common/text_codec.h's.

#include <QByteArray>
#include <QString>

namespace orgvizor {

// The character set of the system's text, as the system names it; empty when unknown.
QByteArray SystemCodePageName();
bool CodePageKnown(const QByteArray& name);
// Characters the code page lacks become "?"; so do bytes that are no character of it. The name is
// never UTF-8's, which common/text_codec.h converts itself.
QByteArray EncodeToCodePage(const QString& text, const QByteArray& name);
QString DecodeFromCodePage(const QByteArray& bytes, const QByteArray& name);

}  // namespace orgvizor
