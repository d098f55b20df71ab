#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;

namespace orgvizor {

// The filter line above a reference list and the count of its selected entries beside it. The
// list shows the entries whose text or code holds every word typed (case-folded, "ё" as "е");
// the others are hidden with their selection as it is, and a selection made across them
// (Shift+click, Ctrl+A) takes only the entries shown.
class ListFilter : public QObject {
  public:
    // Lives as long as `list`, whose child it is.
    ListFilter(QListWidget* list, QLineEdit* filter, QLabel* count);

  private:
    void Filter(const QString& query);
    void ShowCount();

    QListWidget* list_;
    QLabel* count_;
};

}  // namespace orgvizor
