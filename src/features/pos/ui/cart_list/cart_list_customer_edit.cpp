#include "features/pos/ui/cart_list/cart_list_customer_edit.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/pos_icon.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/connectivity/offline_error.h"
#include "core/theme/text_role.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/services/loyalty_redemption.h"
#include "features/customers/ui/customer_hooks.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/loyalty_redemption_service.h"
#include "utils/error_handlers.h"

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

QString rewardMoneyText(double amount)
{
    return QString::number(amount, 'f', 2);
}

CartRewardOffer valueOffer(ProviderContainer& container, const QString& customerName, const LoyaltyValueRewardOption& option)
{
    const QString value = rewardMoneyText(option.amount);
    const LoyaltyProgram program = option.program;
    return CartRewardOffer{
        .signature = option.signature(),
        .title = QStringLiteral("Reward ready: ") + program.name,
        .question = QStringLiteral("%1 has %2 stamps. Apply $%3 off this order?").arg(customerName).arg(option.stamps).arg(value),
        .actionLabel = QStringLiteral("Apply $") + value,
        .chipLabel = QStringLiteral("$%1 off").arg(value),
        .redeem = [&container, program]() -> QCoro::Task<void> {
            return container.read(loyaltyRedemptionServiceProvider).redeemValueReward(program);
        },
    };
}

CartRewardOffer itemOffer(ProviderContainer& container, const QString& customerName, const LoyaltyItemRewardOption& option)
{
    const LoyaltyProgram program = option.program;
    const CartItem line = option.line;
    QString label = program.rewardLabel.value_or(QString());
    if (label.isEmpty())
        label = line.name.value_or(QString());
    if (label.isEmpty())
        label = QStringLiteral("item");
    return CartRewardOffer{
        .signature = option.signature(),
        .title = QStringLiteral("Reward ready: ") + program.name,
        .question = QStringLiteral("%1 has %2 stamps. Make one %3 free?").arg(customerName).arg(option.stamps).arg(label),
        .actionLabel = QStringLiteral("Make it free"),
        .chipLabel = QStringLiteral("free ") + label,
        .redeem = [&container, program, line]() -> QCoro::Task<void> {
            return container.read(loyaltyRedemptionServiceProvider).redeemItemReward(program, line);
        },
    };
}

}  // namespace

// ---- the reward offers

