/*
 * Splits the typed query into words and hides the rows whose text and code lack one of them; an
 * empty query has no words and shows the whole list. Changes of the selection are handled apart
 * from this and end in a new count. Filtering leaves the selection alone, so an entry picked
 * earlier stays selected while hidden.
 */
#include "window/list_filter.h"

#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace orgvizor {
namespace {

// A text as the list filter compares it: case-folded, "ё" as "е".
QString FoldedForFilter(const QString& text) {
    QString folded = text.toCaseFolded();
    folded.replace(QChar(u'ё'), QChar(u'е'));
    return folded;
}

}  // namespace

ListFilter::ListFilter(QListWidget* list, QLineEdit* filter, QLabel* count)
    : QObject(list), list_(list), count_(count) {
    connect(filter, &QLineEdit::textChanged, this, [this](const QString& query) { Filter(query); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                for (const QModelIndex& index : selected.indexes()) {
                    // Deselecting signals a change again from inside this handler, but with
                    // nothing newly selected, so the nested call just updates the count.
                    if (list_->isRowHidden(index.row())) {
                        list_->selectionModel()->select(index, QItemSelectionModel::Deselect);
                    }
                }
                ShowCount();
            });
    ShowCount();
}

void ListFilter::Filter(const QString& query) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = FoldedForFilter(query).split(blanks, Qt::SkipEmptyParts);
    list_->setUpdatesEnabled(false);
    for (int row = 0; row < list_->count(); ++row) {
        const QListWidgetItem* item = list_->item(row);
        // The space keeps a word from matching across the border: with text "ab" and code "12",
        // "b1" finds nothing.
        const QString text =
            FoldedForFilter(item->text() + QLatin1Char(' ') + item->data(Qt::UserRole).toString());
        const bool shown = std::all_of(words.begin(), words.end(), [&text](const QString& word) {
            return text.contains(word);
        });
        list_->setRowHidden(row, !shown);
    }
    list_->setUpdatesEnabled(true);
}

void ListFilter::ShowCount() {
    count_->setText(QStringLiteral("выбрано ") +
                    QLocale(QLocale::Russian).toString(list_->selectedItems().size()));
}

}  // namespace orgvizor
