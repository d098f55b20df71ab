/*
 * Gives a run its signed-in session, from the cookies saved in the folder if they still work and
 * from a new sign-in otherwise. Establish compares the login hash in the note with the account's,
 * restores the cookies and tests them; SignIn follows when the login differs, cookies.txt is
 * absent or the test page shows no user. SignIn posts the credentials, runs the same test and then
 * saves the cookies with a fresh note. These steps share the HTTP client's cookie store, so the
 * order of clearing, requesting, testing and saving matters.
 */
#include "directory_client/session.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "common/error.h"
#include "common/file_error.h"
#include "common/shown_path.h"
#include "common/text_file.h"
#include "directory_client/json_text.h"

namespace orgvizor {
namespace {

// Ends at the opening quote of the value, so it matches whichever login the page shows.
const QString kSessionMarker = QStringLiteral("\"ЛогинПользователя\":\"");
const QString kSignedIn = QStringLiteral(": Авторизовались успешно");

QString CookieFile(const QString& folder) {
    return folder + QStringLiteral("cookies.txt");
}

// The note beside cookies.txt: which login the saved session is for, and which cookies.txt it
// was written with. cookies.txt itself keeps the form the Windows tool reads and writes.
QString OwnerNoteFile(const QString& folder) {
    return folder + QStringLiteral("cookies-owner.txt");
}

const QString kNoteLogin = QStringLiteral("login-sha256");
const QString kNoteCookies = QStringLiteral("cookies-sha256");

QString Sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A missing file is no error. The second existence check covers a file that disappears between the
// first check and the removal: the removal fails, but the goal is reached.
void RemoveIfPresent(const QString& path) {
    QFile file(path);
    if (file.exists() && !file.remove() && QFileInfo::exists(path)) {
        throw Error(FileErrorMessage(QStringLiteral("удалить файл"), path, errno));
    }
}

}  // namespace

// The login is hashed exactly as written, so a change of letter case or an added space makes it
// another login.
QString LoginHash(const QString& login) {
    return Sha256Hex(login.toUtf8());
}

std::optional<QString> SavedSessionLoginHash(const QString& folder) {
    const auto note = ReadTextLines(OwnerNoteFile(folder));
    const auto cookies = ReadFileBytes(CookieFile(folder));
    // The hash covers the bytes of the file, so even a changed line end in cookies.txt cuts it off
    // from its note. A matching note without a login line returns an empty string, not nullopt,
    // and Establish then takes the session for another login's.
    if (!note || !cookies || AccountValue(*note, kNoteCookies) != Sha256Hex(*cookies)) {
        return std::nullopt;
    }
    return AccountValue(*note, kNoteLogin);
}

void ForgetSavedSession(const QString& folder) {
    // The cookies go first: if removing the note then fails, a note without cookies.txt counts as
    // no note. In the other order a failure could leave cookies of unknown owner, which Establish
    // would try for the new account.
    RemoveIfPresent(CookieFile(folder));
    RemoveIfPresent(OwnerNoteFile(folder));
}

QString AccountValue(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Only the first equals sign splits the line: "password=a=b" gives "a=b". Spaces are not
        // trimmed, so "login =x" is not found under "login", and a line without the sign is passed
        // over.
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(equals + 1);
        }
    }
    return {};
}

Account ReadAccount(const QString& folder) {
    const auto lines = ReadTextLines(folder + QStringLiteral("account.txt"));
    if (!lines) {
        throw Error(QStringLiteral("Файл account.txt с данными для авторизации не найден!"));
    }
    // A name missing from the file gives an empty value here, not an error; only a missing file
    // throws.
    return {AccountValue(*lines, QStringLiteral("login")),
            AccountValue(*lines, QStringLiteral("password"))};
}

void WriteAccount(const QString& folder, const Account& account) {
    auto oneLine = [](QString value) {
        value.remove(QLatin1Char('\r'));
        value.remove(QLatin1Char('\n'));
        return value;
    };
    WriteAnsiLines(folder + QStringLiteral("account.txt"),
                   {QStringLiteral("login=") + oneLine(account.login),
                    QStringLiteral("password=") + oneLine(account.password)},
                   FileAccess::OwnerOnly);
}

QString SignInBody(const Account& account, const ServiceHosts& hosts) {
    // Each value is passed as JSON text: strings go through JsonString to be quoted, while false
    // and null are written bare.
    const QString data = RecordText({
        {QStringLiteral("login"), kTypeText, JsonString(account.login)},
        {QStringLiteral("password"), kTypeText, JsonString(account.password)},
        {QStringLiteral("stranger"), kTypeBool, QStringLiteral("false")},
        {QStringLiteral("license_extended"), kTypeBool, QStringLiteral("false")},
        {QStringLiteral("license_session_id"), kTypeText, QStringLiteral("null")},
        {QStringLiteral("from_browser"), kTypeBool, QStringLiteral("true")},
        {QStringLiteral("full_url"), kTypeText, JsonString(hosts.SignInPageUrl())},
        {QStringLiteral("get_last_url"), kTypeBool, QStringLiteral("false")},
    });
    return EnvelopeText(methods::kAuthenticate.protocol, methods::kAuthenticate.name,
                        QStringLiteral("{\"data\":") + data + QLatin1Char('}'));
}

