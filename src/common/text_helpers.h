#pragma once

#include <QString>
#include <QStringView>

namespace orgvizor {

// An empty text when the value is exactly "null"; otherwise the value unchanged.
QString NullToEmpty(const QString& value);

// Every double quote replaced by an apostrophe.
QString QuotesToApostrophes(const QString& value);

// The piece of `text` after `first` (and after `second`, when given, found after `first`) up to
// `last`, or up to the end when `last` is empty; nothing (an empty view) when a marker given
// is not found. An empty `first` is never found, as in a plain substring search. Any text view
// (QStringView, or QByteArrayView over UTF-8, which cuts the same piece).
template <typename View>
View PieceBetween(View text, View first, View second, View last) {
    const qsizetype markerStart = first.isEmpty() ? -1 : text.indexOf(first);
    if (markerStart < 0) {
        return {};
    }
    qsizetype markerEnd = markerStart + first.size();
    if (!second.isEmpty()) {
        const qsizetype secondStart = text.indexOf(second, markerEnd);
        if (secondStart < 0) {
            return {};
        }
        markerEnd = secondStart + second.size();
    }
    const qsizetype lastStart = last.isEmpty() ? -1 : text.indexOf(last, markerEnd);
    if (lastStart >= 0) {
        return text.sliced(markerEnd, lastStart - markerEnd);
    }
    return last.isEmpty() ? text.sliced(markerEnd) : View();
}

// PieceBetween over QStrings.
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
