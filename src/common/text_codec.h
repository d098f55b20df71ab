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
// Whether DecodeCharset reads bytes of that charset as UTF-8 (QString::fromUtf8).
bool DecodedAsUtf8(const QByteArray& charset);
// Encodes in a charset that the system knows; characters it lacks become "?".
QByteArray EncodeCharset(const QString& text, const QByteArray& charset);

// Whether a charset name stands for UTF-8 (an empty name does).
bool IsUtf8Name(const QByteArray& name);

}  // namespace orgvizor
