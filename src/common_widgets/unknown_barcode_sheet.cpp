/*
 * Offers to set up a product for an unmatched code and carries out the answer after the sheet has
 * closed. The buttons only record a choice and close the sheet; the coroutine then copies the
 * code, shows a message and opens the product page, in that order. The screen, the router or the
 * sheet may be destroyed during the wait, so all three are held through guarded pointers.
 */
#include "common_widgets/unknown_barcode_sheet.h"

#include "common_widgets/bottom_sheet.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/text_role.h"
#include "exceptions/app_exception.h"
#include "routing/app_route.h"
#include "routing/router.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace brelvo {

// `code` is a copy, still valid after the wait. `screen` must not be null, but `router` may be.
QCoro::Task<void> showUnknownBarcodeSheet(QWidget* screen, QString code, Router* router)
{
    QPointer<QWidget> context = screen;
    QPointer<Router> navigation = router;
    QPointer<BottomSheet> sheet = new BottomSheet(screen->window());
    sheet->setObjectName(QStringLiteral("unknown-barcode-sheet"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Unknown barcode"));
    setTextRole(title, TextRole::titleLarge, TextTone::inherit, QFont::DemiBold);
    auto* shown = new QLabel(code);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(shown, TextRole::bodyLarge, TextTone::muted);
    auto* question = new QLabel(QStringLiteral("Nothing you sell has this code. Set up a new product for it?"));
    question->setWordWrap(true);
    auto* add = new QPushButton(QStringLiteral("Set up a new product"));
    add->setObjectName(QStringLiteral("unknown-barcode-add"));
    auto* skip = new QPushButton(QStringLiteral("Not now"));
    skip->setObjectName(QStringLiteral("unknown-barcode-skip"));
    skip->setProperty("variant", QStringLiteral("outlined"));
    for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(shown), static_cast<QWidget*>(question),
                       static_cast<QWidget*>(add), static_cast<QWidget*>(skip)})
        layout->addWidget(w);
    sheet->setContent(content);

    // Stays empty if the sheet closes without a button, which then counts as "Not now".
    auto choice = std::make_shared<QString>();
    QObject::connect(add, &QPushButton::clicked, sheet, [choice, sheet] {
        *choice = QStringLiteral("add");
        sheet->close();
    });
    QObject::connect(skip, &QPushButton::clicked, sheet, [choice, sheet] {
        *choice = QStringLiteral("skip");
        sheet->close();
    });
    if (!co_await openSheetUntilClosed(sheet))
        co_return;   // gone with its window: nothing of it may be touched

    // A screen that was destroyed or hidden meanwhile gets no follow-up, and the clipboard is left
    // alone.
    if (*choice != QStringLiteral("add") || !context || !context->isVisible())
        co_return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(code);
    // Setting the clipboard returns no result, so the text is read back. On a mismatch the
    // exception travels through the task to its awaiter, and neither message nor page appears.
    if (clipboard->text() != code)
        throw AppException(QStringLiteral("The barcode could not be copied"));
    if (!context || !context->isVisible())
        co_return;
    SnackBar::showOn(context, QStringLiteral("Barcode copied - paste it into the new product"));
    // Without a router the code is still copied and the message shown.
    if (navigation)
        navigation->pushNamed(routeName(AppRoute::productAdd));
}

}  // namespace brelvo
