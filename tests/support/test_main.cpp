// One main for every test binary: a Qt application on the offscreen platform, then GoogleTest.

#include "common_widgets/widget_clock.h"
#include "fake_clock.h"
#include "untouched_look.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A unit test must build no widget: one that does fails, so that its label says what it needs.
class NoWidgetsInUnitTests : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Create && watched->isWidgetType()) {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            if (test != nullptr && test != m_reported) {
                m_reported = test;
                ADD_FAILURE() << "This test builds a widget, so it is no unit test: name it or its suite under "
                                 "WIDGET in its area's CMakeLists.txt.";
            }
        }
        return false;
    }

private:
    const ::testing::TestInfo* m_reported = nullptr;
};

class UntouchedLookBeforeEachTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_look.restore(); }

private:
    const brelvo::test::UntouchedLook m_look;
};

}  // namespace

int main(int argc, char** argv)
{
    // ctest gives each test its label (cmake/brelvo.cmake). Unit and widget tests run without the
    // peers' addresses and the session bus, so one that needs a peer fails wherever it runs.
    const QByteArray label = qgetenv("BRELVO_TEST_LABEL");
    if (label == "unit" || label == "widget") {
        for (const char* peer : {"BRELVO_DYNAMODB_ENDPOINT", "BRELVO_MOTO_ENDPOINT", "BRELVO_AUTH_ENDPOINT",
                                 "DBUS_SESSION_BUS_ADDRESS"})
            qunsetenv(peer);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; a CI shell has none.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/brelvo-runtime-%1").arg(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // A message's time-out runs on the clock its window was given; elsewhere on one that never
    // moves, so no message goes while a loaded machine is still reading it.
    brelvo::test::FakeClock still;
    brelvo::setFallbackWidgetClock(&still);
    NoWidgetsInUnitTests noWidgets;
    if (label == "unit")
        application.installEventFilter(&noWidgets);
    ::testing::UnitTest::GetInstance()->listeners().Append(new UntouchedLookBeforeEachTest);
    return RUN_ALL_TESTS();
}
