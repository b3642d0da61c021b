#include "fake_sign_in_service.h"
#include "run_task.h"

#include "core/auth_api_client.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString output;
};

// The probe is a separate process, so a restore really starts from nothing but the store.
ProbeRun probe(const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(BRELVO_KEYCHAIN_PROBE), args);
    // The fake answers from this process's event loop, so wait without blocking it.
    test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60));
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

}  // namespace

TEST(SecureSessionStorage, ASessionSurvivesARestartAndIsRenewedWithinTheMargin)
{
    test::FakeSignInService service;
    service.addUser("sam@harbourcafe.nz", "Kereru-Flat-White-81");
    service.setCredentialLifetime(std::chrono::seconds(600));   // inside the 900 s margin
    AuthApiClient api(service.baseAddress());
    const auto login = test::runTask(api.login("sam@harbourcafe.nz", "Kereru-Flat-White-81", true));
    ASSERT_TRUE(login.isOk());
    QTemporaryFile sessionFile;
    ASSERT_TRUE(sessionFile.open());
    sessionFile.write(login.value().session.toJson());
    sessionFile.flush();

    const QString store = QStringLiteral("brelvo-test-%1").arg(QCoreApplication::applicationPid());
    const QStringList common{store, service.baseAddress()};
    const ProbeRun seeded = probe(common + QStringList{"seed", sessionFile.fileName()});
    ASSERT_EQ(seeded.exitCode, 0) << seeded.output.toStdString();
    ASSERT_TRUE(seeded.output.contains("memory only 0")) << "no Secret Service: " << seeded.output.toStdString();

    const ProbeRun restored = probe(common + QStringList{"restore"});
    EXPECT_EQ(restored.exitCode, 0) << restored.output.toStdString();
    EXPECT_TRUE(restored.output.contains("restored " + login.value().session.sessionId)) << restored.output.toStdString();
    ASSERT_EQ(service.callsTo("/auth/refresh"), 1);
    EXPECT_EQ(service.callsOf("/auth/refresh")[0].json().value("refreshToken"), login.value().session.refreshToken);
    EXPECT_FALSE(restored.output.contains(login.value().session.credentials.accessKeyId));   // the renewed one

    ASSERT_EQ(probe(common + QStringList{"clear"}).exitCode, 0);
    EXPECT_TRUE(probe(common + QStringList{"restore"}).output.contains("no session"));
}