CartLoyaltyRedeemer::CartLoyaltyRedeemer(ProviderContainer& container, QString customerId, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_customerId(std::move(customerId)),
      m_consumer(container),
      m_flow(new FlowLayout(6, 6, this)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CartLoyaltyRedeemer"); })
{
    setObjectName(QStringLiteral("cart-loyalty-redeemer"));
    m_flow->setContentsMargins(0, 0, 0, 0);
    const auto rebuildOn = [this](const auto&) { rebuild(); };
    m_consumer.watch(isOnlineProvider, rebuildOn);
    m_consumer.watch(cartProvider, rebuildOn);
    m_consumer.watch(loyaltyProgramsFutureProvider(true), rebuildOn);
    m_consumer.watch(customerLoyaltyEnrollmentsFutureProvider(m_customerId), rebuildOn);
}

CartLoyaltyRedeemer::~CartLoyaltyRedeemer() = default;

QList<CartRewardOffer> CartLoyaltyRedeemer::offers() const
{
    if (!m_container.read(isOnlineProvider))
        return {};
    const std::optional<Cart>* cart = m_container.read(cartProvider).latestValue();
    if (!cart || !*cart || !(*cart)->account)
        return {};
    const QList<LoyaltyProgram>* programs = m_container.read(loyaltyProgramsFutureProvider(true)).latestValue();
    const QList<LoyaltyEnrollment>* cards = m_container.read(customerLoyaltyEnrollmentsFutureProvider(m_customerId)).latestValue();
    if (!programs || !cards)
        return {};
    QList<LoyaltyProgram> itemPrograms;
    QList<LoyaltyProgram> valuePrograms;
    for (const LoyaltyProgram& program : *programs) {
        if (program.rewardKind == LoyaltyRewardKind::item)
            itemPrograms.append(program);
        else if (!program.voucherEnabled)
            valuePrograms.append(program);
    }
    const LoyaltyCards byProgramme = LoyaltyRedemptionEvaluator::byProgramme(*cards);
    const QString customerName = (*cart)->account->name;
    ProviderContainer& container = m_container;
    QList<CartRewardOffer> offers;
    for (const LoyaltyItemRewardOption& option : LoyaltyRedemptionEvaluator::availableItemRewards(**cart, byProgramme, itemPrograms))
        offers.append(itemOffer(container, customerName, option));
    for (const LoyaltyValueRewardOption& option :
         LoyaltyRedemptionEvaluator::availableValueRewards(**cart, byProgramme, valuePrograms))
        offers.append(valueOffer(container, customerName, option));
    return offers;
}

QList<QAbstractButton*> CartLoyaltyRedeemer::chips() const
{
    return m_chips;
}

void CartLoyaltyRedeemer::rebuild()
{
    const QList<CartRewardOffer> offered = offers();
    QSet<QString> signatures;
    for (const CartRewardOffer& offer : offered)
        signatures.insert(offer.signature);
    m_declined.intersect(signatures);
    m_applied.intersect(signatures);

    clearLayout(m_flow);
    m_chips.clear();
    std::optional<QString> toAsk;
    for (const CartRewardOffer& offer : offered) {
        if (m_applied.contains(offer.signature))
            continue;
        if (!toAsk && !m_declined.contains(offer.signature))
            toAsk = offer.signature;
        auto* chip = new QPushButton(posIcon(PosIcon::giftCard, TextTone::accent), QStringLiteral("Redeem: ") + offer.chipLabel);
        chip->setObjectName(QStringLiteral("cart-reward-chip"));
        chip->setProperty("variant", "outlined");
        chip->setEnabled(!m_prompting);
        const QString signature = offer.signature;
        connect(chip, &QPushButton::clicked, this, [this, signature] { promptNext(signature); });
        m_flow->addWidget(chip);
        m_chips.append(chip);
    }
    setVisible(!m_chips.isEmpty());
    if (!toAsk || m_prompting || m_scheduled)
        return;
    m_scheduled = true;
    const QString signature = *toAsk;
    QTimer::singleShot(0, this, [this, signature] {
        m_scheduled = false;
        promptNext(signature);
    });
}

bool CartLoyaltyRedeemer::isTopmost() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == window();
}

void CartLoyaltyRedeemer::promptNext(const QString& signature)
{
    if (m_prompting || !isTopmost())
        return;
    m_tasks.start(ask(signature));
}

QCoro::Task<void> CartLoyaltyRedeemer::ask(QString signature)
{
    const CancellationToken alive = m_tasks.token();
    m_prompting = true;
    for (QAbstractButton* chip : m_chips)
        chip->setEnabled(false);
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
        if (answer != true) {
            m_declined.insert(signature);
        } else {
            std::exception_ptr failure;
            try {
                QCoro::Task<void> redeeming = offer->redeem();
                co_await std::move(redeeming);
            } catch (...) {
                failure = std::current_exception();
            }
            if (alive.isCancelled())
                co_return;
            if (failure) {
                m_declined.insert(signature);
                const QString title = QStringLiteral("Could not redeem reward");
                QCoro::Task<void> telling = showExceptionAlertDialog(this, title, failure);
                co_await std::move(telling);
                if (alive.isCancelled())
                    co_return;
            } else {
                m_applied.insert(signature);
            }
        }
    }
    m_prompting = false;
    rebuild();
}

// ---- the stamps

