/*
 * Turns tables into printed cards and shows a single table's QR code. Both paths build the same
 * kind of order link from a site and a table id. The print job is a coroutine guarded by a shared
 * flag: it waits for the site and the logo, builds the PDF and hands it to the share sheet, and
 * clears the flag on each way out. The dialog runs its saving in a task scope that ends with it.
 */
#include "features/tables/ui/table_cards_printing.h"

#include "base/async/task_scope.h"
#include "base/di/settled.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/product_image.h"
#include "common_widgets/qr_on_white.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/staff_sentence.h"
#include "core/order_qr_links.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/tables/services/table_cards_pdf_service.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

namespace {

const QString kFontAsset = QStringLiteral(":/fonts/Roboto-Regular.ttf");

QByteArray fontAsset()
{
    QFile file(kFontAsset);
    // The throw is caught in printTableCards(), which turns it into a message for staff.
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("The card font is missing"));
    return file.readAll();
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> tableCardsLogo(ProviderContainer& container)
{
    try {
        const std::optional<PubProfile> profile = co_await settledValue(container, pubProfileFutureProvider);
        // No profile, no key and an empty key all mean the same here: cards without a logo.
        if (!profile || !profile->logoKey || profile->logoKey->isEmpty())
            co_return std::nullopt;
        const StoredPhotoRead read = container.read(storedPhotoReadProvider);
        // The provider can hold an empty function, which must not be called.
        if (!read)
            co_return std::nullopt;
        QByteArray bytes = co_await read(*profile->logoKey);
        // Empty bytes count as no logo, so the PDF builder is not given an image without content.
        co_return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(bytes));
    } catch (...) {
        // A logo that cannot be read never stops the cards.
        co_return std::nullopt;
    }
}

// `tables` is taken by value because the coroutine goes on after the caller's own list may be
// gone. `container` is a reference and has to outlive the job.
QCoro::Task<void> printTableCards(QWidget* context, ProviderContainer& container, QList<RestaurantTable> tables)
{
    if (tables.isEmpty() || container.read(tableCardsPrintingProvider))
        co_return;
    // Taken before the first wait, so a second press meanwhile finds the job running.
    container.read(tableCardsPrintingProvider.notifier()).set(true);
    // The screen can be closed during the waits; the guarded pointer then turns null instead of
    // dangling.
    const QPointer<QWidget> shown = context;
    std::optional<Site> site;
    try {
        site = co_await settledValue(container, currentSiteProvider);
    } catch (...) {
        // A site that fails to load is treated like having none: the job ends without a message.
        site.reset();
    }
    if (!site) {
        // From the moment the flag is set, each way out has to clear it. A path that forgot would
        // make later calls return at the first test.
        container.read(tableCardsPrintingProvider.notifier()).set(false);
        co_return;
    }
    const Site current = *site;
    const QString failureLead = QStringLiteral("Could not make the table cards: ");
    try {
        QList<TableCard> cards;
        for (const RestaurantTable& table : tables)
            cards.append(TableCard{table.name, tableOrderUrl(current.id, table.id)});
        const std::optional<QByteArray> logo = co_await tableCardsLogo(container);
        const QByteArray font = fontAsset();
        QByteArray pdf;
        // A logo the builder cannot use costs the logo, not the cards: the build is tried again
        // without it. When there was no logo to begin with, a second try would change nothing, so
        // the error goes on to the outer handler.
        try {
            pdf = TableCardsPdfService::build(cards, font, current.name, logo);
        } catch (...) {
            if (!logo)
                throw;
            pdf = TableCardsPdfService::build(cards, font, current.name);
        }
        co_await shareTelling(container.read(shareSheetProvider), shown, pdf,
                              TableCardsPdfService::fileName(current.name), QStringLiteral("application/pdf"),
                              QString(), failureLead);
    } catch (...) {
        // std::current_exception() gives the error only while it is being handled, so the sentence
        // is made inside the handler.
        const QString text =
            staffSentence(std::current_exception(), QStringLiteral("Could not make the table cards."), lcTables());
        if (shown && shown->isVisible())
            SnackBar::showOn(shown, text, SnackBar::Tone::danger);
    }
    // Reached after success and after failure alike, since the handler above lets no exception
    // through.
    container.read(tableCardsPrintingProvider.notifier()).set(false);
}

