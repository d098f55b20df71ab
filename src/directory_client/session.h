#pragma once

#include <QString>
#include <optional>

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

// The login a saved session was made for, as the note beside cookies.txt records it: known
// only when the note is there and cookies.txt is still the file the note was written with (the
// Windows tool, for one, writes cookies.txt without a note).
std::optional<QString> SavedSessionLoginHash(const QString& folder);
// The form in which the note names a login.
QString LoginHash(const QString& login);

// Drops the saved session of the folder (cookies.txt and its note), for an account that is no
// longer the one the session was made for. Throws Error when a file cannot be removed.
void ForgetSavedSession(const QString& folder);

// The session of one run for one account: restoring saved cookies, the session test, the
// sign-in, saving cookies.
class Session {
  public:
    // `folderName` names the folder in the message of a refused sign-in ("в папке программы").
    Session(ServiceCaller& caller, const QString& folder, const Account& account,
            const QString& folderName = {})
        : caller_(caller), folder_(folder), account_(account), folderName_(folderName) {}

    // Restores cookies.txt (unless it was saved for another login), tests the session and signs
    // in when needed: also when cookies.txt cannot be read, which the log says. A session that
    // cannot be saved is a warning in the log. Throws SignInFailed or RunStopped when the run
    // has to end.
    void Establish();

    // Signs in anew, for a session the service no longer takes (an HTTP 401). Throws as
    // Establish.
    void Renew();

    // Writes every cookie of the store to cookies.txt, and beside it the note of the account
    // they belong to; an empty store leaves both alone.
    void SaveCookies();

  private:
    bool RestoreAndTest(const QStringList& lines);
    bool SessionTest();
    void SignIn();

    ServiceCaller& caller_;
    QString folder_;
    Account account_;
    QString folderName_;
};

}  // namespace orgvizor
