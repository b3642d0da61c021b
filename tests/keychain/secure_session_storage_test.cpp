#include "fake_sign_in_service.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "core/session/auth_api_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString output;
};

// The probe is a separate process, so a restore really starts from nothing but the store.
// `beforeSignOut` runs when a "cut" cycle says it is about to sign out; the probe then goes on.
ProbeRun probe(const QStringList& args, const QString& program = QStringLiteral(BRELVO_KEYCHAIN_PROBE),
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
               const std::function<void()>& beforeSignOut = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(program, args);
    QByteArray output;
    bool released = false;
    // The fake answers from this process's event loop, so wait without blocking it.
    test::waitUntil(
        [&] {
            output += process.readAll();
            if (!released && output.contains("ready to sign out")) {
                released = true;
                if (beforeSignOut)
                    beforeSignOut();
                process.write("go\n");
            }
            return process.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(60));
    output += process.readAll();
    return {process.exitCode(), QString::fromUtf8(output)};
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

namespace {

// A session bus of its own on which no service can be started, so no Secret Service answers.
constexpr const char* bareBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

struct UnreachableStoreCase {
    const char* name;
    bool privateBus;   // else no session bus at all
};

void PrintTo(const UnreachableStoreCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnreachableStore : public ::testing::TestWithParam<UnreachableStoreCase> {};

}  // namespace

// Sign-in and renewal work with the session kept for this run; the sign-out, with the sign-in
// service cut as well, still signs out and leaves nothing readable, but says it could not finish:
// the store that an earlier run may have written to could not be asked to forget.
TEST_P(UnreachableStore, SignInRenewalWorkAndTheSignOutSaysItCouldNotFinish)
{
    test::FakeSignInService service;
    const QString userId = service.addUser("sam@harbourcafe.nz", "Kereru-Flat-White-81");
    test::TcpRelay wire(QStringLiteral("127.0.0.1"), static_cast<quint16>(QUrl(service.baseAddress()).port()));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Nothing of the surrounding desktop or test bus may leak in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    const QString runtime = folder.filePath("run");
    ASSERT_TRUE(QDir().mkdir(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", runtime);

    QStringList args{QStringLiteral("brelvo-test-%1").arg(QCoreApplication::applicationPid()),
                     wire.urlFor(QUrl(service.baseAddress())).toString(),
                     "cycle", "sam@harbourcafe.nz", "Kereru-Flat-White-81", folder.path(), "cut"};
    QString program = QStringLiteral(BRELVO_KEYCHAIN_PROBE);
    if (GetParam().privateBus) {
        QFile config(folder.filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(bareBusConfig);
        config.close();
        args = QStringList{"--config-file=" + config.fileName(), "--", program} + args;
        program = "dbus-run-session";
    }
    const ProbeRun run = probe(args, program, environment, [&wire] { wire.cut(); });
    const std::string output = run.output.toStdString();

    ASSERT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains("told: This computer's credential store cannot be reached")) << output;
    EXPECT_TRUE(run.output.contains("signed in " + userId)) << output;
    EXPECT_TRUE(run.output.contains("renewed 1")) << output;
    EXPECT_TRUE(run.output.contains("sign-out: Signed out, but this computer could not forget the session: This "
                                    "computer's credential store cannot be reached"))
        << output;
    EXPECT_TRUE(run.output.contains("signed out: session none, stored user none, current user none, store empty"))
        << output;
    EXPECT_TRUE(run.output.contains("memory only 1")) << output;
    EXPECT_EQ(service.callsTo("/auth/refresh"), 1);
    EXPECT_EQ(service.callsTo("/auth/logout"), 0);   // cut: the session is still live at the service
}

INSTANTIATE_TEST_SUITE_P(Keychain, UnreachableStore, ::testing::Values(
    UnreachableStoreCase{"private bus without a Secret Service", true},
    UnreachableStoreCase{"no session bus", false}));
