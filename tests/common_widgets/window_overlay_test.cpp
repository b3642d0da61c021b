// An in-window dialog opened from one part of a window covers the whole window, and goes with
// the part that opened it.

#include "common_widgets/window_overlay.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

class CardDialog : public QDialog {
public:
    explicit CardDialog(QWidget* parent) : QDialog(parent)
    {
        setModal(true);
        inWindowCard(this)->setFixedSize(200, 100);
    }
};

TEST(WindowOverlay, ADialogOpenedFromOnePaneCoversTheWindowAndGoesWithThePane)
{
    QWidget window;
    window.resize(800, 500);
    auto* row = new QHBoxLayout(&window);
    auto* pane = new QWidget;
    auto* besideButton = new QPushButton(QStringLiteral("Pay"));
    row->addWidget(pane, 1);
    row->addWidget(besideButton);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QPointer<CardDialog> dialog = new CardDialog(pane);
    dialog->open();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->geometry(), window.rect());

    // A tap on the other pane reaches the scrim, not the button under it.
    QSignalSpy pressed(besideButton, &QPushButton::clicked);
    QSignalSpy rejected(dialog.data(), &QDialog::rejected);
    const QPoint onButton = besideButton->mapTo(&window, besideButton->rect().center());
    QTest::mouseClick(window.childAt(onButton), Qt::LeftButton, {},
                      window.childAt(onButton)->mapFrom(&window, onButton));
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(rejected.count(), 1);

    delete pane;
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace
}  // namespace brelvo
