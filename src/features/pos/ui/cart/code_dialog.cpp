/*
 * Runs the dialog in which staff redeem an ad code for a sale or take the present one off. A typed
 * or tapped code goes through apply() into a coroutine that redeems it, then puts the offer on the
 * cart through the cart service. If the cart refuses the offer, or the dialog was closed
 * meanwhile, the use is given back. A busy flag blocks a second redemption and disables the
 * controls other than Cancel and the field. The function at the end shows the dialog, feeds it
 * campaigns and deletes it.
 */
#include "features/pos/ui/cart/code_dialog.h"

#include "base/clock_provider.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/till_codes_repository.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/ui/cart/amount_entry.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

// The cart and the time are taken once, so campaigns are judged by the moment the dialog opened,
// however often the list is read again. The container is kept by reference and has to outlive the
// dialog.
CodeDialog::CodeDialog(ProviderContainer& container, Cart cart, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_container(container), m_cart(std::move(cart)),
      m_now(container.read(clockProvider).now()),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "code from an ad"); })
{
    QFrame* card = inWindowCard(this);
    setModal(true);
    setWindowTitle(QStringLiteral("Code from an ad"));
    card->setFixedWidth(360);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(dialogHeading(windowTitle()));
    setupIntro(column);
    setupRunning(column);
    setupField(column);
    setupActions(column);
    // `finished` comes on accept and on reject. The flag tells a redemption still under way that
    // the dialog was closed, even while the object itself still exists.
    connect(this, &QDialog::finished, this, [this] { m_closed = true; });
}

// What a code is for, and the code already on the sale.
void CodeDialog::setupIntro(QVBoxLayout* column)
{
    auto* intro = new QLabel(QStringLiteral("When a customer has a code from one of your ads, flyers or posts, enter it "
                                            "here to give them its discount."));
    intro->setWordWrap(true);
    setTextTone(intro, TextTone::muted);
    column->addWidget(intro);

    // Without an offer the label is never made and its pointer stays null.
    if (m_cart.offer) {
        m_onThisSale = new QLabel(QStringLiteral("On this sale: ") + m_cart.offer->label() + QStringLiteral(", ")
                                  + m_cart.offer->headline() + QStringLiteral("."));
        m_onThisSale->setObjectName(QStringLiteral("code-on-this-sale"));
        m_onThisSale->setWordWrap(true);
        setTextRole(m_onThisSale, TextRole::titleMedium, TextTone::ink);
        column->addWidget(m_onThisSale);
    }
}

// The campaigns running now, as chips filled in once they are read.
void CodeDialog::setupRunning(QVBoxLayout* column)
{
    m_runningHeading = new QLabel(QStringLiteral("Running now:"));
    setTextRole(m_runningHeading, TextRole::labelMedium, TextTone::muted);
    // Heading and chip box stay hidden until setCampaigns has at least one chip to show, so an
    // empty or slow list leaves no gap.
    m_runningHeading->hide();
    column->addWidget(m_runningHeading);
    m_chipBox = new QWidget;
    auto* chipRow = new FlowLayout(8, 8, m_chipBox);
    chipRow->setContentsMargins(0, 0, 0, 0);
    // Filled here because it needs the layout. setCampaigns, setBusy and campaignChips()
    // dereference it, so this step must come before them.
    m_chips.emplace(chipRow);
    m_chipBox->hide();
    column->addWidget(m_chipBox);
}

// The code typed and its refusal.
void CodeDialog::setupField(QVBoxLayout* column)
{
    m_fieldLabel = new QLabel(m_cart.offer ? QStringLiteral("A different code") : QStringLiteral("Code the customer gives you"));
    setTextRole(m_fieldLabel, TextRole::labelMedium, TextTone::muted);
    column->addWidget(m_fieldLabel);
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("code-field"));
    // These are hints to an on-screen keyboard; they do not change or restrict the text itself.
    m_code->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    connect(m_code, &QLineEdit::returnPressed, this, &CodeDialog::apply);
    column->addWidget(m_code);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("code-error"));
    m_error->setWordWrap(true);
    setTextTone(m_error, TextTone::danger);
    // Three lines at most, so a long refusal cannot keep stretching the card.
    m_error->setMaximumHeight(m_error->fontMetrics().lineSpacing() * 3);
    m_error->hide();
    column->addWidget(m_error);
}

