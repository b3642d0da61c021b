/*
 * Lets staff name the cart's docket, link or remove a customer, see loyalty stamps and redeem
 * rewards. The edit widget takes each cart through setCart and, while a customer is linked, adds a
 * chip above the field and the stamps and offers below it. Edits don't touch the stored cart: they
 * go to the cart service through one task, and the widgets change when setCart is called again.
 * The stamps and offers each watch a provider for one customer id. The offers ask one question at
 * a time and remember the answers by signature.
 */
#include "features/pos/ui/cart_list/cart_list_customer_edit.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/elided_label.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/pos_icon.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/customers/ui/customer_hooks.h"
#include "features/pos/services/cart_loyalty_view.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kChipNameWidth = 220;

}  // namespace

// ---- the reward offers

CartLoyaltyRedeemer::CartLoyaltyRedeemer(ProviderContainer& container, QString customerId, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_customerId(std::move(customerId)),
      m_consumer(container),
      m_flow(new FlowLayout(6, 6, this)),
      m_offerChips(std::make_unique<KeyedWidgets<QPushButton>>(m_flow)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CartLoyaltyRedeemer"); })
{
    setObjectName(QStringLiteral("cart-loyalty-redeemer"));
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_consumer.watch(cartRewardOffersProvider(m_customerId), [this](const QList<CartRewardOffer>&) { rebuild(); });
}

CartLoyaltyRedeemer::~CartLoyaltyRedeemer() = default;

QList<CartRewardOffer> CartLoyaltyRedeemer::offers() const
{
    return m_container.read(cartRewardOffersProvider(m_customerId));
}

QList<QAbstractButton*> CartLoyaltyRedeemer::chips() const
{
    return m_chips;
}

// Runs when the offers change and again at the end of ask(). It brings the chips in line with the
// offers and picks at most one offer to ask about unprompted.
void CartLoyaltyRedeemer::rebuild()
{
    const QList<CartRewardOffer> offered = offers();
    QSet<QString> signatures;
    for (const CartRewardOffer& offer : offered)
        signatures.insert(offer.signature);
    // Answers last as long as their offer is listed: one that disappears and later returns under
    // the same signature is asked about again.
    m_declined.intersect(signatures);
    m_applied.intersect(signatures);

    QStringList shown;
    QHash<QString, QString> labels;
    std::optional<QString> toAsk;
    for (const CartRewardOffer& offer : offered) {
        // A redeemed offer can stay in the list for a while, so it is held back until its
        // signature drops out. Offers that share a signature get one chip.
        if (m_applied.contains(offer.signature) || labels.contains(offer.signature))
            continue;
        // A declined offer keeps its chip but is not asked about unprompted. With A declined and B
        // and C new, all three get chips and B is asked; the rebuild after B's answer picks C.
        if (!toAsk && !m_declined.contains(offer.signature))
            toAsk = offer.signature;
        shown.append(offer.signature);
        labels.insert(offer.signature, offer.chipLabel);
    }
    // A chip stays itself while its offer stands, so a tap that is still arriving finds it.
    const QList<QPushButton*> chips = m_offerChips->set(shown, [this](const QString& signature) {
        auto* chip = new QPushButton(posIcon(PosIcon::giftCard, TextTone::accent), QString());
        chip->setObjectName(QStringLiteral("cart-reward-chip"));
        chip->setProperty("variant", "outlined");
        // Holds the signature instead of the offer, so ask() looks up the offer as it stands at
        // the time of the tap.
        connect(chip, &QPushButton::clicked, this, [this, signature] { promptNext(signature); });
        return chip;
    });
    m_chips.clear();
    for (qsizetype i = 0; i < chips.size(); ++i) {
        // Set outside the builder above, because a kept chip may have a new label or a different
        // enabled state.
        chips[i]->setText(QStringLiteral("Redeem: ") + labels.value(shown[i]));
        chips[i]->setEnabled(!m_prompting);
        m_chips.append(chips[i]);
    }
    setVisible(!m_chips.isEmpty());
    // While a question is open, the rebuild at the end of ask() moves on to the next offer.
    // m_scheduled keeps several rebuilds in a row from queuing more than one question.
    if (!toAsk || m_prompting || m_scheduled)
        return;
    m_scheduled = true;
    const QString signature = *toAsk;
    // Waits for the event loop, so no dialog opens from inside a provider's notification. With
    // `this` as context, the call is dropped if the widget is gone by then.
    QTimer::singleShot(0, this, [this, signature] {
        m_scheduled = false;
        promptNext(signature);
    });
}

bool CartLoyaltyRedeemer::isTopmost() const
{
    // An open dialog over this window holds questions back; when this window is itself the modal
    // one, they may go ahead.
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == window();
}

void CartLoyaltyRedeemer::promptNext(const QString& signature)
{
    // Returning here loses nothing: the offer keeps its chip, and a later rebuild can pick it
    // again.
    if (m_prompting || !isTopmost())
        return;
    m_tasks.start(ask(signature));
}

QCoro::Task<void> CartLoyaltyRedeemer::ask(QString signature)
{
    // Checked after each co_await, before any member is touched, since the widget may be gone by
    // the time a dialog or the redemption finishes.
    const CancellationToken alive = m_tasks.token();
    m_prompting = true;
    for (QAbstractButton* chip : m_chips)
        chip->setEnabled(false);
    // Looked up afresh because the offer may have been withdrawn since the tap or the timer.
    // Without a match no question is shown, and the end of the method opens the chips again.
    std::optional<CartRewardOffer> offer;
    for (const CartRewardOffer& offered : offers())
        if (offered.signature == signature)
            offer = offered;
    const std::optional<Cart>* cart = m_container.read(cartProvider).latestValue();
    if (offer && cart && *cart && (*cart)->account) {
        const QString notNow = QStringLiteral("Not now");
        QCoro::Task<std::optional<bool>> asking = showAlertDialog(this, offer->title, offer->question, notNow, offer->actionLabel);
        const std::optional<bool> answer = co_await std::move(asking);
        if (alive.isCancelled())
            co_return;
        // Just an explicit yes redeems. "Not now" and a dialog closed without an answer both count
        // as declined.
        if (answer != true) {
            m_declined.insert(signature);
        } else {
            // C++ allows no co_await inside a catch block, so the exception is carried out of it
            // and the dialog that tells of it is awaited afterwards.
            std::exception_ptr failure;
            try {
                QCoro::Task<void> redeeming = redeemCartReward(m_container, *offer);
                co_await std::move(redeeming);
            } catch (...) {
                failure = std::current_exception();
            }
            if (alive.isCancelled())
                co_return;
            if (failure) {
                // Counts as declined so the rebuild below doesn't put the same question straight
                // back; the chip stays for another try.
                m_declined.insert(signature);
                const QString title = QStringLiteral("Could not redeem reward");
                QCoro::Task<std::optional<bool>> telling =
                    showAlertDialog(this, title,
                                    staffSentence(failure, QStringLiteral("Try again in a moment."), lcPos()),
                                    std::nullopt, QStringLiteral("OK"));
                co_await std::move(telling);
                if (alive.isCancelled())
                    co_return;
            } else {
                m_applied.insert(signature);
            }
        }
    }
    // Must come before rebuild(), which leaves the chips disabled and schedules no question while
    // this is set.
    m_prompting = false;
    rebuild();
}

// ---- the stamps

LoyaltyStatusChips::LoyaltyStatusChips(ProviderContainer& container, QString customerId, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_customerId(std::move(customerId)),
      m_consumer(container),
      m_flow(new FlowLayout(6, 6, this)),
      m_stampChips(std::make_unique<KeyedWidgets<QLabel>>(m_flow))
{
    setObjectName(QStringLiteral("cart-loyalty-stamps"));
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_consumer.watch(loyaltyStampsViewProvider(m_customerId), [this](const LoyaltyStampsView&) { rebuild(); });
}

LoyaltyStatusChips::~LoyaltyStatusChips() = default;

QStringList LoyaltyStatusChips::texts() const
{
    QStringList texts;
    // The offline note is kept once made, so it counts just while it is shown.
    if (m_offline && !m_offline->isHidden())
        texts.append(m_offline->text());
    for (const QLabel* chip : m_stampChips->widgets())
        texts.append(chip->text());
    return texts;
}

void LoyaltyStatusChips::rebuild()
{
    const LoyaltyStampsView view = m_container.read(loyaltyStampsViewProvider(m_customerId));
    const bool offline = view.needsInternet;
    // Made the first time it is needed, then shown or hidden with the connection.
    if (offline && !m_offline) {
        m_offline = new NeedsInternet(QStringLiteral("show loyalty stamps"), true);
        m_flow->addWidget(m_offline);
    }
    if (m_offline)
        m_offline->setVisible(offline);
    // Keyed by their text: the chips take no taps, so a changed count may be a new chip.
    const QList<QLabel*> chips = m_stampChips->set(view.stamps, [](const QString& text) {
        auto* chip = new QLabel(text);
        chip->setProperty("chip", true);
        setTextRole(chip, TextRole::labelMedium, TextTone::ink);
        return chip;
    });
    setVisible(offline || !chips.isEmpty());
}

// ---- the field

CartListCustomerEdit::CartListCustomerEdit(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_column(new QVBoxLayout(this)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CartListCustomerEdit"); })
{
    setObjectName(QStringLiteral("CartListCustomerEdit"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    // With the Ignored policy below, this keeps a long text or hint from widening the panel.
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

CartListCustomerEdit::~CartListCustomerEdit() = default;

QString CartListCustomerEdit::fieldText(const Cart& cart)
{
    // A docket name equal to the linked customer's name leaves the field blank, as the chip
    // already shows it. For a linked customer A, a docket name of A gives an empty field and
    // "Table 4" gives "Table 4". commitText() does the reverse.
    const QString text = cart.customer.value_or(QString());
    if (cart.account && text == cart.account->name)
        return {};
    return text;
}

QAbstractButton* CartListCustomerEdit::removeCustomerButton() const
{
    // Null without a linked customer, and also while the cart is locked, as makeChip() then adds
    // no button.
    return m_chip ? m_chip->findChild<QAbstractButton*>(QStringLiteral("remove-customer")) : nullptr;
}

void CartListCustomerEdit::setCart(const Cart& cart, bool locked)
{
    // Both flags compare with the previous cart and lock state, so they must be worked out before
    // the two assignments below.
    const bool fresh = !m_cart || m_cart->id != cart.id;
    const bool relooked = fresh || m_cart->account != cart.account || m_locked != locked;
    m_cart = cart;
    m_locked = locked;
    if (fresh) {
        rebuildField();   // a new cart starts a fresh field
    } else {
        // The same cart keeps its field widget; its mode, hint and chip change just when the
        // linked customer or the lock does.
        m_field->setText(fieldText(cart));
        if (relooked) {
            const bool linked = cart.account.has_value();
            // With a customer linked, the field holds a docket name alone, so it offers no other
            // customers.
            m_field->setSuggestionsEnabled(!linked && !locked);
            m_field->setReadOnly(locked);
            m_field->setHintText(locked   ? std::nullopt
                                 : linked ? std::optional(QStringLiteral("Different name for the docket"))
                                          : std::optional(QStringLiteral("Name, or find a customer")));
            placeChip();
        }
    }

    const std::optional<QString> customerId = cart.account ? std::optional(cart.account->id) : std::nullopt;
    // The id is stored as a property on the child when it is made; no child reads as an empty id.
    const auto shownFor = [](QObject* widget) { return widget ? widget->property("customerId").toString() : QString(); };
    // The child is bound to its customer when constructed, so another customer needs a new one.
    if (!customerId || shownFor(m_stamps) != *customerId) {
        delete m_stamps;
        m_stamps = nullptr;
        if (customerId) {
            m_stamps = new LoyaltyStatusChips(m_container, *customerId);
            m_stamps->setProperty("customerId", *customerId);
            m_column->addWidget(m_stamps);
        }
    }
    // Unlike the stamps, the offers also go while the cart is locked. A new redeemer remembers no
    // answers, so after unlocking, offers declined before may be asked about again.
    if (!customerId || locked || shownFor(m_redeemer) != *customerId) {
        delete m_redeemer;
        m_redeemer = nullptr;
        if (customerId && !locked) {
            m_redeemer = new CartLoyaltyRedeemer(m_container, *customerId);
            m_redeemer->setProperty("customerId", *customerId);
            m_column->addWidget(m_redeemer);
        }
    }
}

void CartListCustomerEdit::rebuildField()
{
    // The first field and the field of each new cart are made here. setCart() must have stored the
    // cart and the lock state first, as the inputs are taken from them.
    delete m_field;
    const bool linked = m_cart->account.has_value();
    m_field =
        makeCustomerField(m_container,
                          CustomerFieldInputs{
                              .onSelected = [this](const Customer& customer) { link(customer); },
                              .onCommitText = [this](const QString& text) { commitText(text); },
                              .text = fieldText(*m_cart),
                              .hintText = m_locked ? std::nullopt
                                          : linked ? std::optional(QStringLiteral("Different name for the docket"))
                                                   : std::optional(QStringLiteral("Name, or find a customer")),
                              .suggestionsEnabled = !linked && !m_locked,
                              .readOnly = m_locked,
                              .textPixelSize = 20,
                              .hintRole = TextRole::bodyLarge,
                              .hintFits = true,
                              .underlineOnly = true,
                          });
    m_field->setProperty("cartId", m_cart->id);
    // The field goes in at the top, then placeChip() puts the chip in at 0 above it, so the order
    // of these two calls matters.
    m_column->insertWidget(0, m_field);
    placeChip();
}

// The chip stands on its own line above the docket name: beside it, the panel's width left
// neither the name nor the text room to read.
void CartListCustomerEdit::placeChip()
{
    // Deleting the chip also takes it out of the column. Without a linked customer m_chip ends up
    // null, which removeCustomerButton() checks for.
    delete m_chip;
    m_chip = makeChip();
    if (m_chip)
        m_column->insertWidget(0, m_chip, 0, Qt::AlignLeft);
}

QWidget* CartListCustomerEdit::makeChip()
{
    if (!m_cart || !m_cart->account)
        return nullptr;
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("linked-customer-chip"));
    chip->setProperty("card", true);
    chip->setToolTip(QStringLiteral("Linked customer"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 2, 2, 2);
    row->setSpacing(4);
    row->addWidget(new IconView(posIcon(PosIcon::person, TextTone::accent), 18));
    auto* name = new ElidedLabel;
    name->setObjectName(QStringLiteral("linked-customer-name"));
    name->setProperty("elides", true);
    setTextRole(name, TextRole::labelLarge, TextTone::ink);
    name->setText(m_cart->account->name);
    name->setMinimumWidth(24);  // a long name ends in an ellipsis where the chip meets the panel's edge
    name->setMaximumWidth(kChipNameWidth);
    row->addWidget(name);
    if (!m_locked) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("remove-customer"));
        remove->setIcon(posIcon(PosIcon::close));
        remove->setToolTip(QStringLiteral("Remove customer"));
        connect(remove, &QToolButton::clicked, this, [this] { unlink(); });
        row->addWidget(remove);
    } else {
        // Stands in for the button: with the right margin of 2 it makes 8, the same as on the
        // left.
        row->addSpacing(6);
    }
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

void CartListCustomerEdit::link(const Customer& customer)
{
    // The docket takes the customer's name, which fieldText() then shows as a blank field beside
    // the chip.
    change(customer, customer.name);
}

void CartListCustomerEdit::unlink()
{
    if (!m_cart)
        return;
    // A docket name typed by hand outlives the customer: unlinking A from a docket named "Table 4"
    // keeps "Table 4".
    QString text = m_cart->customer.value_or(QString());
    if (m_cart->account && text == m_cart->account->name)
        text.clear();   // the docket name was only the customer's own
    change(std::nullopt, text);
}

void CartListCustomerEdit::commitText(const QString& text)
{
    if (!m_cart)
        return;
    const std::optional<Customer> linked = m_cart->account;
    QString name = text;
    // An emptied field means the linked customer's own name again. Without a customer, the empty
    // text is passed on as it is.
    if (linked && name.isEmpty())
        name = linked->name;
    change(linked, name);
}

void CartListCustomerEdit::change(std::optional<Customer> customer, QString displayName)
{
    ProviderContainer& container = m_container;
    // Captures the container and not `this`, so the running task uses nothing of the widget. A
    // failure goes to the error handler given to m_tasks.
    m_tasks.start([&container, customer = std::move(customer), displayName = std::move(displayName)]() -> QCoro::Task<void> {
        // Locals live in the coroutine's frame across the co_await, while captures belong to the
        // lambda object. The name is wrapped even when empty, so the service gets an empty name
        // and not an absent one.
        const std::optional<Customer> chosen = customer;
        const std::optional<QString> shown = displayName;
        QCoro::Task<void> setting = container.read(cartServiceProvider).setCustomer(chosen, shown);
        co_await std::move(setting);
    });
}

}  // namespace brelvo
