/*
 * Asks for a login and a password in a modal form and hands them back to the caller, storing
 * nothing itself. The constructor builds the form and ties the save button to the two fields;
 * AskForAccount runs it and reads the fields only after it was accepted.
 */
#include "window/account_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orgvizor {

AccountDialog::AccountDialog(QWidget* parent, const QString& login)
    : QDialog(parent), login_(new QLineEdit(login)), password_(new QLineEdit) {
    setWindowTitle(QStringLiteral("Учётная запись Sbis"));
    if (parent != nullptr) {
        setFont(parent->font());  // a dialog would take the desktop's font, not the window's
    }
    login_->setObjectName(QStringLiteral("LoginEdit"));
    password_->setObjectName(QStringLiteral("PasswordEdit"));
    password_->setEchoMode(QLineEdit::Password);
    auto* note = new QLabel(QStringLiteral(
        "Логин и пароль Вашей учётной записи Sbis. Они будут сохранены в файле account.txt "
        "рабочей папки, доступном только Вам."));
    note->setWordWrap(true);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Логин:"), login_);
    fields->addRow(QStringLiteral("Пароль:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сохранить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // Tests the login trimmed, as Entered returns it, so one of spaces alone keeps the button off;
    // the password counts as typed, spaces included.
    auto enableSave = [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)
            ->setEnabled(!login_->text().trimmed().isEmpty() && !password_->text().isEmpty());
    };
    connect(login_, &QLineEdit::textChanged, this, enableSave);
    connect(password_, &QLineEdit::textChanged, this, enableSave);
    // The fields were filled before the signals were connected, so the button's first state is set
    // by hand: off, as the password starts empty.
    enableSave();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The widgets were made without a parent; this layout makes them children of the dialog, which
    // deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    if (!login.isEmpty()) {
        password_->setFocus();
    }
}

Account AccountDialog::Entered() const {
    return {login_->text().trimmed(), password_->text()};
}

std::optional<Account> AskForAccount(QWidget* parent, const QString& login) {
    AccountDialog dialog(parent, login);
    // Esc and closing the window end here too, as a rejection.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Entered();
}

}  // namespace orgvizor