// Remove code, Cancel and Apply with its spinner.
void CodeDialog::setupActions(QVBoxLayout* column)
{
    if (m_cart.offer) {
        // A row of its own: the three buttons do not fit the card's width side by side.
        m_remove = new QPushButton(QStringLiteral("Remove code"));
        m_remove->setObjectName(QStringLiteral("code-remove"));
        m_remove->setProperty("variant", "text");
        m_remove->setAutoDefault(false);
        connect(m_remove, &QPushButton::clicked, this, [this] { m_tasks.start(removeCode()); });
        column->addWidget(m_remove, 0, Qt::AlignLeft);
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setProperty("variant", "text");
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_apply = new QPushButton(QStringLiteral("Apply"));
    m_apply->setObjectName(QStringLiteral("code-apply"));
    // The field's returnPressed already calls apply(), so Enter needs no auto-default button.
    m_apply->setAutoDefault(false);
    // Holds the width the button has with its text, because setBusy empties the text while the
    // spinner shows and the button would shrink.
    m_apply->setMinimumWidth(m_apply->sizeHint().width());
    connect(m_apply, &QPushButton::clicked, this, &CodeDialog::apply);
    actions->addWidget(m_apply);
    // A child of the button outside of a layout, so setBusy has to centre it by hand.
    m_spinner = new ProgressSpinner(18, m_container.read(clockProvider), m_apply);
    m_spinner->setTone(TextTone::inherit);
    m_spinner->hide();
    column->addLayout(actions);
}

void CodeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_code->setFocus();
}

void CodeDialog::setCampaigns(const QList<Campaign>& campaigns)
{
    // A campaign still running keeps its chip, so a list read again moves nothing under a finger.
    const QString current = m_cart.offer ? m_cart.offer->label() : QString();
    QList<CampaignChip> looks;
    for (const Campaign& campaign : campaigns) {
        // The code already on the sale gets no chip. The live-offer test also has to come before
        // the lines below, which dereference the campaign's offer.
        if (!campaign.hasLiveOffer(m_now) || campaign.code() == current)
            continue;
        looks.append(
            {campaign.code(), campaign.code() + QStringLiteral("  ") + campaign.offer->headline(), campaign.name});
    }
    // Chips are matched by code, and the callback builds the button for a look. One built during a
    // redemption starts disabled, as setBusy has already gone over the others.
    const QList<QAbstractButton*> chips =
        m_chips->set(looks, &CampaignChip::code, [this](const CampaignChip& look) -> QAbstractButton* {
            auto* chip = new PosChip(look.text, m_chipBox);
            chip->setShowsTick(false);
            chip->setToolTip(look.tooltip);
            chip->setEnabled(!m_busy);
            connect(chip, &QAbstractButton::clicked, this, [this, code = look.code] {
                if (m_busy)
                    return;
                // A tap takes the same path as typing, so the field shows which code a refusal
                // belongs to.
                m_code->setText(code);
                apply();
            });
            return chip;
        });
    m_runningHeading->setVisible(!chips.isEmpty());
    m_chipBox->setVisible(!chips.isEmpty());
}

void CodeDialog::apply()
{
    // Return, the Apply button and the chips all end up here, so this one check covers them. A
    // blank field, a missing site or a running redemption returns without a message.
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    const QString code = m_code->text().trimmed();
    if (m_busy || !siteId || code.isEmpty())
        return;
    setBusy(true);
    // Takes away the refusal of an earlier try before the new one starts.
    setError({});
    m_tasks.start(redeemAndApply(*siteId, code));
}

