#include "window/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "window/desktop_identity.h"

namespace orgvizor {

namespace {

bool gBoxesEnded = false;  // on the window's thread only

QMessageBox::Icon BoxIcon(MessageBoxes::Icon icon) {
    switch (icon) {
        case MessageBoxes::Icon::Warning:
            return QMessageBox::Warning;
        case MessageBoxes::Icon::Error:
            return QMessageBox::Critical;
        case MessageBoxes::Icon::None:
        case MessageBoxes::Icon::Program:
            break;
    }
    return QMessageBox::NoIcon;
}

// A dialog is a window of its own, which takes the desktop's font, not the main window's.
void UseParentFont(QWidget& dialog) {
    if (dialog.parentWidget() != nullptr) {
        dialog.setFont(dialog.parentWidget()->font());
    }
}

}  // namespace

void EndModalBoxes() {
    gBoxesEnded = true;
    // Innermost first; each close takes its box off the stack at once. A dialog that refuses
    // to close is left: the bound keeps this from going round it for ever.
    QWidget* closed = nullptr;
    for (int i = 0; i < 16; ++i) {
        QWidget* open = QApplication::activeModalWidget();
        if (open == nullptr || open == closed) {
            break;
        }
        open->close();
        closed = open;
    }
}

void QtMessageBoxes::Show(const QString& title, const QString& text, Icon icon) {
    if (gBoxesEnded) {
        return;
    }
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, parent_);
    UseParentFont(box);
    if (icon == Icon::Program) {
        // The About box: its text names a folder, which may hold any character, and is there to
        // be copied.
        box.setIconPixmap(ProgramIcon().pixmap(64));
        box.setTextFormat(Qt::PlainText);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    box.exec();
}

bool QtMessageBoxes::Ask(const QString& title, const QString& text, Icon icon,
                         const QString& accept, const QString& reject) {
    if (gBoxesEnded) {
        return false;
    }
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::NoButton, parent_);
    UseParentFont(box);
    QPushButton* accepting = box.addButton(accept, QMessageBox::AcceptRole);
    QPushButton* rejecting = box.addButton(reject, QMessageBox::RejectRole);
    box.setDefaultButton(rejecting);
    box.setEscapeButton(rejecting);
    box.exec();
    return box.clickedButton() == accepting;
}

}  // namespace orgvizor
