#pragma once

#include <QByteArray>
#include <QString>

namespace orgvizor {

// The ANSI code page of this system: the locale's character set, UTF-8 when that is plain
// ASCII or cannot be determined.
QByteArray AnsiCodePageName();
bool AnsiCodePageIsUtf8();

QString DecodeAnsi(const QByteArray& bytes);
QByteArray EncodeAnsi(const QString& text);

// Decodes bytes by a charset name as HTTP answers declare it; UTF-8 when the name is empty or
// unknown.
QString DecodeCharset(const QByteArray& bytes, const QByteArray& charset);
// Encodes in a charset that iconv knows; characters it lacks become "?".
QByteArray EncodeCharset(const QString& text, const QByteArray& charset);

}  // namespace orgvizor
