/*
 * Drives the idle detector with a fake clock and synthetic window input, and records its two
 * callbacks as words in one list so that their order and number can be checked. The fixture shows
 * a real window with a focused text field before it starts the detector. Each test then alternates
 * clock steps with input.
 */
#include "fake_clock.h"

#include "utils/idle_detector.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {
class IdleDetectorTest : public ::testing::Test {
protected:
    IdleDetectorTest()
        : detector(clock, 120s, [this] { events.push_back("idle"); }, [this] { events.push_back("active"); })
    {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        window.resize(300, 100);
        window.show();
        window.activateWindow();
        field->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        detector.start();
        // Starting twice is deliberate: the tests expect single events, so a second start must not
        // double them.
        detector.start();
    }

    test::FakeClock clock;
    std::vector<QString> events;
    IdleDetector detector;
    QWidget window;
    QLineEdit* field = nullptr;
};
}  // namespace

TEST_F(IdleDetectorTest, GoesIdleAfterTheTimeoutAndActiveOnTheNextInputOnce)
{
    clock.advance(119s);
    EXPECT_TRUE(events.empty());
    clock.advance(1s);
    EXPECT_EQ(events, (std::vector<QString>{"idle"}));
    clock.advance(600s);
    EXPECT_EQ(events.size(), 1u);   // one idle action per quiet spell

    QTest::mouseMove(window.windowHandle(), QPoint(20, 20));
    QTest::mouseMove(window.windowHandle(), QPoint(30, 20));
    EXPECT_EQ(events, (std::vector<QString>{"idle", "active"}));
    EXPECT_FALSE(detector.isIdle());
}

TEST_F(IdleDetectorTest, PointerMovementKeepsTheApplicationActive)
{
    // The steps add up to 500 s, but no quiet spell reaches 120 s because each move restarts the
    // count.
    for (int i = 0; i < 5; ++i) {
        clock.advance(100s);
        QTest::mouseMove(window.windowHandle(), QPoint(10 + i, 10));
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(IdleDetectorTest, AKeyPressCountsAndStillTypesIntoTheField)
{
    clock.advance(100s);
    // The key goes to the window, not the field, so it takes the normal route to the focused
    // widget and shows that the detector lets it through.
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    clock.advance(100s);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(field->text(), QStringLiteral("a"));
}
