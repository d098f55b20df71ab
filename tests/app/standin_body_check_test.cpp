// The stand-in's body check, on which every end-to-end run relies: it must flag a request body
// that is one byte away from the expected one, not only pass the right one. The requests go
// through the client's own HTTP client, headers and sign-in body, so that the body is the only
// thing that differs.

#include <gtest/gtest.h>

#include "directory_client/service_call.h"
#include "directory_client/session.h"
#include "net/http_client.h"
#include "support/standin_fixture.h"

namespace orgvizor::testing {
namespace {

TEST(StandInBodyCheck, FlagsASignInBodyThatIsOneByteOff) {
    const Account account{QStringLiteral("tester"), QStringLiteral("secret")};
    StandIn service(QJsonObject{
        {"account", QJsonObject{{"login", account.login}, {"password", account.password}}}});
    const ServiceHosts hosts{service.Host(), service.Host(), QStringLiteral("sbis.ru"),
                             QStringLiteral(ORGVIZOR_TEST_CERTS "/ca.pem")};

    const QByteArray right = SignInBody(account, hosts).toUtf8();
    const QByteArray blankAtEnd = right + ' ';
    QByteArray letterCaseChanged = right;
    letterCaseChanged.replace(R"("n":"login")", R"("n":"Login")");
    ASSERT_NE(letterCaseChanged, right);

    HttpClient http(ServiceHttpSettings(hosts));
    http.Get(hosts.SignInPageUrl());  // its cookie has to come back with the sign-in
    for (const QByteArray& body : {right, blankAtEnd, letterCaseChanged}) {
        http.Post(hosts.AuthUrl(PathText(ServicePath::Auth)), body,
                  MethodHeaders(methods::kAuthenticate));
    }

    const QList<LoggedRequest> requests = service.Requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].mismatches, QStringList());  // the sign-in page
    EXPECT_EQ(requests[1].mismatches, QStringList());
    for (const LoggedRequest& changed : {requests[2], requests[3]}) {
        ASSERT_EQ(changed.mismatches.size(), 1) << changed.mismatches.join('\n').toStdString();
        EXPECT_TRUE(changed.mismatches[0].startsWith("body: expected "))
            << changed.mismatches[0].toStdString();
    }
}

}  // namespace
}  // namespace orgvizor::testing