LoyaltyStatusChips::LoyaltyStatusChips(ProviderContainer& container, QString customerId, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_customerId(std::move(customerId)),
      m_consumer(container),
      m_flow(new FlowLayout(6, 6, this))
{
    setObjectName(QStringLiteral("cart-loyalty-stamps"));
    m_flow->setContentsMargins(0, 0, 0, 0);
    const auto rebuildOn = [this](const auto&) { rebuild(); };
    m_consumer.watch(loyaltyProgramsFutureProvider(true), rebuildOn);
    m_consumer.watch(customerLoyaltyEnrollmentsFutureProvider(m_customerId), rebuildOn);
}

QStringList LoyaltyStatusChips::texts() const
{
    QStringList texts;
    for (int i = 0; i < m_flow->count(); ++i)
        if (QWidget* widget = m_flow->itemAt(i)->widget()) {
            if (auto* label = qobject_cast<QLabel*>(widget))
                texts.append(label->text());
            else if (auto* notice = qobject_cast<NeedsInternet*>(widget))
                texts.append(notice->text());
        }
    return texts;
}

void LoyaltyStatusChips::rebuild()
{
    clearLayout(m_flow);
    const AsyncValue<QList<LoyaltyEnrollment>>& cards = m_container.read(customerLoyaltyEnrollmentsFutureProvider(m_customerId));
    const AsyncValue<QList<LoyaltyProgram>>& programs = m_container.read(loyaltyProgramsFutureProvider(true));
    const QList<LoyaltyProgram>* known = programs.latestValue();
    if (!cards.latestValue()) {
        const std::exception_ptr failure = cards.latestError();
        if (known && !known->isEmpty() && failure && isOfflineError(failure))
            m_flow->addWidget(new NeedsInternet(QStringLiteral("show loyalty stamps"), true));
        setVisible(m_flow->count() > 0);
        return;
    }
    if (known) {
        for (const LoyaltyEnrollment& card : *cards.latestValue()) {
            if (!card.enrolled)
                continue;
            for (const LoyaltyProgram& program : *known) {
                if (program.id != card.programId)
                    continue;
                auto* chip = new QLabel(QStringLiteral("%1: %2/%3").arg(program.name).arg(card.stamps).arg(program.threshold));
                chip->setProperty("chip", true);
                setTextRole(chip, TextRole::labelMedium, TextTone::ink);
                m_flow->addWidget(chip);
            }
        }
    }
    setVisible(m_flow->count() > 0);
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
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

CartListCustomerEdit::~CartListCustomerEdit() = default;

QString CartListCustomerEdit::fieldText(const Cart& cart)
{
    const QString text = cart.customer.value_or(QString());
    if (cart.account && text == cart.account->name)
        return {};
    return text;
}

QAbstractButton* CartListCustomerEdit::removeCustomerButton() const
{
    return m_chip ? m_chip->findChild<QAbstractButton*>(QStringLiteral("remove-customer")) : nullptr;
}

void CartListCustomerEdit::setCart(const Cart& cart, bool locked)
{
    const bool fresh = !m_cart || m_cart->id != cart.id;
    const bool relooked = fresh || m_cart->account != cart.account || m_locked != locked;
    m_cart = cart;
    m_locked = locked;
    if (fresh) {
        rebuildField();   // a new cart starts a fresh field
    } else {
        m_field->setText(fieldText(cart));
        if (relooked) {
            const bool linked = cart.account.has_value();
            m_field->setSuggestionsEnabled(!linked && !locked);
            m_field->setReadOnly(locked);
            m_field->setHintText(locked   ? std::nullopt
                                 : linked ? std::optional(QStringLiteral("Different name for the docket"))
                                          : std::optional(QStringLiteral("Name, or find a customer")));
            m_chip = makeChip();
            m_field->setPrefix(m_chip);
        }
    }

    const std::optional<QString> customerId = cart.account ? std::optional(cart.account->id) : std::nullopt;
    const auto shownFor = [](QObject* widget) { return widget ? widget->property("customerId").toString() : QString(); };
    if (!customerId || shownFor(m_stamps) != *customerId) {
        delete m_stamps;
        m_stamps = nullptr;
        if (customerId) {
            m_stamps = new LoyaltyStatusChips(m_container, *customerId);
            m_stamps->setProperty("customerId", *customerId);
            m_column->addWidget(m_stamps);
        }
    }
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
    delete m_field;
    m_chip = nullptr;
    const bool linked = m_cart->account.has_value();
    m_chip = makeChip();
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
                              .prefix = m_chip,
                              .textPixelSize = 20,
                              .underlineOnly = true,
                          });
    m_field->setProperty("cartId", m_cart->id);
    m_column->insertWidget(0, m_field);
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
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("linked-customer-name"));
    setTextRole(name, TextRole::labelLarge, TextTone::ink);
    name->setText(name->fontMetrics().elidedText(m_cart->account->name, Qt::ElideRight, kChipNameWidth));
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
        row->addSpacing(6);
    }
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

void CartListCustomerEdit::link(const Customer& customer)
{
    change(customer, customer.name);
}

void CartListCustomerEdit::unlink()
{
    if (!m_cart)
        return;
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
    if (linked && name.isEmpty())
        name = linked->name;
    change(linked, name);
}

void CartListCustomerEdit::change(std::optional<Customer> customer, QString displayName)
{
    ProviderContainer& container = m_container;
    m_tasks.start([&container, customer = std::move(customer), displayName = std::move(displayName)]() -> QCoro::Task<void> {
        const std::optional<Customer> chosen = customer;
        const std::optional<QString> shown = displayName;
        QCoro::Task<void> setting = container.read(cartServiceProvider).setCustomer(chosen, shown);
        co_await std::move(setting);
    });
}

}  // namespace brelvo
