#pragma once

// The regional settings of the users' desktops, for the tests that read what depends on them
// (dates and times in log lines, the revenue's decimal comma). They set it explicitly, so that
// the suite gives the same results whatever locale it runs under.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

namespace orgvizor::testing {

inline constexpr char kRussianLocale[] = "ru_RU.UTF-8";

// For a program a test starts: no other locale variable left to override it.
inline void SetRussianLocale(QProcessEnvironment& env) {
    for (const QString& name : env.keys()) {
        if (name.startsWith(QLatin1String("LC_"))) {
            env.remove(name);
        }
    }
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LC_ALL"), QLatin1String(kRussianLocale));
    env.insert(QStringLiteral("LANG"), QLatin1String(kRussianLocale));
}

// For this process, before its QCoreApplication adopts the environment's locale.
inline void UseRussianLocale() {
    qputenv("LC_ALL", kRussianLocale);
    qputenv("LANG", kRussianLocale);
}

}  // namespace orgvizor::testing
