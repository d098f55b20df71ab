/*
 * Takes one dialog from a filled-in login and no password to the account it returns, checking on
 * the way that OK can be pressed only while both fields hold text.
 */
#include "window/account_dialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

TEST(AccountDialog, AsksForBothWithThePasswordMasked) {
    App();
    AccountDialog dialog(nullptr, "tester");
    auto* login = dialog.findChild<QLineEdit*>("LoginEdit");
    auto* password = dialog.findChild<QLineEdit*>("PasswordEdit");
    ASSERT_NE(login, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(login->text(), "tester");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    auto* save = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(save->isEnabled());  // no password yet
    // The quote and the equals sign have to come back unchanged from Entered below.
    QTest::keyClicks(password, "se\"cr=t");
    EXPECT_TRUE(save->isEnabled());
    login->clear();
    EXPECT_FALSE(save->isEnabled());
    // The spaces around the name show that Entered trims the login.
    login->setText(" Иванов ");  // (key clicks are ASCII only)
    const Account entered = dialog.Entered();
    EXPECT_EQ(entered.login, "Иванов");
    EXPECT_EQ(entered.password, "se\"cr=t");
}

}  // namespace
}  // namespace orgvizor::testing
