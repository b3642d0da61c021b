/*
 * Exercises the update service end to end over a local https server: a HEAD decides whether a
 * newer installer exists, a GET downloads it with its signature, and install() verifies both again
 * on disk before the launcher is called. Tests steer the server's fields to make each step fail,
 * then read the outcome from the offer, the request counts, the files and the log entries.
 * Dependencies are copied when service() first makes the container, so a test changes them before
 * that call or calls restart() afterwards.
 */
#include "features/app_update/update_fixture.h"

#include "features/app_update/model/update_stamp.h"
#include "features/app_update/services/installer_signature.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo::test {
namespace {

using namespace std::chrono_literals;
using Method = QHttpServerRequest::Method;

// 24 characters repeated 200 times give 4800 bytes. It must stay longer than the offsets used
// below: byte 100 is altered, 1000 bytes are withheld and the stalled answer stops after 1024.
const QByteArray kInstaller = QByteArray("installer of 2026-11-12 ").repeated(200);

// Searching and validating differ on purpose: a trailing x is ignored when a stamp is looked for
// in the build text but makes a stamp incomplete. In file names the colon becomes a hyphen, and
// reading the name back restores it; a name with anything after the stamp is not recognised.
TEST(UpdateStamps, AreFoundInTheBuildTextAndNameTheInstaller)
{
    EXPECT_EQ(builtStampOf("Revision: 6154ba60, on: 2026-11-11:1032"), QString("2026-11-11:1032"));
    EXPECT_EQ(builtStampOf("Revision: 6154ba60, on:2026-11-11:1032x"), QString("2026-11-11:1032"));
    EXPECT_EQ(builtStampOf("Revision: 6154ba60"), std::nullopt);
    EXPECT_TRUE(isCompleteStamp("2026-11-11:1032"));
    EXPECT_FALSE(isCompleteStamp("2026-11-11:1032x"));
    EXPECT_FALSE(isCompleteStamp(" 2026-11-11:1032"));
    EXPECT_FALSE(isCompleteStamp("2026-11-11 10:32"));
    EXPECT_EQ(installerFileName("2026-11-11:1032"), "Brelvo-setup-2026-11-11-1032");
    EXPECT_EQ(stampOfInstallerName("Brelvo-setup-2026-11-11-1032"), QString("2026-11-11:1032"));
    EXPECT_EQ(stampOfInstallerName("Brelvo-setup-2026-11-11-1032.exe"), std::nullopt);
}

class UpdateService : public testing::Test, public UpdateFixture {};

// The happy path in two halves: after the check the files are complete and offered but not
// started, and install() then makes the file executable, starts it and ends the application.
TEST_F(UpdateService, ANewerInstallerIsDownloadedWithItsSignatureOfferedAndStartedOnceVerified)
{
    publish(kInstaller);
    checkNow();
    ASSERT_TRUE(ready().has_value()) << events().join('\n').toStdString();
    EXPECT_EQ(ready()->version, "1.6.0+92");
    EXPECT_EQ(ready()->file, target());
    EXPECT_FALSE(ready()->hidden);
    EXPECT_EQ(readFile(target()), kInstaller);
    EXPECT_EQ(readFile(target() + ".sig"), *server.signature);
    EXPECT_FALSE(QFile::exists(target() + ".part"));
    // Qt keeps the group's permissions in 0x0070 and those of others in 0x0007, so a zero result
    // means that neither has any access to the folder.
    EXPECT_EQ(QFileInfo(folder()).permissions() & 0x0077, 0);
    // QJsonObject keeps its keys sorted, which is why the expected text has built, rev and version
    // in alphabetical order whatever order they were logged in.
    EXPECT_EQ(events(), (QStringList{R"(ready {"built":"2026-11-12:0900","rev":"7a1b2c3d","version":"1.6.0+92"})"}));
    EXPECT_FALSE(service().checking());

    EXPECT_EQ(service().install(), std::nullopt);
    EXPECT_EQ(launched->program, target());
    EXPECT_EQ(launched->arguments, QStringList{"/UPDATE"});
    EXPECT_EQ(launched->exitCode, 0);
    EXPECT_TRUE(QFileInfo(target()).isExecutable());
    EXPECT_TRUE(events().contains(R"(install {"version":"1.6.0+92"})"));
}

// One way to spoil an offered installer: the suffix of the test's name, the change made on disk,
// and the exact reason install() must return.
struct Tampering {
    const char* name;
    std::function<void(UpdateFixture&)> tamper;
    const char* reason;
};

class RefusedInstallers : public testing::TestWithParam<Tampering> {};

// A refused installer goes with its signature, so the next check fetches the publish afresh; one
// in a folder that is not private is left alone (it is not ours to trust or to delete).
TEST_P(RefusedInstallers, AreNeverStartedAndGoSoTheNextCheckDownloadsAgain)
{
    UpdateFixture update;
    update.publish(kInstaller);
    update.checkNow();
    ASSERT_TRUE(update.ready().has_value());
    // Applied after the offer is made, so a refusal shows that install() examines the files as
    // they are now and does not rely on the earlier check.
    GetParam().tamper(update);

    EXPECT_EQ(update.service().install(), QString(GetParam().reason));
    EXPECT_TRUE(update.launched->program.isEmpty());
    EXPECT_FALSE(update.launched->exitCode.has_value());
    EXPECT_FALSE(QFileInfo(update.target()).isExecutable());
    // The two-argument arg() replaces both markers in one pass, so a percent sign in the temporary
    // path cannot be taken for a marker.
    EXPECT_EQ(update.events().last(),
              QStringLiteral(R"(install refused {"file":"%1","reason":"%2"})").arg(update.target(), GetParam().reason));
    // Decides which half of the rule applies: this one reason keeps the offer and ends the test
    // here, while the others must lose offer and files and then recover through a fresh download.
    const bool folderRefused = QString(GetParam().reason) == "update folder not private";
    EXPECT_EQ(update.ready().has_value(), folderRefused);
    if (folderRefused)
        return;
    EXPECT_FALSE(QFile::exists(update.target()));
    EXPECT_FALSE(QFile::exists(update.target() + ".sig"));
    update.checkNow();
    ASSERT_TRUE(update.ready().has_value());
    EXPECT_EQ(readFile(update.target()), kInstaller);
    EXPECT_EQ(update.service().install(), std::nullopt);
}

// Truncates first, so a shorter text leaves no tail of the old signature. The write reaches the
// disk when the QFile is destroyed on return.
void overwriteSignature(UpdateFixture& update, const QByteArray& text)
{
    QFile signature(update.target() + ".sig");
    signature.open(QIODevice::WriteOnly | QIODevice::Truncate);
    signature.write(text);
}

// The malformed cases fail before any cryptography: one text is not Base64, the other decodes to
// 32 bytes where an Ed25519 signature has 64. The mismatching ones are well-formed signatures by
// the wrong key, over other bytes or for another stamp.
const Tampering kTamperings[] = {
    {"AnotherKeysSignature",
     [](UpdateFixture& update) { overwriteSignature(update, Publisher().sign(kInstaller, "2026-11-12:0900")); },
     "signature does not match"},
    {"AnAlteredByte",
     [](UpdateFixture& update) {
         QFile file(update.target());
         file.open(QIODevice::ReadWrite);
         // Offset 100 is 4 full repeats of 24 characters plus 4, the "a" of "installer", which
         // becomes "X". The length stays 4800, so a size comparison would not notice.
         file.seek(100);
         file.write("X");
     },
     "signature does not match"},
    {"AnOlderSignedInstallerUnderANewerName",
     [](UpdateFixture& update) {
         // Signed by the publisher, but as the older build it really is.
         QFile file(update.target());
         file.open(QIODevice::WriteOnly | QIODevice::Truncate);
         file.write("installer of 2026-10-01");
         file.close();
         // Key, hash and signature all fit the older bytes. What differs is the stamp inside the
         // signed manifest, 2026-10-01:0800 against the offered 2026-11-12:0900, so this case
         // holds the binding of the signature to the stamp.
         overwriteSignature(update, update.publisher.sign("installer of 2026-10-01", "2026-10-01:0800"));
     },
     "signature does not match"},
    {"AMissingSignature", [](UpdateFixture& update) { QFile::remove(update.target() + ".sig"); }, "signature missing"},
    {"AMalformedSignature", [](UpdateFixture& update) { overwriteSignature(update, "not base64 !"); },
     "signature malformed"},
    {"AShortSignature", [](UpdateFixture& update) { overwriteSignature(update, QByteArray(32, 'a').toBase64()); },
     "signature malformed"},
    {"AMissingFile", [](UpdateFixture& update) { QFile::remove(update.target()); }, "installer missing"},
    {"AFolderOpenToOthers",
     [](UpdateFixture& update) {
         // Gives read, write and execute to owner, group and others alike.
         QFile::setPermissions(update.folder(), QFile::Permissions(0x7777));
     },
     "update folder not private"},
};

INSTANTIATE_TEST_SUITE_P(Tamperings, RefusedInstallers, testing::ValuesIn(kTamperings),
                         [](const auto& info) { return std::string(info.param.name); });

// The missing key does not stop the check or the offer; the refusal comes from install().
TEST_F(UpdateService, ABuildWithoutAKeyInstallsNothingAndSaysSo)
{
    deps.publicKeyPem.clear();
    publish(kInstaller);
    checkNow();
    ASSERT_TRUE(ready().has_value());
    EXPECT_EQ(service().install(), QString("no update key is built into this build"));
    EXPECT_TRUE(launched->program.isEmpty());
}

// Pins the comparison as strictly later: 10:32 against 10:32 ends after the HEAD with no download
// and no log entry, while 10:33 is downloaded and offered.
TEST_F(UpdateService, AnEqualStampOffersNothingAndOneAMinuteLaterIsOffered)
{
    publish(kInstaller, UpdateFixture::kOwnStamp);
    checkNow();
    EXPECT_FALSE(ready().has_value());
    EXPECT_EQ(server.count(Method::Get), 0);
    EXPECT_TRUE(events().isEmpty());

    publish(kInstaller, QStringLiteral("2026-11-11:1033"));
    checkNow();
    ASSERT_TRUE(ready().has_value());
    EXPECT_EQ(ready()->file, target("2026-11-11:1033"));
}

TEST_F(UpdateService, AMalformedOrRefusedHeadEndsQuietly)
{
    publish(kInstaller, QStringLiteral("2026-11-12 09:00"));
    checkNow();
    // A well-formed stamp again, so the 404 status is the one thing wrong with the second answer.
    server.built = QStringLiteral("2026-11-12:0900");
    server.headStatus = 404;
    checkNow();
    EXPECT_FALSE(ready().has_value());
    EXPECT_EQ(server.count(Method::Get), 0);
    EXPECT_TRUE(events().isEmpty());
}

TEST_F(UpdateService, ACompleteInstallerOnDiskIsOfferedWithoutADownload)
{
    publish(kInstaller);
    checkNow();
    // The next run of the application finds it there.
    restart();
    // Zeroes the counts left by the first download. The HEAD is still needed to learn which stamp
    // and length the file on disk must have.
    server.clearRequests();
    checkNow();
    ASSERT_TRUE(ready().has_value());
    EXPECT_EQ(server.count(Method::Head), 1);
    EXPECT_EQ(server.count(Method::Get), 0);
}

// A file on disk is reused when its length can be compared with the announced one and its
// signature lies beside it. Each half removes one of these, and as the requests are not cleared
// the count rises from 1 to 2 to 3.
TEST_F(UpdateService, WithoutAContentLengthOrASignatureFileTheInstallerIsFetchedAgain)
{
    server.announceLength = false;
    publish(kInstaller);
    checkNow();
    restart();
    checkNow();
    EXPECT_EQ(server.count(Method::Get), 2);

    server.announceLength = true;
    QFile::remove(target() + ".sig");
    restart();
    checkNow();
    EXPECT_EQ(server.count(Method::Get), 3);
    EXPECT_TRUE(QFile::exists(target() + ".sig"));
}

// The HEAD announces 09:00 and the GET answers 09:01. The status in the logged error is 200
// because the request itself succeeded; the differing stamp is what refuses it.
TEST_F(UpdateService, AnObjectReplacedBetweenHeadAndGetIsRefused)
{
    publish(kInstaller);
    server.getBuilt = QStringLiteral("2026-11-12:0901");
    checkNow();
    EXPECT_FALSE(ready().has_value());
    EXPECT_EQ(events(), QStringList{R"(check failed {"error":"download refused: 200"})"});
    EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(UpdateService, AShortBodyIsCutShortAndLeavesTheOlderTargetInPlace)
{
    publish(kInstaller);
    QDir().mkpath(folder());
    // Without owner-only access the check would already fail on the folder and not reach the
    // download.
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile older(target());
    older.open(QIODevice::WriteOnly);
    older.write("older copy");
    older.close();
    // The head announces 4800 bytes and 3800 arrive before the connection closes. The older file
    // must survive, so the partial body may not be written over it.
    server.sendShort = 1000;
    checkNow();
    EXPECT_FALSE(ready().has_value());
    EXPECT_EQ(events(), QStringList{R"(check failed {"error":"download cut short"})"});
    EXPECT_EQ(readFile(target()), "older copy");
    EXPECT_FALSE(service().checking());
}

TEST_F(UpdateService, ADownloadThatStopsFailsAsStalledAndTheNextCheckRuns)
{
    deps.downloadStall = 5s;
    publish(kInstaller);
    server.stallAfter = 1024;
    // Started without runTask, which would block until the check is over, because the clock has to
    // be moved while the download hangs.
    QCoro::Task<void> checking = service().checkAgainst(kOwnStamp);
    ASSERT_TRUE(waitUntil([&] { return server.count(Method::Get) == 1; }));
    QTest::qWait(300);   // the first kilobyte arrives, then nothing
    EXPECT_TRUE(service().checking());
    // The fake clock stood still during the real wait, so 4 s stays under the 5 s limit and one
    // more second reaches it exactly.
    clock.advance(4s);
    EXPECT_TRUE(service().checking());
    clock.advance(1s);
    runTask(std::move(checking));
    EXPECT_FALSE(service().checking());
    EXPECT_EQ(events(), QStringList{R"(check failed {"error":"download stalled"})"});

    server.stallAfter.reset();
    checkNow();
    EXPECT_TRUE(ready().has_value());
}

// The folder is examined before the download, so no GET is sent and nothing is written where
// others could change it.
TEST_F(UpdateService, AFolderOpenToOthersFailsTheCheck)
{
    QDir().mkpath(folder());
    QFile::setPermissions(folder(), QFile::Permissions(0x7777));
    publish(kInstaller);
    checkNow();
    EXPECT_FALSE(ready().has_value());
    EXPECT_EQ(events(), QStringList{R"(check failed {"error":"update folder not private"})"});
    EXPECT_EQ(server.count(Method::Get), 0);
}

TEST_F(UpdateService, LaterHidesTheOfferUntilTheNextFourHourlyCheckWhichAsksNothing)
{
    publish(kInstaller);
    service();   // made: the first check is a minute away
    clock.advance(60s);
    ASSERT_TRUE(waitUntil([&] { return ready().has_value(); }));
    service().later();
    EXPECT_TRUE(ready()->hidden);
    server.clearRequests();
    // The first check ran at 60 s, so the next is due exactly four hours later. Stopping one
    // second short proves that nothing earlier brings the offer back.
    clock.advance(4h - 1s);
    EXPECT_TRUE(ready()->hidden);
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return !ready()->hidden; }));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateService, ABuildWithoutAStampOrAnAddressNeverAsks)
{
    // Each pass lacks one requirement: the first has an address but no stamp in its text, the
    // second a stamp but an empty address.
    for (const bool stamped : {false, true}) {
        deps.buildText = stamped ? QStringLiteral("Revision: 6154ba60, on: 2026-11-11:1032") : QStringLiteral("dev");
        deps.installerUrl = stamped ? QUrl() : server.installerUrl();
        restart();
        publish(kInstaller);
        runTask(service().check());
        // Five hours cover both the first check after a minute and the repeat four hours later, so
        // a timer armed by mistake would show up as a request.
        clock.advance(5h);
        QCoreApplication::processEvents();
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_FALSE(deps.enabled());
    }
}

// The fixture's publisher spells out the manifest text itself, while this test builds it with
// updateManifest(). A change of format on one side alone therefore breaks the match.
TEST(InstallerSignature, VerifiesThePublishersEd25519SignatureOfTheManifest)
{
    Publisher publisher;
    // The publisher returns Base64, as the header carries it, but the verifier takes the raw
    // signature bytes.
    const QByteArray signature = QByteArray::fromBase64(publisher.sign("bytes", "2026-11-12:0900"));
    const QByteArray manifest =
        updateManifest("2026-11-12:0900", QCryptographicHash::hash("bytes", QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(ed25519Refusal(publisher.publicKeyPem(), manifest, signature), std::nullopt);
    EXPECT_EQ(ed25519Refusal(publisher.publicKeyPem(), manifest + "x", signature), QString("signature does not match"));
    EXPECT_EQ(ed25519Refusal("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", manifest, signature),
              QString("update key unreadable"));
    EXPECT_EQ(ed25519Refusal({}, manifest, signature), QString("no update key is built into this build"));
}

}  // namespace
}  // namespace brelvo::test
