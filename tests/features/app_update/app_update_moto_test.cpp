#include "features/app_update/update_fixture.h"
#include "moto_bucket.h"

#include <gtest/gtest.h>

namespace brelvo::test {
namespace {

using namespace std::chrono_literals;

// The object store the updates are published to, as moto_server serves it: the installer with
// its build stamp, version, revision and signature as user metadata.
TEST(UpdateObjectOnMoto, TheMetadataHeadersReadTheSameAsFromTheFake)
{
    MotoBucket bucket(QStringLiteral("brelvo-updates"));
    UpdateFixture update;
    const QByteArray installer = QByteArray("installer published to the bucket ").repeated(50);
    const QByteArray signature = update.publisher.sign(installer, "2026-11-12:0900");
    QNetworkRequest put = bucket.request(QStringLiteral("releases/brelvo-setup"));
    put.setRawHeader("x-amz-meta-built", "2026-11-12:0900");
    put.setRawHeader("x-amz-meta-version", "1.6.0+92");
    put.setRawHeader("x-amz-meta-rev", "7a1b2c3d");
    put.setRawHeader("x-amz-meta-signature", signature);
    // Published for anyone to read: the app fetches it without credentials.
    put.setRawHeader("x-amz-acl", "public-read");
    HttpClient http;
    ASSERT_EQ(runTask(http.send(put, "PUT", installer, 10s)).status, 200);

    update.deps.installerUrl = bucket.request(QStringLiteral("releases/brelvo-setup")).url();
    update.deps.tls = QSslConfiguration::defaultConfiguration();
    update.checkNow();
    const HttpResponse head = runTask(http.send(QNetworkRequest(update.deps.installerUrl), "HEAD", {}, 10s));
    ASSERT_TRUE(update.ready().has_value()) << update.events().join('\n').toStdString() << " HEAD " << head.status
                                            << " built " << head.header("x-amz-meta-built").toStdString();
    EXPECT_EQ(update.ready()->version, "1.6.0+92");
    EXPECT_EQ(update.events(),
              (QStringList{R"(ready {"built":"2026-11-12:0900","rev":"7a1b2c3d","version":"1.6.0+92"})"}));
    EXPECT_EQ(readFile(update.target()), installer);
    EXPECT_EQ(readFile(update.target() + ".sig"), signature);
    EXPECT_EQ(update.service().install(), std::nullopt);
    EXPECT_EQ(update.launched->program, update.target());
}

}  // namespace
}  // namespace brelvo::test
