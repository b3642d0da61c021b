// A wheel over a scrolling page scrolls the page: the drop-down, spin box or slider it passes
// over turns only once it has been given focus.

#include "common_widgets/wheel_guard.h"
#include "wheel_input.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(WheelGuard, TheWheelScrollsThePageUntilAChoiceHasFocus)
{
    installWheelGuard();
    installWheelGuard();  // a second call adds no second filter
    QWidget window;
    window.resize(400, 300);
    auto* column = new QVBoxLayout(&window);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    auto* mapping = new QComboBox;
    mapping->addItems({"Name", "Price", "Category", "Barcode"});
    auto* count = new QSpinBox;
    count->setRange(0, 100);
    count->setValue(5);
    auto* level = new QSlider(Qt::Horizontal);
    level->setRange(0, 100);
    level->setValue(50);
    for (QWidget* choice : std::initializer_list<QWidget*>{mapping, count, level})
        rows->addWidget(choice);
    rows->addSpacing(2000);
    scroll->setWidget(page);
    column->addWidget(scroll);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (QWidget* choice : std::initializer_list<QWidget*>{mapping, count, level}) {
        SCOPED_TRACE(choice->metaObject()->className());
        EXPECT_EQ(choice->focusPolicy(), Qt::StrongFocus);  // a wheel gives no focus
        const int before = scroll->verticalScrollBar()->value();
        test::wheelOver(choice, -120);
        EXPECT_GT(scroll->verticalScrollBar()->value(), before);
        scroll->verticalScrollBar()->setValue(0);
    }
    EXPECT_EQ(mapping->currentText(), "Name");
    EXPECT_EQ(count->value(), 5);
    EXPECT_EQ(level->value(), 50);

    // Chosen first, the drop-down turns with the wheel and the page stays.
    QTest::mouseClick(count, Qt::LeftButton, {}, QPoint(4, count->height() / 2));
    ASSERT_TRUE(count->hasFocus());
    test::wheelOver(count, 120);
    EXPECT_EQ(count->value(), 6);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace brelvo
