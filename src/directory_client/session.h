#pragma once

#include <QString>

#include "common/run_end.h"
#include "directory_client/service_call.h"

namespace orgvizor {

struct Account {
    QString login;
    QString password;
};

inline const QString kLoginPlaceholder = QStringLiteral("ЗадайтеВашеЗначение");

// Reads account.txt in `folder` (with its trailing separator). Throws Error when it is missing.
Account ReadAccount(const QString& folder);
// Writes account.txt in the folder as ReadAccount reads it, two lines "login=…" and
// "password=…" in the ANSI code page, readable by its owner only. Line breaks in the values are
// dropped (they would split the lines). Throws Error when the file cannot be written.
void WriteAccount(const QString& folder, const Account& account);

// "name=value" lines: the first line of a name (any letter case) counts; values as they stand.
QString AccountValue(const QStringList& lines, const QString& name);

// The SAP.Authenticate request body.
QString SignInBody(const Account& account, const ServiceHosts& hosts);

// The session of one run: restoring saved cookies, the session test, the sign-in, saving
// cookies.
class Session {
  public:
    Session(ServiceCaller& caller, const QString& folder) : caller_(caller), folder_(folder) {}

    // Restores cookies.txt, tests the session and signs in when needed. Throws SignInFailed or
    // RunStopped when the run has to end.
    void Establish(const Account& account);

    // Writes every cookie of the store to cookies.txt; an empty store leaves the file alone.
    void SaveCookies();

  private:
    bool RestoreAndTest();
    bool SessionTest();
    void SignIn(const Account& account);

    ServiceCaller& caller_;
    QString folder_;
};

}  // namespace orgvizor