namespace {

// The one table's code, with its link to save, copy or read.
class TableQrDialog : public QDialog {
public:
    TableQrDialog(QWidget* parent, ShareSheet& sheet, const RestaurantTable& table, QString link)
        : QDialog(parent)
        , m_sheet(sheet)
        , m_link(std::move(link))
        , m_fileName(QStringLiteral("qr-") + fileSafe(table.name) + QStringLiteral(".png"))
        , m_tasks(logFailureTo(lcTables(), "TableQrDialog"))
    {
        setObjectName(QStringLiteral("table-qr-dialog"));
        setModal(true);
        setWindowTitle(table.name);
        QFrame* card = inWindowCard(this);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(16);
        auto* heading = new QLabel(table.name);
        heading->setObjectName(QStringLiteral("table-qr-title"));
        setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
        column->addWidget(heading);
        auto* content = new QWidget;
        // The fixed width makes a long link wrap below the code instead of widening the dialog.
        content->setFixedWidth(280);
        auto* inner = new QVBoxLayout(content);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(16);
        inner->addWidget(new QrOnWhite(m_link, 220), 0, Qt::AlignHCenter);
        auto* linkText = new QLabel(m_link);
        linkText->setObjectName(QStringLiteral("table-qr-link"));
        linkText->setTextInteractionFlags(Qt::TextSelectableByMouse);
        linkText->setWordWrap(true);
        linkText->setAlignment(Qt::AlignCenter);
        setTextRole(linkText, TextRole::bodySmall, TextTone::muted);
        inner->addWidget(linkText);
        column->addWidget(content, 0, Qt::AlignHCenter);

        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        // Makes one text button and adds it to `actions`, so the order of the calls is the order
        // on screen. Without an icon the button shows text only.
        const auto button = [actions](const QString& name, const QString& text, std::optional<PosIcon> icon) {
            auto* pushed = new QPushButton(text);
            pushed->setObjectName(name);
            pushed->setProperty("variant", "text");
            // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of
            // them.
            pushed->setAutoDefault(false);
            pushed->setMinimumHeight(48);
            if (icon)
                pushed->setIcon(posIcon(*icon, TextTone::accent));
            actions->addWidget(pushed);
            return pushed;
        };
        connect(button(QStringLiteral("table-qr-save"), QStringLiteral("Save QR code"), PosIcon::download),
                &QPushButton::clicked, this, [this] { save(); });
        connect(button(QStringLiteral("table-qr-copy"), QStringLiteral("Copy link"), PosIcon::copy),
                &QPushButton::clicked, this, [this] { copy(); });
        actions->addStretch(1);
        connect(button(QStringLiteral("table-qr-close"), QStringLiteral("Close"), std::nullopt), &QPushButton::clicked,
                this, [this] { reject(); });
        column->addLayout(actions);
    }

private:
    // The callback carries its own token and tests it before it touches `this`, because the answer
    // can come after the dialog has been closed and destroyed.
    void save()
    {
        // saveQrPng never throws: its failure is its own message.
        m_tasks.start(
            saveQrPng(m_link, m_fileName, m_sheet, [this, token = m_tasks.token()](const QString& text, bool failed) {
                if (!token.isCancelled())
                    SnackBar::showOn(this, text, failed ? SnackBar::Tone::danger : SnackBar::Tone::success);
            }));
    }
    void copy()
    {
        QGuiApplication::clipboard()->setText(m_link);
        if (isVisible())
            SnackBar::showOn(this, QStringLiteral("Link copied"));
    }

    // Kept as a reference, so the sheet has to outlive the dialog and the saves it starts.
    ShareSheet& m_sheet;
    QString m_link;
    QString m_fileName;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace

QCoro::Task<void> showTableQrDialog(QWidget* context, ProviderContainer& container, QString siteId,
                                    RestaurantTable table)
{
    // The parent is the whole window, not the widget that asked; without a context the dialog has
    // no parent. `siteId` and `table` are copies.
    QPointer<QDialog> dialog = new TableQrDialog(context ? context->window() : nullptr,
                                                 container.read(shareSheetProvider), table,
                                                 tableOrderUrl(siteId, table.id));
    co_await awaitDialog(dialog);
    // If the parent window was destroyed during the wait, the dialog went with it and the pointer
    // is null. Otherwise it is deleted here, later from the event loop, so events still on their
    // way find it alive.
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo
