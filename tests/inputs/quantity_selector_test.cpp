/*
 * Tests a quantity field with minus and plus buttons and a limit of 10 for stepping. Button clicks
 * report a new quantity at once, while typed text counts when the field loses focus. The fixture
 * therefore adds a second field to move the focus to, and the typing tests call type, then
 * leaveField, before reading what was reported.
 */
#include "common_widgets/item_quantity_selector_double.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {
namespace {

// A selector in a window with somewhere else for the focus to go.
class QuantitySelector : public ::testing::Test {
protected:
    // Focus changes need an active window, so this waits for one. A failed ASSERT here ends this
    // helper, not the test that called it.
    void make(double initial, bool readOnly = false)
    {
        selector = new ItemQuantitySelectorDouble(initial, 10, [this](double q) { reported.push_back(q); }, readOnly,
                                                  &window);
        elsewhere = new QLineEdit(&window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(selector);
        column->addWidget(elsewhere);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QLineEdit* field() const { return selector->findChild<QLineEdit*>("quantity"); }
    QToolButton* minus() const { return selector->findChild<QToolButton*>("decrement"); }
    QToolButton* plus() const { return selector->findChild<QToolButton*>("increment"); }
    // Selects and deletes the old text before typing, so an empty argument leaves the field empty.
    // The focus stays in the field and nothing is handed in yet.
    void type(const QString& text)
    {
        QTest::mouseClick(field(), Qt::LeftButton);
        ASSERT_TRUE(field()->hasFocus());
        QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field(), Qt::Key_Backspace);
        QTest::keyClicks(field(), text);
    }
    void leaveField()
    {
        elsewhere->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Before the window: the field hands in its text as the window takes its focus away.
    std::vector<double> reported;
    QWidget window;
    // The window owns both widgets as their parent, so these plain pointers are not deleted here.
    ItemQuantitySelectorDouble* selector = nullptr;
    QLineEdit* elsewhere = nullptr;
};

TEST_F(QuantitySelector, TypedCommaReadsAsADecimalPointWhenTheFieldIsLeft)
{
    make(1);
    type("1,5");
    EXPECT_TRUE(reported.empty()) << "taken only when the field loses focus";
    leaveField();
    EXPECT_EQ(reported, std::vector<double>{1.5});
    EXPECT_EQ(field()->text(), "1,5");
    // Minus is off at 1, the lowest step, so its being on shows that 1.5 was taken as the
    // quantity.
    EXPECT_TRUE(minus()->isEnabled());
}

TEST_F(QuantitySelector, KeepsThreeDecimalsAndIgnoresAnEmptyField)
{
    make(2);
    type("1.2345");
    // The fourth decimal is refused while typing. This text is never handed in, because the field
    // is emptied before it loses focus, and the quantity stays 2.
    EXPECT_EQ(field()->text(), "1.234");
    type("");
    leaveField();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(selector->quantity(), 2);
}

TEST_F(QuantitySelector, PlusStopsAtTheLimitButTypingDoesNot)
{
    make(9);
    QTest::mouseClick(plus(), Qt::LeftButton);
    EXPECT_EQ(reported, std::vector<double>{10});
    EXPECT_FALSE(plus()->isEnabled());
    // The limit of 10 holds back the plus button alone; a typed 25 is accepted and reported.
    type("25");
    leaveField();
    EXPECT_EQ(reported, (std::vector<double>{10, 25}));
    EXPECT_EQ(selector->quantity(), 25);
}

TEST_F(QuantitySelector, StepsFromAFractionToTheWholeNumberOnEachSide)
{
    make(2.5);
    EXPECT_EQ(field()->text(), "2.500");
    // From 2.5 minus goes to 2, not 1.5, and then to 1, where it is disabled. Plus leads back to
    // 2. Whole numbers are shown without decimals, fractions with three.
    QTest::mouseClick(minus(), Qt::LeftButton);
    EXPECT_EQ(field()->text(), "2");
    QTest::mouseClick(minus(), Qt::LeftButton);
    EXPECT_FALSE(minus()->isEnabled());
    QTest::mouseClick(plus(), Qt::LeftButton);
    EXPECT_EQ(reported, (std::vector<double>{2, 1, 2}));
}

TEST_F(QuantitySelector, ReadOnlyChangesNothing)
{
    // Every way of changing the value is tried in turn, and the 3 must stay as it was.
    make(3, true);
    QTest::mouseClick(plus(), Qt::LeftButton);
    QTest::mouseClick(minus(), Qt::LeftButton);
    QTest::mouseClick(field(), Qt::LeftButton);
    QTest::keyClicks(field(), "7");
    leaveField();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(field()->text(), "3");
}

}  // namespace
}  // namespace brelvo
