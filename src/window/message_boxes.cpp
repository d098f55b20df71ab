#include "window/message_boxes.h"

#include <QMessageBox>

namespace orgvizor {

void QtMessageBoxes::Show(const QString& title, const QString& text, Icon icon) {
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    if (icon == Icon::Warning) {
        boxIcon = QMessageBox::Warning;
    } else if (icon == Icon::Error) {
        boxIcon = QMessageBox::Critical;
    }
    QMessageBox box(boxIcon, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace orgvizor
