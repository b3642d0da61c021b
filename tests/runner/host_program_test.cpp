#include "command_line.h"
#include "engine_project.h"
#include "native_plugins.h"
#include "window_geometry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

TEST(CommandLine, PassesArgumentsInOrderWithoutTheProgramAndBlanksInvalidUtf8)
{
    const char* argv[] = {"/opt/brelvo/brelvo_app", "/UPDATE", "two words", "\xff", "x", "caf\xc3\xa9", "\xc0\xaf", "\xed\xa0\x80"};
    const auto arguments = commandLineArguments(8, argv);
    const std::vector<std::string> expected = {"/UPDATE", "two words", "", "x", "caf\xc3\xa9", "", ""};
    EXPECT_EQ(arguments, expected);
    EXPECT_TRUE(commandLineArguments(1, argv).empty());
}

struct WideCase {
    std::u16string text;
    std::string utf8;
};
class Utf8FromWide : public ::testing::TestWithParam<WideCase> {};
TEST_P(Utf8FromWide, ConvertsOrGivesEmptyOnAnUnpairedSurrogate)
{
    EXPECT_EQ(utf8FromWide(GetParam().text.c_str()), GetParam().utf8);
}
INSTANTIATE_TEST_SUITE_P(Texts, Utf8FromWide, ::testing::Values(
    WideCase{u"plain", "plain"},
    WideCase{u"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
    WideCase{std::u16string{0xD83D, 0xDE00}, "\xf0\x9f\x98\x80"},
    WideCase{std::u16string{u'a', 0xD800, u'b'}, ""},
    WideCase{std::u16string{0xDC00}, ""},
    WideCase{u"", ""}));

TEST(Utf8FromWide, NullGivesEmpty)
{
    EXPECT_EQ(utf8FromWide(nullptr), "");
}

struct DpiCase {
    int dpi;
    QRect native;
};
class OuterRect : public ::testing::TestWithParam<DpiCase> {};
TEST_P(OuterRect, ScalesOriginAndSizeAndTruncates)
{
    EXPECT_EQ(nativeOuterRect(QPoint(10, 10), QSize(1280, 720), GetParam().dpi), GetParam().native);
}
INSTANTIATE_TEST_SUITE_P(Monitors, OuterRect, ::testing::Values(
    DpiCase{96, QRect(10, 10, 1280, 720)},
    DpiCase{120, QRect(12, 12, 1600, 900)},
    DpiCase{144, QRect(15, 15, 1920, 1080)}));

struct FitCase {
    QRect wanted;
    QRect available;
    QRect fitted;
};
class FitOnScreen : public ::testing::TestWithParam<FitCase> {};
TEST_P(FitOnScreen, ShrinksToTheAreaAndMovesOnlyAsFarAsItMust)
{
    EXPECT_EQ(fitOnScreen(GetParam().wanted, GetParam().available), GetParam().fitted);
}
INSTANTIATE_TEST_SUITE_P(Screens, FitOnScreen, ::testing::Values(
    FitCase{QRect(10, 10, 1280, 720), QRect(0, 0, 1920, 1040), QRect(10, 10, 1280, 720)},    // fits as asked
    FitCase{QRect(10, 10, 1280, 720), QRect(0, 0, 1024, 728), QRect(0, 8, 1024, 720)},       // narrower screen
    FitCase{QRect(10, 10, 1280, 720), QRect(0, 32, 800, 568), QRect(0, 32, 800, 568)},       // smaller both ways, under a top bar
    FitCase{QRect(1900, 10, 400, 300), QRect(0, 0, 1920, 1080), QRect(1520, 10, 400, 300)},  // off the right edge
    FitCase{QRect(10, 10, 1280, 720), QRect(), QRect(10, 10, 1280, 720)}));                 // no screen known

TEST(EngineProject, NamesTheDataFolderFiles)
{
    const EngineProject project = EngineProject::forDataFolder(QStringLiteral("data"));
    EXPECT_EQ(project.applicationLibraryPath, QStringLiteral("data/app.so"));
    EXPECT_EQ(project.icuDataPath, QStringLiteral("data/icudtl.dat"));
    EXPECT_TRUE(project.assetsPath.startsWith(QStringLiteral("data/")));
    EXPECT_TRUE(project.entrypointName.isEmpty());
}

TEST(NativePlugins, SixSlotsInTheirOrderOnce)
{
    NativePluginRegistry registry;
    registerNativePlugins(registry);
    registerNativePlugins(registry);
    const std::vector<std::string> expected = {"charset_converter", "file_selector", "secure_storage",
                                               "audio_recorder", "share", "url_launcher"};
    EXPECT_EQ(registry.names(), expected);
}

namespace {

// The host program copied into a folder of its own, with the given library as data/app.so,
// started from an unrelated working directory.
class HostProgram : public ::testing::Test {
protected:
    struct Outcome {
        int exitCode = -1;
        bool finished = false;
        QJsonObject probe;
        QByteArray stderrText;
    };

    // `arguments` go through bash so that they reach the program as raw bytes ($'\xff' included).
    // The offscreen screen is `screen` large (a 4K screen unless told).
    Outcome start(const QString& library, const QString& arguments, const QByteArray& scaleFactor = {},
                  QSize screen = {3840, 2160})
    {
        const QString screens = m_install.path() + QStringLiteral("/screens.json");
        QFile config(screens);
        config.open(QIODevice::WriteOnly);
        config.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{QJsonObject{{"name", "screen"},
                                                                                  {"width", screen.width()},
                                                                                  {"height", screen.height()}}}}})
                         .toJson());
        config.close();
        const QString programDir = m_install.path() + QStringLiteral("/install");
        QDir().mkpath(programDir + QStringLiteral("/data"));
        QFile::copy(QStringLiteral(BRELVO_APP_PROGRAM), programDir + QStringLiteral("/brelvo_app"));
        QFile(programDir + QStringLiteral("/brelvo_app")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        if (!library.isEmpty())
            QFile::copy(library, programDir + QStringLiteral("/data/app.so"));

        const QString probeFile = m_install.path() + QStringLiteral("/probe.json");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens);
        environment.insert(QStringLiteral("BRELVO_PROBE_OUT"), probeFile);
        if (!scaleFactor.isEmpty())
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scaleFactor));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_elsewhere.path());
        process.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + arguments,
                                               programDir + QStringLiteral("/brelvo_app")});

        Outcome outcome;
        outcome.finished = process.waitForFinished(30000);
        if (!outcome.finished)
            process.kill();
        outcome.exitCode = process.exitCode();
        outcome.stderrText = process.readAllStandardError();
        QFile report(probeFile);
        if (report.open(QIODevice::ReadOnly))
            outcome.probe = QJsonDocument::fromJson(report.readAll()).object();
        return outcome;
    }

    QTemporaryDir m_install;
    QTemporaryDir m_elsewhere;
};

}  // namespace

