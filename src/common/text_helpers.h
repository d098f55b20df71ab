#pragma once

#include <QString>
#include <QStringView>

namespace orgvizor {

// An empty text when the value is exactly "null"; otherwise the value unchanged.
QString NullToEmpty(const QString& value);

// Every double quote replaced by an apostrophe.
QString QuotesToApostrophes(const QString& value);

// Cuts a piece out of a text between markers; see the definition for the rules.
QString TextBetween(const QString& text, const QString& first, const QString& second,
                    const QString& last);

// Removes blanks and control characters (everything up to U+0020) from both ends.
QString TrimBlanks(const QString& text);
// The same for a view, without a copy: the part of it between those ends.
QStringView TrimBlanks(QStringView text);

// Every tab, CR and LF replaced by a blank, so a value stays within its table field.
QString FlattenLineBreaks(const QString& value);

// Every control character (U+0000 to U+001F) replaced by a blank, so that a text from outside
// stays on its log line and sends nothing to a terminal but characters.
QString ControlsToBlanks(const QString& text);

}  // namespace orgvizor
