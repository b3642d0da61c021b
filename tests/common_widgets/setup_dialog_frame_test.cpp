// A setup dialog opens at the height of what it holds, also when that arrives after it opened,
// and scrolls only what the window has no room for.

#include "common_widgets/setup_dialog_frame.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(SetupDialogFrame, TheCardGrowsToContentThatArrivesAfterItOpened)
{
    QWidget window;
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* dialog = new QDialog(&window);
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QStringLiteral("Staff check-in/out"), 400);
    auto* loading = new QLabel(QStringLiteral("Loading…"));
    frame.content->addWidget(loading);
    frame.content->addStretch(1);
    frame.actions->addWidget(
        setupDialogButton(QStringLiteral("Close"), QStringLiteral("close"), SetupButtonLook::text));
    dialog->open();
    QCoreApplication::processEvents();
    const int loadingHeight = frame.card->height();

    // The list arrives: a wrapped line and eight rows, as the check-in dialog's staff do.
    loading->hide();
    auto* note = new QLabel(QStringLiteral("Click to choose staff member. Everyone who can check in today is listed "
                                           "here, enabled or not, so nobody is missed at the start of a shift."));
    note->setWordWrap(true);
    frame.content->insertWidget(0, note);
    QPushButton* last = nullptr;
    for (int i = 0; i < 8; ++i) {
        last = new QPushButton(QStringLiteral("Member %1").arg(i + 1));
        last->setMinimumHeight(48);
        frame.content->insertWidget(1 + i, last);
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GT(frame.card->height(), loadingHeight + 8 * 48);
    EXPECT_EQ(frame.scroll->verticalScrollBar()->maximum(), 0) << "the whole list shows without scrolling";
    const QRect lastShown(last->mapTo(frame.scroll->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(frame.scroll->viewport()->rect().contains(lastShown));

    // A window too short for it all: the card fits the window and the list scrolls.
    window.resize(1000, 400);
    QCoreApplication::processEvents();
    EXPECT_LE(frame.card->height(), 400 - 2 * 40);
    EXPECT_GT(frame.scroll->verticalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace brelvo
