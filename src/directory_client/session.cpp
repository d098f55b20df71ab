#include "directory_client/session.h"

#include <QFileInfo>

#include "common/error.h"
#include "common/text_file.h"
#include "directory_client/json_text.h"

namespace orgvizor {
namespace {

const QString kSessionMarker = QStringLiteral("\"ЛогинПользователя\":\"");
const QString kSignedIn = QStringLiteral(": Авторизовались успешно");

QString CookieFile(const QString& folder) {
    return folder + QStringLiteral("cookies.txt");
}

}  // namespace

QString AccountValue(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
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

void Session::Establish(const Account& account) {
    bool needSignIn = true;
    if (QFileInfo::exists(CookieFile(folder_))) {
        try {
            needSignIn = !RestoreAndTest();
        } catch (const HttpAborted&) {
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
        SignIn(account);
    }
}

bool Session::RestoreAndTest() {
    const auto lines = ReadTextLines(CookieFile(folder_));
    for (const QString& line : lines.value_or(QStringList())) {
        caller_.env().http.RestoreCookie(line, caller_.env().hosts.app);
    }
    return SessionTest();
}

bool Session::SessionTest() {
    RunEnvironment& env = caller_.env();
    const QString page = env.http.Get(env.hosts.AppUrl(QStringLiteral("/"))).body;
    WaitWhilePaused(env.flags, env.clock);
    return page.contains(kSessionMarker);
}

void Session::SignIn(const Account& account) {
    RunEnvironment& env = caller_.env();
    env.log(QStringLiteral(": Авторизуемся на сайте..."));
    const QString body = SignInBody(account, env.hosts);
    if (env.flags.Stopping()) {
        throw RunStopped{};
    }
    try {
        env.http.Get(env.hosts.SignInPageUrl());
        try {
            caller_.PostOnce(env.hosts.AuthUrl(PathText(ServicePath::Auth)), body,
                             methods::kAuthenticate);
        } catch (...) {
            caller_.MarkRequestEnd();
            throw;
        }
        caller_.MarkRequestEnd();
        if (env.flags.Stopping()) {
            throw RunStopped{};
        }
        WaitWhilePaused(env.flags, env.clock);
        if (!SessionTest()) {
            env.log(QStringLiteral(
                ": Не удалось авторизоваться, завершаем работу. Проверьте логин и пароль в файле "
                "account.txt в папке программы!"));
            throw SignInFailed{};
        }
        env.log(kSignedIn);
        SaveCookies();
    } catch (const HttpAborted&) {
        throw RunStopped{};
    } catch (const std::exception& e) {
        env.http.CloseConnection();
        env.log(QStringLiteral(": ") + ErrorText(e));
        throw SignInFailed{};
    }
}

void Session::SaveCookies() {
    const QStringList lines = caller_.env().http.CookieLines();
    if (!lines.isEmpty()) {
        // The file holds the signed-in session: only its owner may read it.
        WriteAnsiLines(CookieFile(folder_), lines, FileAccess::OwnerOnly);
    }
}

}  // namespace orgvizor
