#include "utils/sig_v4_signer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// AWS's published signature test suite, as the npm package ships it; read through Node so the
// vectors are never copied into this repository.
QJsonObject loadSuite()
{
    QProcess node;
    node.start(QStringLiteral("node"),
               {QStringLiteral("-e"), QStringLiteral("process.stdout.write(JSON.stringify(require(process.argv[1])))"),
                QStringLiteral(BRELVO_SIGV4_SUITE)});
    if (!node.waitForFinished(30000) || node.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

SigV4Request requestFrom(const QJsonObject& json)
{
    SigV4Request request;
    request.method = json["method"].toString().toUtf8();
    request.path = json["path"].toString();
    const QJsonObject query = json["query"].toObject();
    for (auto it = query.begin(); it != query.end(); ++it)
        request.query.push_back({it.key(), it.value().toString()});
    const QJsonObject headers = json["headers"].toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.headers.push_back({it.key().toUtf8(), it.value().toString().toUtf8()});
    request.body = json["body"].toString().toUtf8();
    return request;
}

class SigV4Suite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new QJsonObject(loadSuite()); }
    static void TearDownTestSuite() { delete suite; }

    void SetUp() override { ASSERT_FALSE(suite->value("requests").toArray().isEmpty()) << "suite.fixture.js not readable; run scripts/setup"; }

    AwsCredentials credentials() const
    {
        const QJsonObject json = suite->value("credentials").toObject();
        return {json["accessKeyId"].toString(), json["secretAccessKey"].toString(), {}, {}};
    }
    QDateTime signingDate() const { return QDateTime::fromString(suite->value("signingDate").toString(), Qt::ISODateWithMs); }
    SigV4Signer signer() const { return {suite->value("region").toString(), suite->value("service").toString()}; }
    QJsonObject vector(const QString& name) const
    {
        for (const auto& entry : suite->value("requests").toArray())
            if (entry.toObject()["name"].toString() == name)
                return entry.toObject();
        return {};
    }

    static QJsonObject* suite;
};
QJsonObject* SigV4Suite::suite = nullptr;

}  // namespace

TEST_F(SigV4Suite, EveryVectorGivesTheExactAuthorization)
{
    for (const auto& value : suite->value("requests").toArray()) {
        const QJsonObject entry = value.toObject();
        SCOPED_TRACE(entry["name"].toString().toStdString());
        const QByteArray authorization =
            signer().authorization(requestFrom(entry["request"].toObject()), credentials(), signingDate());
        EXPECT_EQ(authorization.toStdString(), entry["authorization"].toString().toStdString());
    }
}

// The token the credentials carry is sent and signed as "x-amz-security-token".
TEST_F(SigV4Suite, SigningARequestWithASessionTokenSignsTheToken)
{
    const QJsonObject expected = vector(QStringLiteral("post-sts-header-before"));
    ASSERT_FALSE(expected.isEmpty());
    AwsCredentials withToken = credentials();
    withToken.sessionToken = expected["request"].toObject()["headers"].toObject()["x-amz-security-token"].toString();

    QNetworkRequest request(QUrl(QStringLiteral("https://example.amazonaws.com/")));
    signer().sign(request, "POST", {}, withToken, signingDate());

    EXPECT_EQ(request.rawHeader("Authorization").toStdString(), expected["authorization"].toString().toStdString());
    EXPECT_EQ(request.rawHeader("X-Amz-Security-Token"), withToken.sessionToken.toUtf8());
    EXPECT_EQ(request.rawHeader("X-Amz-Date"), QByteArrayLiteral("20150830T123600Z"));
}

TEST_F(SigV4Suite, SigningWithoutATokenSendsNone)
{
    const QJsonObject expected = vector(QStringLiteral("post-vanilla"));
    QNetworkRequest request(QUrl(QStringLiteral("https://example.amazonaws.com/")));
    request.setRawHeader("User-Agent", "Brelvo Agent");   // may be rewritten in transit: not signed
    signer().sign(request, "POST", {}, credentials(), signingDate());

    EXPECT_EQ(request.rawHeader("Authorization").toStdString(), expected["authorization"].toString().toStdString());
    EXPECT_FALSE(request.hasRawHeader("X-Amz-Security-Token"));
}
