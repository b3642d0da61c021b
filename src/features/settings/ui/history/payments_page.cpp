/*
 * Shows the payments taken on one register on one day, with the chosen payment's details in a side
 * panel. The day and the selection live in providers: a tap, an arrow, the day picker or an id
 * given to the constructor sets a provider, and the page's watches redraw from it. A change of day
 * or register ends in watchDay, which points the list at a new range; a change of selection ends
 * in showSelection, which refreshes the rows and builds the panel anew. Work that waits runs in
 * the page's task scope and checks its token before it touches the page again.
 */
#include "features/settings/ui/history/payments_page.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/wrap_anywhere_label.h"
#include "core/theme/text_role.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/payments_list_provider.h"
#include "features/settings/services/payment_detail_view.h"
#include "features/settings/services/register_providers.h"
#include "features/settings/ui/settings_page_parts.h"
#include "routing/area_go_from.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/logging_providers.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kListWidth = 900;

// A payment without a type gets the same wallet as one whose type has no icon of its own.
PosIcon paymentIcon(const std::optional<PaymentType>& type)
{
    if (!type)
        return PosIcon::wallet;
    switch (*type) {
    case PaymentType::cash: return PosIcon::payments;
    case PaymentType::card: return PosIcon::creditCard;
    case PaymentType::account: return PosIcon::store;
    case PaymentType::pending: return PosIcon::hourglass;
    // Because of this default, a value added to PaymentType compiles without a warning and shows
    // the wallet until it gets a case here.
    default: return PosIcon::wallet;
    }
}

// Only the calendar date of the day counts: 14 May 09:00 and 14 May 17:30 give the same range.
// That lets callers pass a moment with any time of day, as watchDay and loadPaymentById do.
PaymentsRange rangeOf(const QString& registerId, const QDateTime& day)
{
    return PaymentsRange{.registerId = registerId, .start = startOfDay(day), .end = endOfDay(day)};
}

// What one payment's row shows; a row is built again only when this changes.
struct PaymentRowLook {
    QString id;
    PosIcon icon = PosIcon::wallet;
    QString title;
    QString time;
    QString amount;
    bool selected = false;
    // Compares all the fields, so a field added above joins the comparison by itself. Whatever a
    // row draws has to be a field here, or a change to it would not bring a new row.
    bool operator==(const PaymentRowLook&) const = default;
};

// One payment: its icon, title and time, its amount at the end; shown as selected.
class PaymentRow : public QWidget {
public:
    // The row is a fixed picture of its look: nothing updates the labels or the selected state
    // later, a changed look gets a new widget instead. The object name carries the payment id, and
    // PaymentsPage::row finds the widget by it.
    PaymentRow(const PaymentRowLook& look, std::function<void()> tapped)
        : m_selected(look.selected), m_tapped(std::move(tapped))
    {
        setObjectName(QStringLiteral("payment-row-") + look.id);
        setMinimumHeight(56);
        setCursor(Qt::PointingHandCursor);
        setProperty("selected", look.selected);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(16, 4, 16, 4);
        line->setSpacing(16);
        line->addWidget(new IconView(posIcon(look.icon, TextTone::muted), 24));
        auto* words = new QVBoxLayout;
        words->setSpacing(0);
        QLabel* title = settingsText(look.title, TextRole::bodyLarge, TextTone::ink);
        title->setObjectName(QStringLiteral("payment-title"));
        words->addWidget(title);
        QLabel* at = settingsText(look.time, TextRole::bodySmall, TextTone::muted);
        at->setObjectName(QStringLiteral("payment-time"));
        words->addWidget(at);
        line->addLayout(words, 1);
        QLabel* money = settingsText(look.amount, TextRole::bodyLarge, TextTone::ink);
        money->setObjectName(QStringLiteral("payment-amount"));
        line->addWidget(money);
    }

protected:
    // Paints just the wash of a selected row; the icon and labels are child widgets and are drawn
    // on top of it.
    void paintEvent(QPaintEvent*) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), PosTokensContext::of(this).accentWash);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the row and released outside it does not count as a tap.
        // Calling m_tapped stays the last step, since selecting changes this row's look and so can
        // have the row replaced.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    bool m_selected;
    std::function<void()> m_tapped;
};

