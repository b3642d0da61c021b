// A message goes by itself, on a click or Escape, and with the screen it was shown from; while it
// shows, the controls along the bottom of the window stay where a thumb can press them.

#include "common_widgets/app_messenger.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/widget_clock.h"
#include "fake_clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// A window on the test's clock: a page that scrolls, with a bottom bar holding "Save".
class SnackBarScene : public ::testing::Test {
protected:
    SnackBarScene()
    {
        installWidgetClock(&window, clock);
        window.resize(800, 600);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        page = new QWidget;
        markAsScreen(page);
        auto* pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea;
        field = new QLineEdit;
        scroll->setWidget(field);
        pageColumn->addWidget(scroll, 1);
        auto* bar = new QWidget;
        auto* barRow = new QHBoxLayout(bar);
        barRow->setContentsMargins(16, 8, 16, 8);
        save = new QPushButton(QStringLiteral("Save"));
        save->setMinimumSize(400, 48);  // wide enough to lie under a centred message
        barRow->addWidget(save);
        pageColumn->addWidget(bar);
        column->addWidget(page);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~SnackBarScene() override { appMessengerKey.install(nullptr); }

    SnackBar* bar() const { return window.findChild<SnackBar*>(QString(), Qt::FindDirectChildrenOnly); }
    bool showing() const { return bar() && bar()->isVisible(); }
    // What a press at the centre of `control` lands on, as the window stacks its children.
    QWidget* under(QWidget* control) const { return window.childAt(control->mapTo(&window, control->rect().center())); }

    test::FakeClock clock;
    QWidget window;
    QWidget* page = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* save = nullptr;
};

TEST_F(SnackBarScene, AMessageGoesAfterItsTimeLongerWithAnActionOrAsTheCallerSays)
{
    struct Case {
        const char* what;
        std::function<void(SnackBar*)> dress;
        std::chrono::milliseconds lasting;
    };
    const QList<Case> cases{
        {"plain", [](SnackBar*) {}, 4000ms},
        {"with an action", [](SnackBar* shown) { shown->withAction(QStringLiteral("Undo")); }, 8000ms},
        {"given its own time", [](SnackBar* shown) { shown->lastFor(2s); }, 2000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.dress(SnackBar::showOn(save, QStringLiteral("Product updated")));
        clock.advance(c.lasting - 1ms);
        EXPECT_TRUE(showing());
        clock.advance(1ms);
        EXPECT_FALSE(showing());
    }
    // Kept until dismissed, it still goes with a click.
    SnackBar::showOn(save, QStringLiteral("Could not print"))->keepUntilDismissed();
    clock.advance(1h);
    ASSERT_TRUE(showing());
    QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(20, bar()->height() / 2));
    EXPECT_FALSE(showing());
}

TEST_F(SnackBarScene, ActionRunsOnceAndEscapeClosesTheMessageBeforeThePageHearsIt)
{
    int undone = 0;
    SnackBar::showOn(save, QStringLiteral("Mocha removed from favorites"))->withAction(QStringLiteral("Undo"), [&] {
        ++undone;
    });
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->actionRect().center());
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(showing());

    int pageHeard = 0;
    auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(leave, &QShortcut::activated, [&] { ++pageHeard; });
    field->setFocus();
    SnackBar::showOn(save, QStringLiteral("Saved"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(showing());
    EXPECT_EQ(pageHeard, 0);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(pageHeard, 1);
}

TEST_F(SnackBarScene, AMessageGoesWithItsScreenUnlessItWasLeftForTheNextOne)
{
    SnackBar::showOn(save, QStringLiteral("Stock count saved"));
    page->hide();  // a page pushed over it
    EXPECT_FALSE(showing());

    page->show();
    SnackBar::showLeaving(save, QStringLiteral("Stocktake finished"));
    page->hide();
    EXPECT_TRUE(showing());
    clock.advance(4s);
    EXPECT_FALSE(showing());
}

TEST_F(SnackBarScene, TheBottomBarsSaveStaysPressableUnderAMessage)
{
    ASSERT_EQ(under(save), save);
    SnackBar::showOn(field, QStringLiteral("Product updated"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(showing());
    EXPECT_LE(bar()->geometry().bottom(), save->mapTo(&window, QPoint(0, 0)).y());
    EXPECT_EQ(under(save), save);
    QSignalSpy pressed(save, &QPushButton::clicked);
    QTest::mouseClick(under(save), Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(showing());  // pressing Save is no answer to the message

    // A window without controls along its bottom keeps the message at the bottom.
    save->parentWidget()->hide();
    window.resize(800, 601);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar()->geometry().bottom(), window.height() - 16 - 1);
}

// A dense page, as the payment keys are: rows of keys fill the lower half, with one gap wide enough
// for a message between two of them.
TEST(SnackBarOnADensePage, TheMessageLiesInTheGapBetweenRowsAndCoversNoKey)
{
    test::FakeClock clock;
    QWidget window;
    installWidgetClock(&window, clock);
    window.resize(800, 600);
    QList<QPushButton*> keys;
    for (const int top : {300, 372, 500})  // 12 px between the first rows, 68 px above the last
        for (int column = 0; column < 4; ++column) {
            auto* key = new QPushButton(QString::number(column), &window);
            key->setGeometry(40 + column * 185, top, 165, 60);
            keys.append(key);
        }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    SnackBar* bar = SnackBar::showOn(keys.first(), QStringLiteral("Card declined"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    for (QPushButton* key : keys) {
        EXPECT_FALSE(bar->geometry().intersects(key->geometry())) << key->geometry().y();
        EXPECT_EQ(window.childAt(key->geometry().center()), key);
    }
    EXPECT_GE(bar->geometry().top(), 372 + 60);
    EXPECT_LE(bar->geometry().bottom(), 500);
}

TEST_F(SnackBarScene, TheMessengersMessagesWaitTheirTurnAndAdviceThatNoLongerHoldsIsWithdrawn)
{
    appMessengerKey.install(&window);
    int retried = 0;
    appMessengerKey.showSnackBar(QStringLiteral("Print failed with: Counter"), QStringLiteral("Retry"),
                                 [&] { ++retried; });
    appMessengerKey.showSnackBar(QStringLiteral("Print failed with: Kitchen"), QStringLiteral("Retry"),
                                 [&] { retried += 10; });
    ASSERT_TRUE(showing());
    EXPECT_EQ(bar()->text(), QStringLiteral("Print failed with: Counter"));
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->actionRect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(retried, 1);
    ASSERT_TRUE(showing());
    EXPECT_EQ(bar()->text(), QStringLiteral("Print failed with: Kitchen"));
    clock.advance(8s);
    EXPECT_FALSE(showing());
    EXPECT_EQ(retried, 1);

    // A message that only tells something gives way to the next at once.
    appMessengerKey.showSnackBar(QStringLiteral("\"9400000000031\" is already on Mocha."));
    appMessengerKey.showSnackBar(QStringLiteral("Product updated"));
    EXPECT_EQ(bar()->text(), QStringLiteral("Product updated"));

    const QString advice = QStringLiteral("Layby created for Ana. Take deposit payment now, or dismiss to pay later.");
    SnackBar::showOn(save, advice)->withAction(QStringLiteral("DISMISS"));
    SnackBar::withdrawOn(save, QStringLiteral("Something else"));
    EXPECT_TRUE(showing());
    SnackBar::withdrawOn(save, advice);
    EXPECT_FALSE(showing());
}

}  // namespace
}  // namespace brelvo