TEST_F(HostProgram, HandsTheApplicationItsArgumentsAndExitsZeroWhenTheWindowCloses)
{
    const Outcome outcome = start(QStringLiteral(BRELVO_PROBE_APP), QStringLiteral(R"(/UPDATE "two words" $'\xff' x)"));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.stderrText.toStdString();

    QStringList received;
    for (const QJsonValue& hex : outcome.probe.value("argumentsHex").toArray())
        received << QString::fromUtf8(QByteArray::fromHex(hex.toString().toLatin1()));
    EXPECT_EQ(received, (QStringList{"/UPDATE", "two words", "", "x"}));
    EXPECT_EQ(outcome.probe.value("title").toString(), QStringLiteral("Brelvo"));
    EXPECT_FALSE(outcome.probe.value("fullScreen").toBool(true));
    EXPECT_FALSE(outcome.probe.value("visibleDuringEntry").toBool(true));
    EXPECT_TRUE(outcome.probe.value("visibleAfterEntry").toBool());
    EXPECT_EQ(outcome.probe.value("plugins").toArray().size(), 6);
    EXPECT_EQ(outcome.probe.value("native").toArray(), (QJsonArray{10, 10, 1280, 720}));
}

TEST_F(HostProgram, AppliesTheDevicePixelRatioOnce)
{
    const Outcome outcome = start(QStringLiteral(BRELVO_PROBE_APP), QString(), "1.5");
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.probe.value("native").toArray(), (QJsonArray{15, 15, 1920, 1080}));
}

TEST_F(HostProgram, OpensInsideAScreenSmallerThanItsSize)
{
    const Outcome outcome = start(QStringLiteral(BRELVO_PROBE_APP), QString(), {}, QSize(1024, 600));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.probe.value("native").toArray(), (QJsonArray{0, 0, 1024, 600}));
}

// The window manager lays a full-screen window over the screen; the host's part is to ask for it.
TEST_F(HostProgram, StartsFullScreenWhenAskedAndStillHandsTheArgumentOn)
{
    const Outcome outcome =
        start(QStringLiteral(BRELVO_PROBE_APP), QStringLiteral("--full-screen"), {}, QSize(1366, 768));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.stderrText.toStdString();
    EXPECT_TRUE(outcome.probe.value("fullScreen").toBool());
    EXPECT_EQ(outcome.probe.value("argumentsHex").toArray(),
              (QJsonArray{QString::fromLatin1(QByteArray("--full-screen").toHex())}));
}

struct RefusedLibrary {
    const char* name;
    QString library;
};
class HostProgramRefuses : public HostProgram, public ::testing::WithParamInterface<RefusedLibrary> {};
TEST_P(HostProgramRefuses, ExitsOneWithoutShowingAWindow)
{
    const Outcome outcome = start(GetParam().library, QString());
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.probe.isEmpty());
    EXPECT_TRUE(outcome.stderrText.contains("brelvo_app:")) << outcome.stderrText.toStdString();
}
INSTANTIATE_TEST_SUITE_P(Libraries, HostProgramRefuses, ::testing::Values(
    RefusedLibrary{"Missing", QString()},
    RefusedLibrary{"NoEntry", QStringLiteral(BRELVO_NOENTRY_APP)},
    RefusedLibrary{"EntryFails", QStringLiteral(BRELVO_FAILING_APP)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostProgram, RunsTheRealApplicationLibrary)
{
    // The real library starts; closing is the test's job here, so a short-lived run is enough.
    const QString programDir = m_install.path() + QStringLiteral("/real");
    QDir().mkpath(programDir + QStringLiteral("/data"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRELVO_APP_PROGRAM), programDir + QStringLiteral("/brelvo_app")));
    QFile(programDir + QStringLiteral("/brelvo_app")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRELVO_APP_LIBRARY), programDir + QStringLiteral("/data/app.so")));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Its local database goes into a documents folder of the test's own.
    environment.insert(QStringLiteral("HOME"), m_install.path() + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_install.path() + QStringLiteral("/home/.config"));
    process.setProcessEnvironment(environment);
    process.start(programDir + QStringLiteral("/brelvo_app"), {});
    ASSERT_TRUE(process.waitForStarted());
    // It keeps running and opens its database there; a loaded machine may take a while.
    const QString database = m_install.path() + QStringLiteral("/home/Documents/brelvo-local.db");
    for (int i = 0; i < 300 && !QFile::exists(database) && process.state() == QProcess::Running; ++i)
        process.waitForFinished(100);
    EXPECT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(database));
    process.terminate();
    process.waitForFinished(5000);
}