// The day's payments, newest first, or "No payments found". A payment whose row looks the same
// keeps its widget across a new read and a change of selection.
class PaymentsList : public QStackedWidget {
public:
    // Builds both pages of the stack once; redraw only switches between them. The rows get a
    // layout of their own inside the column, so the stretch that keeps them at the top is not
    // among the widgets m_rows manages.
    explicit PaymentsList(ProviderContainer& container) : m_container(container)
    {
        setObjectName(QStringLiteral("payments-list"));
        auto* empty = new QWidget;
        auto* centred = new QVBoxLayout(empty);
        centred->setContentsMargins(0, 0, 0, 0);
        QLabel* none = settingsText(QStringLiteral("No payments found"), TextRole::bodyLarge, TextTone::muted);
        none->setObjectName(QStringLiteral("payments-empty"));
        none->setAlignment(Qt::AlignCenter);
        centred->addStretch(1);
        centred->addWidget(none);
        centred->addStretch(1);
        m_empty = empty;
        addWidget(m_empty);
        m_listed = new QWidget;
        auto* column = new QVBoxLayout(m_listed);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* lines = new QWidget;
        auto* rows = new QVBoxLayout(lines);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // m_rows needs a finished layout to work on, which is why it is an optional filled here.
        // It must be set before the first redraw, which uses it without a check.
        m_rows.emplace(rows);
        column->addWidget(lines);
        column->addStretch(1);
        addWidget(m_listed);
    }
    // Keeps the payments as well as drawing them, because a change of selection calls redraw with
    // no new data. The order is taken as given; nothing is sorted here.
    void setData(const QList<CartPayment>& payments)
    {
        m_payments = payments;
        redraw();
    }
    // Computes the look of each row afresh from the stored payments and the current selection, and
    // leaves it to m_rows to find which widgets must change. When the selection moves from one
    // payment to another, two looks differ and the other rows stay.
    void redraw()
    {
        const std::optional<CartPayment>& selected = m_container.read(selectedPaymentProvider);
        const QTimeZone zone = m_container.read(clockProvider).timeZone();
        const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
        QList<PaymentRowLook> looks;
        m_ids.clear();
        for (const CartPayment& payment : std::as_const(m_payments)) {
            // A timestamp that cannot be parsed gives no value, and the row then shows an empty
            // time rather than being left out.
            const std::optional<QDateTime> at = DateTimeTz::tryParseToSame(payment.timestamp, zone);
            looks.append({.id = payment.id,
                          .icon = paymentIcon(payment.type),
                          .title = paymentTitle(payment),
                          .time = at ? formatDate(*at, QStringLiteral("HH:mm")) : QString(),
                          .amount = money.format(payment.amount.value_or(0)),
                          .selected = selected && selected->id == payment.id});
            // Filled in the same loop as the looks, so ids() has the same payments in the same
            // order as the rows.
            m_ids.append(payment.id);
        }
        // The id is copied into the callback because the look is only a reference during this
        // call, while the callback lives as long as its row.
        m_rows->set(looks, &PaymentRowLook::id, [this](const PaymentRowLook& look) {
            return new PaymentRow(look, [this, id = look.id] { select(id); });
        });
        setCurrentWidget(m_payments.isEmpty() ? m_empty : m_listed);
    }
    const QStringList& ids() const { return m_ids; }

private:
    // Rows hold only an id, so the whole payment is looked up when the tap comes. An id no longer
    // in the list does nothing. Setting the provider is what leads to the highlight and the panel,
    // through PaymentsPage::showSelection.
    void select(const QString& id)
    {
        for (const CartPayment& payment : std::as_const(m_payments)) {
            if (payment.id == id) {
                m_container.read(selectedPaymentProvider.notifier()).set(payment);
                return;
            }
        }
    }

    ProviderContainer& m_container;
    QWidget* m_empty = nullptr;
    QWidget* m_listed = nullptr;
    std::optional<KeyedLooks<PaymentRow, PaymentRowLook>> m_rows;
    QList<CartPayment> m_payments;
    QStringList m_ids;
};

}  // namespace

// The value keeps its time of day, and so do the days the arrows reach from it. Code that compares
// days must allow for that, as watchDay does by comparing with the start of today.
QDateTime PaymentsDay::build(Ref& ref)
{
    return ref.read(clockProvider).now();
}

QString paymentTitle(const CartPayment& payment)
{
    return paymentTypeName(payment) + QStringLiteral(" Payment");
}

// Takes any number of days, not just one step: the arrows pass -1 and 1, loadPaymentById goes back
// as far as -6.
QDateTime paymentsDayMoved(const QDateTime& day, int days)
{
    return addCalendarDays(day, days);
}

