#pragma once

// The small dialog that asks for the directory account's login and password, for account.txt.

#include <QDialog>
#include <optional>

#include "directory_client/session.h"

class QLineEdit;

namespace orgvizor {

class AccountDialog : public QDialog {
  public:
    // `login`: the login account.txt holds now, if any; the password is never shown.
    AccountDialog(QWidget* parent, const QString& login);

    Account Entered() const;

  private:
    QLineEdit* login_;
    QLineEdit* password_;
};

// Shows the dialog; the account entered, or none when the user cancels.
std::optional<Account> AskForAccount(QWidget* parent, const QString& login);

}  // namespace orgvizor