// Both strings come by value, so the coroutine owns them across its waits. The order matters:
// redeem first, then apply, and give the use back if applying fails. Failures along the way are
// gathered into one sentence that is shown only if the dialog is still alive.
QCoro::Task<void> CodeDialog::redeemAndApply(QString siteId, QString code)
{
    // Only these are used once the first wait began: the dialog may be gone by then.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const QString cartId = m_cart.id;
    const std::optional<Customer> customer = m_cart.account;
    std::optional<QString> failure;
    try {
        TillCodesRepository& codes = container.read(tillCodesRepositoryProvider);
        std::optional<CartOffer> redeemed;
        std::optional<CartOffer> heldUse;
        try {
            redeemed = co_await codes.redeem(cartId, customer, code, siteId);
        } catch (const CodeUseUnknown& unknown) {
            // The handler only notes what happened, because C++ does not allow co_await inside a
            // catch block; the waiting is done after it.
            failure = unknown.userMessage();
            heldUse = unknown.use;
        }
        if (heldUse) {
            // The use may stand: the sale keeps it, to give it back if it ends without the offer.
            co_await container.read(cartServiceProvider).holdCodeUse(*heldUse);
            // Goes to the outer handler, so an uncertain use is reported the same way as a plain
            // refusal.
            throw CodeProblem(*failure);
        }
        // Reached only when redeem returned an offer, as its failures have thrown by now. In the
        // test that follows, the token comes first: m_closed is a member and may be read only
        // while the dialog exists.
        const CartOffer offer = *redeemed;
        // Closed meanwhile: the code was not wanted after all, so its use goes back.
        if (alive.isCancelled() || m_closed) {
            co_await codes.giveBack(siteId, offer);
            co_return;
        }
        std::exception_ptr refused;
        try {
            co_await container.read(cartServiceProvider).applyCode(offer);
        } catch (...) {
            // Kept and thrown again below, so that the use can be given back with a co_await
            // outside the handler.
            refused = std::current_exception();
        }
        if (refused) {
            co_await codes.giveBack(siteId, offer);
            std::rethrow_exception(refused);
        }
    } catch (...) {
        failure = staffSentence(std::current_exception(), QStringLiteral("Couldn't apply the code."), lcPos());
    }
    // From here on members are touched, so a cancelled token must end the coroutine first.
    if (alive.isCancelled())
        co_return;
    setBusy(false);
    if (failure)
        setError(*failure);
    else
        accept();
}

QCoro::Task<void> CodeDialog::removeCode()
{
    const CancellationToken alive = m_tasks.token();
    // A failure is not caught here: it skips accept(), so the dialog stays open, and goes to the
    // error handler given to m_tasks.
    co_await m_container.read(cartServiceProvider).removeCode();
    if (!alive.isCancelled())
        accept();
}

void CodeDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_apply->setEnabled(!busy);
    m_apply->setText(busy ? QString() : QStringLiteral("Apply"));
    // Worked out on each call, since the button has its final size only after layout. A button 80
    // wide and a spinner 18 wide give x = 31.
    m_spinner->move((m_apply->width() - m_spinner->width()) / 2, (m_apply->height() - m_spinner->height()) / 2);
    m_spinner->setVisible(busy);
    // Null when the sale had no offer at opening.
    if (m_remove)
        m_remove->setEnabled(!busy);
    for (QAbstractButton* chip : m_chips->widgets())
        chip->setEnabled(!busy);
}

void CodeDialog::setError(const QString& text)
{
    // Empty text hides the label, so it takes no room in the column.
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QCoro::Task<void> showCodeDialog(ProviderContainer& container, QWidget* context, Cart cart)
{
    // A guarded pointer, because the dialog is a child of the context's window and can be
    // destroyed with it during the wait.
    QPointer<CodeDialog> dialog = new CodeDialog(container, std::move(cart), context);
    // A list that is loading or has failed counts as empty, which hides the chips while typing a
    // code still works.
    const auto showCampaigns = [dialog](const AsyncValue<QList<Campaign>>& campaigns) {
        if (dialog)
            dialog->setCampaigns(campaigns.hasValue() ? campaigns.value() : QList<Campaign>());
    };
    // Must stay a named local: the subscription is held for as long as the dialog is awaited.
    const ProviderSubscription watching = container.listen(campaignsProvider, showCampaigns);
    // Shows what is already loaded at once, without waiting for the next change.
    showCampaigns(container.read(campaignsProvider));
    co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo
