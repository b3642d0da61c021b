/*
 * Shows one layby with its progress, items and payment history, and lets the user refresh it, take
 * a payment or cancel it. Two watched providers, the record and its transactions, drive the page:
 * showLayby picks the visible state and keeps a copy of the record, and showHistory draws the
 * entries once that copy exists. Actions run as coroutines in m_tasks. After each wait they check
 * a cancellation token before touching the page, then invalidate the providers so that the new
 * reads redraw it. The widgets are built once and only refilled.
 */
#include "features/customers/ui/laybys/layby_detail_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/offline_error.h"
#include "core/session/current_session.h"
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/services/laybys/layby_detail_view.h"
#include "features/customers/services/laybys/layby_orders_hooks.h"
#include "features/customers/services/laybys/layby_service.h"
#include "features/customers/services/laybys/laybys_list_providers.h"
#include "features/customers/ui/laybys/layby_dialogs.h"
#include "features/customers/ui/laybys/laybys_list_screen.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "features/customers/ui/widgets/record_pages.h"
#include "utils/currency_formatter.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace brelvo {

namespace {

// A rounded bar filled to a share, over the subtle fill.
class ShareBar : public QWidget {
public:
    ShareBar(double share, TextTone tone, int height) : m_share(share), m_tone(tone)
    {
        // The height is fixed and the width is left to the layout. paintEvent takes half the
        // height as the radius, so a height of 12 gives ends rounded by 6.
        setFixedHeight(height);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    double share() const { return m_share; }
    void setShare(double share, TextTone tone)
    {
        // Stored as given, without clamping, so share() returns the same number. update() only
        // schedules the repaint, so several calls in a row are cheap.
        m_share = share;
        m_tone = tone;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double radius = height() / 2.0;
        painter.setBrush(tokens.well);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // Limits the painting to the bar when more than the total was paid: 120 of 100 is a share
        // of 1.2 and paints the full width. At a width of 200, a share of 0.25 fills 50.
        const double share = std::clamp(m_share, 0.0, 1.0);
        // At a share of zero the fill is skipped and only the empty track shows.
        if (share > 0) {
            painter.setBrush(colourOf(m_tone, tokens));
            painter.drawRoundedRect(QRectF(0, 0, width() * share, height()), radius, radius);
        }
    }

private:
    double m_share;
    TextTone m_tone;
};

struct EntryLook {
    QString label;
    TextTone tone;
    PosIcon icon;
};

EntryLook entryLook(LaybyEventType type)
{
    // There is no default branch, so a compiler that checks switches over enums can point at a
    // type added later without a look. A value outside the listed ones falls through to the empty
    // label and the info icon below.
    switch (type) {
    case LaybyEventType::create: return {QStringLiteral("Layby Created"), TextTone::accent, PosIcon::addCircleOutline};
    case LaybyEventType::deposit: return {QStringLiteral("Initial Deposit"), TextTone::statusActionRequired, PosIcon::creditCard};
    case LaybyEventType::payment: return {QStringLiteral("Payment"), TextTone::statusPass, PosIcon::creditCard};
    case LaybyEventType::complete: return {QStringLiteral("Layby Completed"), TextTone::statusPass, PosIcon::checkCircle};
    case LaybyEventType::cancel: return {QStringLiteral("Cancelled"), TextTone::danger, PosIcon::cancel};
    case LaybyEventType::refund: return {QStringLiteral("Refund"), TextTone::statusActionRequired, PosIcon::undo};
    }
    return {QString(), TextTone::muted, PosIcon::info};
}

// A line of the items card as it shows, by its place on the layby.
struct LaybyItemLook {
    // The place in the list as text, "0" for the first line. showRecord fills it, and the set of
    // lines uses it to match new looks with old ones.
    QString key;
    LaybyItem item;
    bool first = false;
    // Compares key, item and place, so a difference in any field of the item that its own equality
    // covers counts as a changed line.
    bool operator==(const LaybyItemLook&) const = default;
};

// One line of the items card, the rule above it unless it is the first.
QWidget* itemLine(const LaybyItemLook& look, const CurrencyFormatter& money)
{
    const LaybyItem& item = look.item;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The rule lies inside the line's own box, so it comes and goes with the line and no separator
    // has to be tracked apart from it.
    if (!look.first)
        column->addWidget(recordRule());
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("layby-detail-item"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    QLabel* badge = customerText(QString::number(item.qty) + QLatin1Char('x'), TextRole::labelSmall, TextTone::ink, {},
                                 QFont::Bold);
    badge->setWordWrap(false);
    badge->setAlignment(Qt::AlignCenter);
    badge->setMinimumSize(32, 32);
    badge->setProperty("badge", QStringLiteral("well"));
    line->addWidget(badge, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->addWidget(
        customerText(item.name, TextRole::bodyLarge, TextTone::ink, QStringLiteral("layby-detail-item-name")));
    // The options can be absent or present but empty; both leave the line with the name alone
    // instead of an empty label under it.
    if (item.options && !item.options->isEmpty())
        names->addWidget(customerText(*item.options, TextRole::bodySmall, TextTone::muted,
                                      QStringLiteral("layby-detail-item-options")));
    line->addLayout(names, 1);
    // The price is per unit, so the line shows the product: 3 at 4.50 gives 13.50.
    line->addWidget(customerText(money.format(item.price * item.qty), TextRole::bodyLarge, TextTone::ink,
                                 QStringLiteral("layby-detail-item-amount"), QFont::Bold),
                    0, Qt::AlignTop);
    column->addWidget(row);
    return box;
}

}  // namespace

QString laybyDayTime(const QString& stored, const Clock& clock)
{
    // Text that does not parse as an ISO time is returned unchanged, so the reader still sees what
    // was stored.
    const QDateTime at = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!at.isValid())
        return stored;
    // The time is shown in the clock's zone, not in the zone of the stored text: 09:07 UTC reads
    // 11:07 in a zone two hours ahead. The hour is not padded but the minute has two digits, as in
    // 9:05.
    const QDateTime local = at.toTimeZone(clock.timeZone());
    return recordCardDay(stored, clock)
           + QStringLiteral(" %1:%2").arg(local.time().hour()).arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

QString laybyPaidPercent(const Layby& layby)
{
    // A total of zero or less counts as nothing paid, which avoids a division by zero. 37.50 of
    // 120 is 0.3125, or 31.25, shown as "31% Paid". Unlike the painted bar, the number is not
    // capped, so an overpaid layby reads above 100.
    const double share = layby.totalAmount > 0 ? layby.amountPaid / layby.totalAmount : 0.0;
    return QString::number(std::llround(share * 100)) + QStringLiteral("% Paid");
}

QString laybyCancelFailureMessage(const std::exception_ptr& error)
{
    const QString text = ErrorLogger::errorText(error);
    // Connection trouble is tested first, as it has its own advice whatever the error text says.
    if (isConnectionError(error) || isOfflineError(error))
        return QStringLiteral("No connection. Check the till is online and try again.");
    // These conditions are recognised by words within the error text, so this branch depends on
    // that wording reaching errorText unchanged. Other errors get the general lead with the
    // failure after it.
    if (text.contains(QStringLiteral("ConditionalCheckFailed")) || text.contains(QStringLiteral("TransactionCanceled")))
        return QStringLiteral("This layby is no longer active. It may already have been cancelled or completed.");
    return failureAfterLead(QStringLiteral("Failed to cancel layby: "), error);
}

QCoro::Task<bool> showTakeLaybyPaymentDialog(QWidget* context, const QString& customerName, const QString& remaining)
{
    // Guarded because the dialog is a child of the context's window and can be destroyed with it
    // while the answer is awaited. Without a context it has no parent, and the deleteLater below
    // is what frees it.
    QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("layby-take-payment-dialog"));
    dialog->setModal(true);
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QStringLiteral("Take Layby Payment"), 350);
    addTitleIcon(frame, new IconView(posIcon(PosIcon::shoppingBasket, TextTone::accent), 24));
    frame.content->addWidget(customerText(QStringLiteral("Customer:"), TextRole::bodySmall, TextTone::muted));
    frame.content->addWidget(customerText(customerName, TextRole::titleMedium, TextTone::ink,
                                          QStringLiteral("layby-take-payment-customer"), QFont::Bold));
    QFrame* owed = laybyPanel(TextTone::statusActionRequired, QStringLiteral("layby-take-payment-owed"));
    auto* owedLine = new QHBoxLayout(owed);
    owedLine->setContentsMargins(12, 12, 12, 12);
    owedLine->addWidget(new IconView(posIcon(PosIcon::wallet, TextTone::statusActionRequired), 24));
    owedLine->addWidget(customerText(QStringLiteral("Remaining Balance:"), TextRole::bodyMedium, TextTone::ink), 1);
    // In ink: the tone's own text colour does not read on its wash.
    owedLine->addWidget(customerText(remaining, TextRole::headlineSmall, TextTone::ink,
                                     QStringLiteral("layby-take-payment-remaining"), QFont::Bold));
    frame.content->addWidget(owed);
    frame.content->addWidget(customerText(QStringLiteral("This will open the original order in the payment screen where you can "
                                                         "take payment by cash or card as normal."),
                                          TextRole::bodyMedium, TextTone::ink));
    QFrame* note = laybyPanel(TextTone::accent, QStringLiteral("layby-take-payment-note"));
    auto* noteLine = new QHBoxLayout(note);
    noteLine->setContentsMargins(12, 12, 12, 12);
    noteLine->addWidget(new IconView(posIcon(PosIcon::infoOutline, TextTone::accent), 20), 0, Qt::AlignTop);
    noteLine->addWidget(customerText(QStringLiteral("Card terminal will fire, cash drawer will open, and receipts will print as normal."),
                                     TextRole::bodySmall, TextTone::ink),
                        1);
    frame.content->addWidget(note);
    QPushButton* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("layby-take-payment-cancel"), SetupButtonLook::text);
    // One arrow, after the word: the icon is the arrow.
    QPushButton* go = setupDialogButton(QStringLiteral("Continue"), QStringLiteral("layby-take-payment-continue"),
                                        SetupButtonLook::filled);
    go->setIcon(posIcon(PosIcon::arrowForward, TextTone::onAccent));
    // Right-to-left layout puts the icon on the right of the button's text.
    go->setLayoutDirection(Qt::RightToLeft);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(go);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(go, &QPushButton::clicked, dialog, &QDialog::accept);
    // The context and the two text references are used only before this wait. Keep it so, since
    // the caller's objects may be gone when the coroutine resumes.
    const int answer = co_await awaitDialog(dialog.data());
    // The dialog may already have gone with its window; otherwise it is released here, whichever
    // button was pressed.
    if (dialog)
        dialog->deleteLater();
    co_return answer == QDialog::Accepted;
}

LaybyDetailScreen::LaybyDetailScreen(ProviderContainer& container, QString laybyId, GoTo goTo, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_laybyId(std::move(laybyId)),
      m_goTo(std::move(goTo)),
      m_syncRing(new ProgressSpinner(20, container.read(clockProvider))),
      m_refresh(recordBarButton(PosIcon::refresh, QStringLiteral("Refresh"), QStringLiteral("layby-detail-refresh"))),
      m_stateBox(new QWidget),
      m_message(customerText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("layby-detail-message"))),
      m_missing(new QWidget),
      m_body(new QWidget),
      m_actions(new QWidget),
      m_cancel(new QPushButton(posIcon(PosIcon::cancel, TextTone::danger), QStringLiteral("Cancel"))),
      m_takePayment(new QPushButton(posIcon(PosIcon::payments, TextTone::onAccent), QStringLiteral("Take Payment"))),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "LaybyDetailScreen"))
{
    setObjectName(QStringLiteral("LaybyDetailScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The setup calls put the parentless widgets from the initializer list into layouts, which
    // gives them their owner. Their order is the order on the page: bar, states, body, actions.
    // They must run before the watches below, whose callbacks write to these widgets.
    setupBar(column);
    setupStates(column);
    auto* content = new QWidget;
    auto* contentLines = new QVBoxLayout(content);
    contentLines->setContentsMargins(0, 0, 0, 0);
    contentLines->setSpacing(12);
    setupRecord(contentLines);
    setupHistory(contentLines);
    auto* bodyLines = new QVBoxLayout(m_body);
    bodyLines->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = recordPageScroll(content, QStringLiteral("layby-detail-scroll"));
    // A bar that stays visible keeps its width reserved, so the cards do not change width when the
    // history grows past the page.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bodyLines->addWidget(scroll);
    // The body and the state box both have stretch 1, but showLayby shows one at a time, so the
    // visible one gets the whole height between bar and actions.
    column->addWidget(m_body, 1);
    setupActions(column);

    // The callbacks ignore the value passed and read the provider again, so showLayby and
    // showHistory can also be called directly, as happens below for the first drawing.
    m_consumer.watch(laybyFutureProvider(m_laybyId), [this](const auto&) { showLayby(); });
    m_consumer.watch(laybyTransactionsFutureProvider(m_laybyId), [this](const auto&) { showHistory(); });
    showLayby();
    // After the first frame, as the page is shown.
    QTimer::singleShot(0, this, [this] { m_tasks.start(syncLayby()); });
}

void LaybyDetailScreen::setupBar(QVBoxLayout* column)
{
    m_bar = recordPageBar(this, QStringLiteral("Layby Details"), QStringLiteral("layby-detail-back"), [this] {
        if (m_goTo)
            m_goTo(QStringLiteral("laybys"), {});
    });
    auto* ringBox = new QWidget;
    auto* ringLine = new QHBoxLayout(ringBox);
    ringLine->setContentsMargins(0, 0, 4, 0);
    ringLine->addWidget(m_syncRing);
    m_syncRing->setObjectName(QStringLiteral("layby-detail-syncing"));
    m_syncRing->setVisible(false);
    m_bar->addTrailing(ringBox);
    m_bar->addTrailing(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        // Invalidating comes before the sync and does not depend on it: if a sync is already
        // running, syncLayby returns at once, yet the page is still read anew.
        invalidateLayby();
        m_tasks.start(syncLayby());
    });
    column->addWidget(m_bar);
}

void LaybyDetailScreen::setupStates(QVBoxLayout* column)
{
    // Holds what shows in place of the record: a message for loading or errors, or the not-found
    // block with its way back. The stretches above and below centre whichever is visible.
    auto* stateLines = new QVBoxLayout(m_stateBox);
    m_message->setAlignment(Qt::AlignCenter);
    stateLines->addStretch(1);
    stateLines->addWidget(m_message);
    auto* missingLines = new QVBoxLayout(m_missing);
    missingLines->addWidget(new IconView(posIcon(PosIcon::errorOutline, TextTone::muted), 64), 0, Qt::AlignHCenter);
    QLabel* notFound = customerText(QStringLiteral("Layby not found"), TextRole::titleLarge, TextTone::ink,
                                    QStringLiteral("layby-detail-not-found"));
    notFound->setAlignment(Qt::AlignCenter);
    missingLines->addWidget(notFound);
    QPushButton* toList = setupDialogButton(QStringLiteral("Back to Laybys"), QStringLiteral("layby-detail-to-list"), SetupButtonLook::text);
    connect(toList, &QPushButton::clicked, this, [this] {
        if (m_goTo)
            m_goTo(QStringLiteral("laybys"), {});
    });
    missingLines->addWidget(toList, 0, Qt::AlignHCenter);
    stateLines->addWidget(m_missing);
    stateLines->addStretch(1);
    column->addWidget(m_stateBox, 1);
}

void LaybyDetailScreen::setupActions(QVBoxLayout* column)
{
    auto* foot = new QHBoxLayout(m_actions);
    foot->setContentsMargins(16, 8, 16, 16);
    foot->setSpacing(12);
    m_cancel->setObjectName(QStringLiteral("layby-detail-cancel"));
    m_cancel->setProperty("variant", QStringLiteral("outlined"));
    m_cancel->setMinimumHeight(48);
    m_takePayment->setObjectName(QStringLiteral("layby-detail-take-payment"));
    m_takePayment->setMinimumHeight(48);
    // Stretch 1 against 2 gives the payment button about twice the width of the cancel button.
    foot->addWidget(m_cancel, 1);
    foot->addWidget(m_takePayment, 2);
    // Both actions start through m_tasks, whose token the coroutines test after waiting. Started
    // any other way, they could resume without knowing that the page has gone.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_tasks.start(showCancelConfirmation()); });
    connect(m_takePayment, &QPushButton::clicked, this, [this] { m_tasks.start(showPaymentDialog()); });
    column->addWidget(m_actions);
}

// The layby's cards, built once; a new read sets their texts, and only a line of the items that
// changed is made again.
struct LaybyDetailScreen::Record {
    // These pointers do not own anything: the widgets belong to the cards they are laid out in.
    // They stay null until setupRecord has run.
    StatusPill* status = nullptr;
    QLabel* reference = nullptr;
    QLabel* customer = nullptr;
    QLabel* created = nullptr;
    ShareBar* bar = nullptr;
    QLabel* percent = nullptr;
    QLabel* total = nullptr;
    QLabel* paid = nullptr;
    QLabel* remaining = nullptr;
    QLabel* itemsHeading = nullptr;
    // Made only in setupRecord, because it needs the layout into which it puts the lines.
    std::unique_ptr<KeyedLooks<QWidget, LaybyItemLook>> items;
};

void LaybyDetailScreen::setupRecord(QVBoxLayout* lines)
{
    // Must run once before the first showRecord, which dereferences the record and its pointers
    // without checks. The labels start empty and are filled there.
    m_record = std::make_unique<Record>();
    Record& record = *m_record;
    auto* header = new QFrame;
    header->setProperty("card", true);
    auto* headerLines = new QVBoxLayout(header);
    headerLines->setContentsMargins(16, 16, 16, 16);
    // The active look is only a starting value for building the pill; showRecord sets the real
    // status before the body has a record to show.
    const auto [tone, label] = laybyStatusLook(LaybyStatus::active);
    QHBoxLayout* top = recordStatusLine(tone, label, QStringLiteral("layby-detail-status"));
    // Relies on recordStatusLine putting the pill first in its layout. The reference is added to
    // the same line afterwards, so the pill stays at index 0.
    record.status = qobject_cast<StatusPill*>(top->itemAt(0)->widget());
    record.reference = customerText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("layby-detail-ref"));
    record.reference->setWordWrap(false);
    record.reference->setFont(QFont(QStringLiteral("monospace"), record.reference->font().pointSize()));
    record.reference->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(record.reference);
    headerLines->addLayout(top);
    record.customer =
        customerText({}, TextRole::headlineSmall, TextTone::ink, QStringLiteral("layby-detail-customer"), QFont::Bold);
    headerLines->addWidget(record.customer);
    record.created = customerText({}, TextRole::bodyMedium, TextTone::muted, QStringLiteral("layby-detail-created"));
    headerLines->addWidget(record.created);
    lines->addWidget(header);

    auto* progress = new QFrame;
    progress->setProperty("card", true);
    auto* progressLines = new QVBoxLayout(progress);
    progressLines->setContentsMargins(16, 16, 16, 16);
    record.bar = new ShareBar(0.0, TextTone::accent, 12);
    record.bar->setObjectName(QStringLiteral("layby-detail-bar"));
    progressLines->addWidget(record.bar);
    record.percent = customerText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("layby-detail-percent"));
    progressLines->addWidget(record.percent);
    auto* figures = new QHBoxLayout;
    // Builds a caption with an empty value under it and returns the value label, so that
    // showRecord can fill it later. The three figures share the width equally.
    const auto figure = [&](const QString& caption, TextTone valueTone, const QString& key) {
        auto* box = new QVBoxLayout;
        box->addWidget(customerText(caption, TextRole::labelSmall, TextTone::muted));
        QLabel* value = customerText({}, TextRole::titleMedium, valueTone, key);
        box->addWidget(value);
        figures->addLayout(box, 1);
        return value;
    };
    record.total = figure(QStringLiteral("Total"), TextTone::muted, QStringLiteral("layby-detail-total"));
    record.paid = figure(QStringLiteral("Paid"), TextTone::statusPass, QStringLiteral("layby-detail-paid"));
    record.remaining =
        figure(QStringLiteral("Remaining"), TextTone::statusPass, QStringLiteral("layby-detail-remaining"));
    progressLines->addLayout(figures);
    lines->addWidget(progress);

    record.itemsHeading = customerText({}, TextRole::titleMedium, TextTone::ink,
                                       QStringLiteral("layby-detail-items-heading"), QFont::Bold);
    lines->addWidget(record.itemsHeading);
    auto* items = new QFrame;
    items->setProperty("card", true);
    auto* itemLines = new QVBoxLayout(items);
    itemLines->setContentsMargins(12, 4, 12, 4);
    record.items = std::make_unique<KeyedLooks<QWidget, LaybyItemLook>>(itemLines);
    lines->addWidget(items);
}

void LaybyDetailScreen::showRecord(const Layby& layby)
{
    // Refills the widgets made by setupRecord, so the page keeps its scroll area and cards when a
    // new read arrives. The formatter and the clock are read anew on each call.
    Record& record = *m_record;
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    const Clock& clock = m_container.read(clockProvider);
    const auto [tone, label] = laybyStatusLook(layby.status);
    record.status->setStatus(tone, label);
    record.reference->setText(QStringLiteral("Ref: ") + layby.reference());
    record.customer->setText(layby.customerName);
    record.created->setText(QStringLiteral("Created: ") + recordCardDay(layby.createdAt, clock));

    // What is still owed decides the colours of both bar and figure. With 50 paid of 200 the bar
    // is a quarter full in the accent tone and the rest is marked as needing action; once nothing
    // remains, both use the pass tone.
    const bool owing = layby.amountRemaining() > 0;
    record.bar->setShare(layby.totalAmount > 0 ? layby.amountPaid / layby.totalAmount : 0.0,
                         owing ? TextTone::accent : TextTone::statusPass);
    record.percent->setText(laybyPaidPercent(layby));
    record.total->setText(money.format(layby.totalAmount));
    record.paid->setText(money.format(layby.amountPaid));
    record.remaining->setText(money.format(layby.amountRemaining()));
    // The role is set again on each read, since the tone given in setupRecord fits only a layby
    // with nothing left to pay.
    setTextRole(record.remaining, TextRole::titleMedium, owing ? TextTone::statusActionRequired : TextTone::statusPass,
                layby.isComplete() ? QFont::Normal : QFont::Bold);

    record.itemsHeading->setText(QStringLiteral("Items (") + QString::number(layby.items.size()) + QLatin1Char(')'));
    // Lines are keyed by place, so two equal items still get a line each. If the second of three
    // items changes its quantity, only the line with key "1" differs. If the first is removed, the
    // others move up a place and their lines change too.
    QList<LaybyItemLook> looks;
    for (qsizetype i = 0; i < layby.items.size(); ++i)
        looks.append({QString::number(i), layby.items[i], i == 0});
    record.items->set(looks, &LaybyItemLook::key, [money](const LaybyItemLook& look) { return itemLine(look, money); });
}

// Defined here, after Record, because destroying the pointer to it needs the complete type.
LaybyDetailScreen::~LaybyDetailScreen() = default;

QString LaybyDetailScreen::shownBody() const
{
    // isVisibleTo asks whether the part would show if the page did, so the answer also holds while
    // the page itself is hidden. A record wins over "missing"; otherwise the message label carries
    // the state that showLayby stored in its "body" property.
    if (m_body->isVisibleTo(this))
        return QStringLiteral("layby");
    return m_missing->isVisibleTo(this) ? QStringLiteral("missing") : m_message->property("body").toString();
}

void LaybyDetailScreen::invalidateLayby()
{
    // The record and its transactions go together, so that the figures and the history are both
    // read again. The lists are included because they show the same layby.
    m_container.invalidate(laybyFutureProvider(m_laybyId));
    m_container.invalidate(laybyTransactionsFutureProvider(m_laybyId));
    invalidateLaybyLists(m_container);
}

QCoro::Task<void> LaybyDetailScreen::syncLayby()
{
    // One sync at a time: the opening sync and a press on refresh may overlap, and the later one
    // ends here without a message.
    if (m_syncing)
        co_return;
    // Taken before the wait, because m_tasks belongs to the page and must not be touched once the
    // page may be gone.
    const CancellationToken alive = m_tasks.token();
    m_syncing = true;
    m_syncRing->setVisible(true);
    ProviderContainer& container = m_container;
    // The failure is carried out of the catch block, so that it is handled after the check for a
    // closed page.
    std::exception_ptr failure;
    bool applied = false;
    try {
        applied = co_await container.read(laybySyncServiceProvider).syncLayby(m_laybyId);
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing of the page may be used before this check. Returning with m_syncing still set does
    // no harm, since the flag goes with the page.
    if (alive.isCancelled())
        co_return;
    // Three outcomes: a failure shows a warning and leaves the cached reads alone, an applied
    // change drops them and says so, and a sync that found nothing new ends silently.
    if (failure) {
        SnackBar::showOn(this, failureAfterLead(QStringLiteral("Could not sync layby: "), failure),
                         SnackBar::Tone::warning);
    } else if (applied) {
        invalidateLayby();
        SnackBar::showOn(this, QStringLiteral("Layby updated with new payment"), SnackBar::Tone::success);
    }
    m_syncing = false;
    m_syncRing->setVisible(false);
}

QCoro::Task<void> LaybyDetailScreen::showPaymentDialog()
{
    if (!m_layby)
        co_return;
    const CancellationToken alive = m_tasks.token();
    // A copy, since a new read can replace m_layby while the dialog is open. The balance shown and
    // the order opened then belong to the same record.
    const Layby layby = *m_layby;
    // A local reference, as the last step uses the container after m_goTo, when this page and its
    // members may be gone.
    ProviderContainer& container = m_container;
    const bool go = co_await showTakeLaybyPaymentDialog(this, layby.customerName,
                                                        container.read(currencyFormatterProvider).format(layby.amountRemaining()));
    if (!go || alive.isCancelled())
        co_return;
    // C++ does not allow co_await inside a catch block, so the exception is kept and the alert is
    // awaited after it.
    std::exception_ptr failure;
    try {
        co_await container.read(laybyOrdersProvider).openOrder(layby.orderId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    if (failure) {
        // On failure the user stays on this page: the jump to the home route is not reached.
        co_await showAlertDialog(this, QStringLiteral("Error"),
                                 failureAfterLead(QStringLiteral("Failed to load the layby order: "), failure));
        co_return;
    }
    QWidget* window = this->window();   // stays when this page goes
    if (m_goTo)
        m_goTo(QStringLiteral("home"), {});
    SnackBar::showOn(window, QStringLiteral("Layby loaded. Take payment using Cash or Card buttons. The layby will be updated "
                                                "automatically."))
            ->lastFor(std::chrono::seconds(5), container.read(clockProvider));
}

QCoro::Task<void> LaybyDetailScreen::showCancelConfirmation()
{
    if (!m_layby)
        co_return;
    const CancellationToken alive = m_tasks.token();
    const Layby layby = *m_layby;
    const std::optional<bool> yes =
        co_await showAlertDialog(this, QStringLiteral("Cancel Layby?"),
                                 QStringLiteral("Are you sure you want to cancel this layby? This cannot be undone."),
                                 QStringLiteral("Keep Active"), QStringLiteral("Cancel Layby"));
    // The answer is optional, so this one test stops both on "Keep Active" and on a dialog closed
    // without an answer.
    if (yes != true || alive.isCancelled())
        co_return;
    // The flag is needed besides disabling the button: a read that arrives during the cancel calls
    // showLayby, which would otherwise enable the button again.
    m_cancelling = true;
    m_cancel->setEnabled(false);
    ProviderContainer& container = m_container;
    // May be absent when there is no current user; it is passed on as it is, and the cancel is
    // still attempted.
    const std::optional<QString> userId = container.read(currentUserIdProvider);
    std::exception_ptr failure;
    try {
        co_await container.read(laybyServiceProvider).cancelLayby(layby.id, userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    // Done after a failure as well, because a refused cancel can mean that the layby was completed
    // or cancelled elsewhere, and the page should then show that state.
    invalidateLayby();
    if (!failure) {
        SnackBar::showOn(this, QStringLiteral("Layby cancelled successfully"))->lastFor(std::chrono::seconds(4), container.read(clockProvider));
    } else {
        const QString sentence = laybyCancelFailureMessage(failure);
        // The button is released before the alert is awaited, so no member is touched after the
        // wait, when the page may have been closed.
        m_cancelling = false;
        m_cancel->setEnabled(true);
        co_await showAlertDialog(this, QStringLiteral("Could not cancel"), sentence);
        co_return;
    }
    m_cancelling = false;
    m_cancel->setEnabled(true);
}

void LaybyDetailScreen::showLayby()
{
    const LaybyDetailView view = LaybyDetailView::of(m_container.read(laybyFutureProvider(m_laybyId)));
    const bool known = view.body == LaybyDetailView::Body::record;
    // Each read sets all the switches anew, so no part stays visible from the state before. Body
    // and state box are opposites, and the actions follow their own flag, as a known record need
    // not offer them.
    m_body->setVisible(known);
    m_stateBox->setVisible(!known);
    m_missing->setVisible(view.body == LaybyDetailView::Body::missing);
    m_message->setVisible(!view.message.isEmpty());
    m_actions->setVisible(view.actions);
    // Set on each path, also when there is no record, so that payment, cancel and history work
    // from the latest read. They test it before use.
    m_layby = view.record;
    if (!known) {
        if (!view.message.isEmpty()) {
            m_message->setText(view.message);
            // Tells an error from loading for shownBody, as both use the same label. Without a
            // message the old text and property remain, but the label is hidden.
            m_message->setProperty("body", view.body == LaybyDetailView::Body::error ? QStringLiteral("error")
                                                                                     : QStringLiteral("loading"));
        }
        return;
    }
    // A redraw during a running cancel keeps the button disabled.
    m_cancel->setEnabled(!m_cancelling);
    showRecord(*m_layby);
    // Needed because showHistory does nothing until a record is known. If the transactions arrive
    // first, their own callback returns early, and this call draws them once the layby is there.
    showHistory();
}

void LaybyDetailScreen::setupHistory(QVBoxLayout* lines)
{
    lines->addWidget(customerText(QStringLiteral("Payment History"), TextRole::titleMedium, TextTone::ink, {}, QFont::Bold));
    auto* history = new QWidget;
    history->setObjectName(QStringLiteral("layby-detail-history"));
    auto* historyLines = new QVBoxLayout(history);
    historyLines->setContentsMargins(0, 0, 0, 0);
    historyLines->setSpacing(8);
    m_historyState = customerText({}, TextRole::bodyMedium, TextTone::muted, QStringLiteral("layby-detail-history-state"));
    m_historyState->setAlignment(Qt::AlignCenter);
    historyLines->addWidget(m_historyState);
    m_historySpinner = new ProgressSpinner(28, m_container.read(clockProvider));
    historyLines->addWidget(m_historySpinner, 0, Qt::AlignCenter);
    // The entries have a layout of their own, so the state label and the spinner above stay
    // outside the set that is matched by key.
    auto* entries = new QVBoxLayout;
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(8);
    historyLines->addLayout(entries);
    m_history = std::make_unique<KeyedLooks<QFrame, LaybyTransaction>>(entries);
    lines->addWidget(history);
    lines->addSpacing(100);   // the last entry scrolls clear of the action bar
    lines->addStretch(1);
}

void LaybyDetailScreen::showHistory()
{
    // Without a known layby the body is hidden, so the history waits; showLayby calls again when
    // the record arrives.
    if (!m_layby)
        return;
    using Body = RecordEntriesView<LaybyTransaction>::Body;
    const auto view = laybyHistoryView(m_container.read(laybyTransactionsFutureProvider(m_laybyId)));
    m_historyState->setText(view.message);
    setTextRole(m_historyState, TextRole::bodyMedium, view.body == Body::error ? TextTone::danger : TextTone::muted);
    // The label shows for an error or an empty history, and the spinner takes its place while
    // loading. With entries to show, both are hidden.
    m_historyState->setVisible(view.body == Body::error || view.body == Body::empty);
    m_historySpinner->setVisible(view.body == Body::loading);
    // Entries are matched by transaction id instead of by place, so a new payment does not shift
    // the identity of the older ones.
    m_history->set(view.entries, &LaybyTransaction::id,
                   [this](const LaybyTransaction& entry) { return historyEntry(entry); });
}

// Builds a finished card from one entry: icon and texts on the left, amounts on the right. It
// keeps no pointers to the labels, so a changed entry needs a new card.
QFrame* LaybyDetailScreen::historyEntry(const LaybyTransaction& entry) const
{
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    const Clock& clock = m_container.read(clockProvider);
    const EntryLook look = entryLook(entry.type);
    auto* card = new QFrame;
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("layby-detail-entry"));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 12, 10);
    line->addWidget(new IconView(posIcon(look.icon, look.tone), 24), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(customerText(look.label, TextRole::bodyLarge, TextTone::ink, QStringLiteral("layby-entry-label"), QFont::Bold));
    texts->addWidget(customerText(laybyDayTime(entry.timestamp, clock), TextRole::bodySmall, TextTone::muted,
                                  QStringLiteral("layby-entry-time")));
    // A missing note and an empty one are treated alike and take no line.
    if (entry.note && !entry.note->isEmpty())
        texts->addWidget(customerText(*entry.note, TextRole::bodySmall, TextTone::ink, QStringLiteral("layby-entry-note")));
    line->addLayout(texts, 1);
    auto* amounts = new QVBoxLayout;
    // An entry without an amount shows just the balance after it. An amount of zero is still
    // present and is shown, as the test is for presence, not for value.
    if (entry.amount) {
        QLabel* amount = customerText(money.format(*entry.amount), TextRole::bodyLarge, TextTone::ink,
                                      QStringLiteral("layby-entry-amount"), QFont::Bold);
        amount->setAlignment(Qt::AlignRight);
        amounts->addWidget(amount);
    }
    // The balance stored with the entry is shown as it stands, not summed up from the other
    // entries, so a card is right whatever the order or number of the cards around it.
    QLabel* balance = customerText(QStringLiteral("Bal: ") + money.format(entry.balanceAfter), TextRole::bodySmall, TextTone::muted,
                                   QStringLiteral("layby-entry-balance"));
    balance->setAlignment(Qt::AlignRight);
    amounts->addWidget(balance);
    line->addLayout(amounts);
    return card;
}

}  // namespace brelvo