void Session::Establish() {
    bool needSignIn = true;
    std::optional<QString> savedFor;
    try {
        savedFor = SavedSessionLoginHash(folder_);
    } catch (const std::exception&) {
        // An unreadable note or cookies.txt: restoring below meets and reports the latter.
    }
    // Without a usable note the owner is unknown, and the cookies are tried all the same. For a
    // known other login the restore is skipped and needSignIn stays true.
    if (savedFor && *savedFor != LoginHash(account_.login)) {
        caller_.env().log(QStringLiteral(
            ": Сохранённая сессия (cookies.txt) принадлежит другому логину, авторизуемся заново"));
    } else if (QFileInfo::exists(CookieFile(folder_))) {
        try {
            needSignIn = !RestoreAndTest();
        } catch (const HttpAborted&) {
            // A stop cut the transfer short, so the run ends here instead of going on without a
            // session as it does after other errors.
            throw RunStopped{};
        } catch (const std::exception& e) {
            caller_.env().http.CloseConnection();
            caller_.env().log(QStringLiteral(": Ошибка: ") + ErrorText(e));
            // The run goes on to its selection without a session, as the user will see.
            return;
        }
        if (!needSignIn) {
            caller_.env().log(kSignedIn);
        }
    }
    if (needSignIn) {
        SignIn();
    }
}

bool Session::RestoreAndTest() {
    const auto lines = ReadTextLines(CookieFile(folder_));
    // If cookies.txt vanishes after the check in Establish, nothing is restored and the page test
    // alone decides.
    for (const QString& line : lines.value_or(QStringList())) {
        caller_.env().http.RestoreCookie(line, caller_.env().hosts.app);
    }
    return SessionTest();
}

bool Session::SessionTest() {
    RunEnvironment& env = caller_.env();
    const QString page = env.http.Get(env.hosts.AppUrl(QStringLiteral("/"))).body;
    // Waiting after the request keeps a pause set during the transfer from being passed over
    // before the next step.
    WaitWhilePaused(env.flags, env.clock);
    return page.contains(kSessionMarker);
}

void Session::SignIn() {
    RunEnvironment& env = caller_.env();
    env.log(QStringLiteral(": Авторизуемся на сайте..."));
    const QString body = SignInBody(account_, env.hosts);
    // The last check before anything changes: a stop seen here leaves the cookie store and the
    // saved files as they were.
    if (env.flags.Stopping()) {
        throw RunStopped{};
    }
    // The session test after the sign-in must judge the credentials just sent, not a session
    // that the store still holds from before (another account's, or one the service dropped).
    env.http.ClearCookies();
    try {
        // The answer is not read. This is the page whose address the body gives as full_url, and
        // an error here fails the sign-in before the credentials are sent.
        env.http.Get(env.hosts.SignInPageUrl());
        try {
            caller_.PostOnce(env.hosts.AuthUrl(PathText(ServicePath::Auth)), body,
                             methods::kAuthenticate);
        } catch (...) {
            // PostOnce does no pacing, so the end is recorded here by hand, after a failure as
            // well as a success, for the next paced call to count its interval from.
            caller_.MarkRequestEnd();
            throw;
        }
        caller_.MarkRequestEnd();
        if (env.flags.Stopping()) {
            throw RunStopped{};
        }
        WaitWhilePaused(env.flags, env.clock);
        // The answer to the post is ignored; whether the credentials were accepted is judged by
        // the front page alone.
        if (!SessionTest()) {
            const QString where = folderName_.isEmpty()
                                      ? QStringLiteral("в папке программы")
                                      : QStringLiteral("в папке ") + ShownPath(folderName_);
            env.log(QStringLiteral(": Не удалось авторизоваться, завершаем работу. Проверьте "
                                   "логин и пароль в файле account.txt ") +
                    where + QLatin1Char('!'));
            throw SignInFailed{};
        }
        env.log(kSignedIn);
        try {
            SaveCookies();
        } catch (const std::exception& e) {
            env.log(QStringLiteral(": ") + ErrorText(e));
            throw FileWriteError(ErrorText(e));  // signed in: a file of the run is what failed
        }
    } catch (const HttpAborted&) {
        throw RunStopped{};
    } catch (const FileWriteError&) {
        // Kept apart from the general handler, which reports SignInFailed: the sign-in itself
        // worked, and the message is already in the log.
        throw;
    } catch (const std::exception& e) {
        env.http.CloseConnection();
        env.log(QStringLiteral(": ") + ErrorText(e));
        throw SignInFailed{ErrorText(e)};
    }
}

void Session::SaveCookies() {
    const QStringList lines = caller_.env().http.CookieLines();
    if (lines.isEmpty()) {
        return;
    }
    // The file holds the signed-in session: only its owner may read it.
    WriteAnsiLines(CookieFile(folder_), lines, FileAccess::OwnerOnly);
    // The file is read back because the note must hash the bytes on disk, after encoding and line
    // ends, as SavedSessionLoginHash will. The note is written last: if this is cut off after
    // cookies.txt changed, the old note no longer matches and the owner is unknown rather than
    // wrong.
    const auto written = ReadFileBytes(CookieFile(folder_));
    WriteAnsiLines(OwnerNoteFile(folder_),
                   {kNoteLogin + QLatin1Char('=') + LoginHash(account_.login),
                    kNoteCookies + QLatin1Char('=') + Sha256Hex(written.value_or(QByteArray()))},
                   FileAccess::OwnerOnly);
}

}  // namespace orgvizor