// Widgets come first and watches after them, because the watch callbacks write to the day button,
// the register line, the list and the panel. Moving a watch up would let its callback meet
// pointers that are not set yet.
PaymentsPage::PaymentsPage(ProviderContainer& container, std::optional<QString> paymentId,
                           std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_dayConsumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "PaymentsPage"); })
{
    setObjectName(QStringLiteral("PaymentsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Payments History"), this);
    // Needs m_bar, which the line above creates, and makes m_registerLine, which the register
    // watch below fills.
    setupTitles();

    auto* master = new QWidget;
    auto* stack = new QVBoxLayout(master);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(8);
    setupDayBar(stack);
    m_list = new AsyncDataView<QList<CartPayment>>([this] { return new PaymentsList(m_container); },
                                                   &container.read(debugLoggerProvider),
                                                   AsyncDataViewOptions{.skipLoadingOnRefresh = false});
    m_list->setObjectName(QStringLiteral("payments-view"));
    stack->addWidget(m_list, 1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("payments-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(master, kListWidth));
    m_page = new MasterDetailPage(MasterDetailPage::Config{.master = scroll, .appBar = m_bar}, container.read(clockProvider));
    layout->addWidget(m_page, 1);

    // Reads the day at the moment of the click, so quick clicks add up. The lambda is copied into
    // both connections, as this local ends with the constructor.
    const auto move = [this](int days) {
        PaymentsDay& day = m_container.read(paymentsDateProvider.notifier());
        day.set(paymentsDayMoved(m_container.read(paymentsDateProvider), days));
    };
    connect(m_previous, &QToolButton::clicked, this, [move] { move(-1); });
    connect(m_next, &QToolButton::clicked, this, [move] { move(1); });
    connect(m_dayButton, &QPushButton::clicked, this, [this] { m_tasks.start(pickDay()); });

    m_consumer.watch(paymentsDateProvider, [this](const QDateTime&) { watchDay(); });
    // The register decides both the line under the title and the range of payments, so a change
    // redoes both. A name that is empty or only spaces hides the line, and registerLine() then
    // gives an empty string.
    m_consumer.watch(currentRegisterProvider, [this](const Register& till) {
        m_registerLine->setText(till.name.trimmed());
        m_registerLine->setVisible(!till.name.trimmed().isEmpty());
        watchDay();
    });
    m_consumer.watch(selectedPaymentProvider, [this](const std::optional<CartPayment>&) { showSelection(); });
    // Starts from the event loop, once the constructor has returned. With the page as context the
    // call is dropped if the page is destroyed first. The id is copied, since the constructor's
    // argument is gone by then.
    if (paymentId)
        QTimer::singleShot(0, this, [this, id = *paymentId] { m_tasks.start(loadPaymentById(id)); });
}

void PaymentsPage::setupTitles()
{
    auto* titles = new QWidget;
    auto* titleStack = new QVBoxLayout(titles);
    titleStack->setContentsMargins(0, 0, 0, 0);
    titleStack->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Payments History"));
    setTextRole(title, TextRole::appBarTitle, TextTone::barInk);
    titleStack->addWidget(title);
    m_registerLine = new QLabel;
    m_registerLine->setObjectName(QStringLiteral("payments-register"));
    setTextRole(m_registerLine, TextRole::bodySmall, TextTone::barInk);
    // The effect fades this one label and leaves the title above it at full strength. The label
    // takes ownership of it.
    auto* faded = new QGraphicsOpacityEffect(m_registerLine);
    faded->setOpacity(0.7);
    m_registerLine->setGraphicsEffect(faded);
    titleStack->addWidget(m_registerLine);
    m_bar->setTitleWidget(titles);
}

// Only creates the three buttons; the constructor connects them, so this has to run before those
// connections are made.
void PaymentsPage::setupDayBar(QVBoxLayout* stack)
{
    auto* dayBar = new QHBoxLayout;
    dayBar->addStretch(1);
    m_previous = settingsIconButton(PosIcon::chevronLeft, TextTone::ink, QStringLiteral("Previous day"),
                                    QStringLiteral("payments-previous"));
    m_dayButton = new QPushButton;
    m_dayButton->setObjectName(QStringLiteral("payments-day"));
    m_dayButton->setProperty("variant", "text");
    m_dayButton->setMinimumWidth(190);
    m_dayButton->setMinimumHeight(48);
    m_next = settingsIconButton(PosIcon::chevronRight, TextTone::ink, QStringLiteral("Next day"),
                                QStringLiteral("payments-next"));
    dayBar->addWidget(m_previous);
    dayBar->addWidget(m_dayButton);
    dayBar->addWidget(m_next);
    dayBar->addStretch(1);
    stack->addLayout(dayBar);
}

PaymentsPage::~PaymentsPage() = default;

// Called from the watches on the day and on the register, so it reads both values itself instead
// of taking one as an argument.
void PaymentsPage::watchDay()
{
    const QDateTime day = m_container.read(paymentsDateProvider);
    m_dayButton->setText(formatDate(day, QStringLiteral("E, dd MMM y")));
    const QDateTime today = startOfDay(m_container.read(clockProvider).now());
    // No step past today. With today at 15 May 00:00, a day of 14 May 14:30 is earlier and leaves
    // the button on; 15 May 14:30, or 15 May 00:00 from the picker, is not earlier and turns it
    // off.
    m_next->setEnabled(day < today);
    // The list has its own consumer, so the former range can be let go here without losing the
    // page's watches on day, register and selection.
    m_dayConsumer.clear();
    m_list->watch(m_dayConsumer, paymentsListFutureProvider(rangeOf(m_container.read(currentRegisterProvider).id, day)));
}

QStringList PaymentsPage::listedIds() const
{
    // PaymentsList has no Q_OBJECT macro, so qobject_cast cannot be used on it. The test of
    // shows() is needed because the list keeps the ids of its last data, which must not be
    // reported while loading or an error is on screen.
    auto* list = dynamic_cast<PaymentsList*>(m_list->content());
    return list && m_list->shows() == AsyncDataViewBase::Shows::data ? list->ids() : QStringList();
}

// Null when no row has been built for that id.
QWidget* PaymentsPage::row(const QString& paymentId) const
{
    return m_list->findChild<QWidget*>(QStringLiteral("payment-row-") + paymentId);
}

// Reads the panel back from its widgets. The names come without the colon that showSelection adds,
// so "Time:" is returned as "Time".
QList<std::pair<QString, QString>> PaymentsPage::detailRows() const
{
    QList<std::pair<QString, QString>> rows;
    if (!m_detail)
        return rows;
    for (QLabel* label : m_detail->findChildren<QLabel*>(QStringLiteral("detail-label"))) {
        const QString name = label->text().chopped(1);
        // Each name label points to its value widget through this property, so the pairing does
        // not depend on how the layouts are nested. A value that is neither a label nor a button
        // is left out.
        QWidget* value = label->property("value").value<QWidget*>();
        if (auto* text = qobject_cast<QLabel*>(value))
            rows.append({name, text->text()});
        else if (auto* link = qobject_cast<QPushButton*>(value))
            rows.append({name, link->text()});
    }
    return rows;
}

QPushButton* PaymentsPage::orderLink() const
{
    return m_detail ? m_detail->findChild<QPushButton*>(QStringLiteral("detail-order")) : nullptr;
}

QString PaymentsPage::registerLine() const
{
    // Asks whether the label would show if the bar did, so the answer is right even before the
    // page itself is on screen.
    return m_registerLine->isVisibleTo(m_bar) ? m_registerLine->text() : QString();
}

// Throws nothing away in the list but builds the detail panel from scratch for each selection.
// m_detail points at the panel's content or is null, and detailRows, orderLink and openOrder rely
// on that.
void PaymentsPage::showSelection()
{
    // Before the first data there may be no PaymentsList yet; the cast then gives null and there
    // is no highlight to move.
    if (auto* list = dynamic_cast<PaymentsList*>(m_list->content()))
        list->redraw();
    const std::optional<CartPayment> payment = m_container.read(selectedPaymentProvider);
    if (!payment) {
        m_page->setPanel(nullptr);
        m_detail = nullptr;
        return;
    }
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("payment-detail"));
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(16, 8, 8, 16);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->addWidget(settingsText(QStringLiteral("Payment Details"), TextRole::titleLarge, TextTone::ink), 1);
    QToolButton* close = settingsIconButton(PosIcon::close, TextTone::muted, QStringLiteral("Close"),
                                            QStringLiteral("detail-close"));
    connect(close, &QToolButton::clicked, this,
            [this] { m_container.read(areaGoFromProvider)(this, QStringLiteral("payments"), {}, {}); });
    head->addWidget(close);
    column->addLayout(head);
    // The label at the top of a text that wraps, beside the middle of a link's taller row.
    const auto addRow = [&](const QString& label, QWidget* value, Qt::Alignment labelAt = Qt::AlignTop) {
        auto* line = new QHBoxLayout;
        QLabel* name = settingsText(label + QLatin1Char(':'), TextRole::bodyMedium, TextTone::ink);
        name->setObjectName(QStringLiteral("detail-label"));
        setTextRole(name, TextRole::bodyMedium, TextTone::ink, QFont::Bold);
        name->setFixedWidth(120);
        // Label and value end up under the same detail widget, so the pointer kept here lasts as
        // long as the label.
        name->setProperty("value", QVariant::fromValue<QWidget*>(value));
        line->addWidget(name, 0, labelAt);
        line->addWidget(value, 1);
        column->addLayout(line);
    };
    for (const PaymentDetailLine& line : PaymentDetailView::of(*payment, zone, money).lines) {
        // For such a line the value is both the text of the link and the order id passed to
        // openOrder, so it has to stay the bare id.
        if (line.opensOrder) {
            auto* link = new QPushButton(line.value);
            link->setObjectName(QStringLiteral("detail-order"));
            link->setProperty("variant", "text");
            link->setCursor(Qt::PointingHandCursor);
            link->setMinimumHeight(48);
            QFont underlined = link->font();
            underlined.setUnderline(true);
            link->setFont(underlined);
            setTextTone(link, TextTone::accent);
            link->setProperty("textAlign", "flush");
            connect(link, &QPushButton::clicked, this,
                    [this, orderId = line.value] { m_tasks.start(openOrder(orderId)); });
            addRow(line.label, link, Qt::AlignVCenter);
            continue;
        }
        // Ids run long without a space: they break inside the word rather than past the panel.
        auto* shown = new WrapAnywhereLabel(line.value);
        setTextRole(shown, TextRole::bodyMedium, TextTone::ink);
        addRow(line.label, shown);
    }
    column->addStretch(1);
    m_detail = detail;
    m_page->setPanel(detail);
    m_page->open();
}

QCoro::Task<void> PaymentsPage::pickDay()
{
    // Taken before the wait, while the page surely exists; afterwards it is the one thing that
    // tells whether members may still be used.
    const CancellationToken shown = m_tasks.token();
    const QDateTime day = m_container.read(paymentsDateProvider);
    const QDateTime now = m_container.read(clockProvider).now();
    // The namespace is written out because this method has the same name and would hide the free
    // function. Days from 1 January 2023 up to today can be picked.
    QCoro::Task<std::optional<QDate>> picking =
        brelvo::pickDay(this, day.date(), QDate(2023, 1, 1), now.date(), QStringLiteral("payments-day-picker"));
    const std::optional<QDate> picked = co_await std::move(picking);
    // A closed page and a dialog left without a choice both end here, with the day unchanged.
    if (!shown || !picked)
        co_return;
    m_container.read(paymentsDateProvider.notifier()).set(QDateTime(*picked, QTime(0, 0), now.timeZone()));
}

// Looks for a payment known only by its id, by reading the register's days one at a time from
// today backwards and stopping at the first match. If no day has it, the day and the selection
// stay as they are.
QCoro::Task<void> PaymentsPage::loadPaymentById(QString id)
{
    const CancellationToken shown = m_tasks.token();
    // After a wait the loop uses this reference and other locals, not the page's members.
    ProviderContainer& container = m_container;
    const QString registerId = container.read(currentRegisterProvider).id;
    const QDateTime now = container.read(clockProvider).now();
    // Seven days counting today: started on 15 May, it reads 15 May first and 9 May last.
    for (int i = 0; i < 7; ++i) {
        const QDateTime day = paymentsDayMoved(now, -i);
        QList<CartPayment> payments;
        try {
            QCoro::Task<QList<CartPayment>> reading =
                settledValue(container, paymentsListFutureProvider(rangeOf(registerId, day)));
            payments = co_await std::move(reading);
        } catch (...) {
            continue;   // a day that cannot be read is skipped
        }
        if (!shown)
            co_return;
        for (const CartPayment& payment : payments) {
            if (payment.id != id)
                continue;
            // The day goes first, so the list is turned to the payment's day before the selection
            // opens the panel.
            container.read(paymentsDateProvider.notifier()).set(day);
            container.read(selectedPaymentProvider.notifier()).set(payment);
            co_return;
        }
    }
}

// The id is taken by value and so lives in the coroutine. The click handler that holds the other
// copy belongs to a link that goes away when another payment is selected.
QCoro::Task<void> PaymentsPage::openOrder(QString orderId)
{
    const CancellationToken shown = m_tasks.token();
    QCoro::Task<void> opening = m_container.read(cartServiceProvider).resetCurrentCart(orderId);
    co_await std::move(opening);
    // Moves to the carts only after the cart has been reset, and only if the page and a detail
    // panel are still there; closing the panel during the wait keeps the user here.
    if (shown && m_detail)
        m_container.read(areaGoFromProvider)(this, QStringLiteral("carts"), {}, {});
}

}  // namespace brelvo
