/*
 * Draws one customer as a card with name, balance, phone, account badge and nearest loyalty
 * programme, and runs a callback when it is tapped. The constructor lays out the fixed parts from
 * its own copy of the customer, while the loyalty block is thrown away and rebuilt by
 * `showLoyalty` as the watched summaries change. Both rely on the column ending in a stretch,
 * before which the block is inserted. Mouse and keyboard lead to the same callback, and without
 * one the card leaves those events to `QFrame`.
 */
#include "features/customers/ui/customers/customer_card.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "features/customers/services/loyalty/loyalty_summaries.h"
#include "features/customers/ui/loyalty/loyalty_icons.h"
#include "features/customers/ui/loyalty/loyalty_progress_indicator.h"
#include "utils/currency_formatter.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {

// A one-line label that ends in an ellipsis where its text does not fit.
class CustomerCardElidedLabel : public QLabel {
public:
    explicit CustomerCardElidedLabel(QString text) : m_full(std::move(text))
    {
        // Plain text keeps a name that contains something like "<b>" from being read as markup.
        setTextFormat(Qt::PlainText);
        setText(m_full);
        setToolTip(m_full);
        setMinimumWidth(0);
        // With its width hint ignored, the label takes whatever the layout gives it instead of
        // asking for the full text's width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // A zero width lets the layout squeeze the label below its text, which is what makes the
    // ellipsis possible; the height is still the label's own.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Shortened from `m_full`, not from the current text, so a label that grows again gets its
        // lost letters back. The text is set only when it differs, as setting it asks for a new
        // layout and could bring another resize.
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, width());
        if (shown != text())
            setText(shown);
    }

private:
    QString m_full;
};

// The account badge: a small rounded pill in the accent tint with a wallet and "Account".
class CustomerAccountFlag : public QWidget {
public:
    CustomerAccountFlag()
    {
        setObjectName(QStringLiteral("customer-account-flag"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 3, 10, 3);
        row->setSpacing(4);
        row->addWidget(new IconView(posIcon(PosIcon::wallet, TextTone::accent), 14));
        auto* text = new QLabel(QStringLiteral("Account"));
        setTextRole(text, TextRole::labelSmall, TextTone::ink, QFont::Medium);
        row->addWidget(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = PosTokensContext::of(this).accent;
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // A radius of half the height makes the ends half circles: a pill 20 high gets corners of
        // 10.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

}  // namespace

CustomerCard::CustomerCard(ProviderContainer& container, Customer customer, std::function<void()> onTap,
                           QWidget* parent)
    : QFrame(parent),
      m_customer(std::move(customer)),
      m_onTap(std::move(onTap)),
      m_column(new QVBoxLayout(this)),
      m_consumer(container)
{
    setObjectName(QStringLiteral("customer-card"));
    setProperty("card", true);
    setAccessibleName(m_customer.name);
    // Only a card with a callback shows the hand and can be reached with the Tab key; a click
    // doesn't move the focus to it.
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    m_column->setContentsMargins(16, 12, 16, 12);
    m_column->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* name = new CustomerCardElidedLabel(m_customer.name);
    name->setObjectName(QStringLiteral("customer-card-name"));
    setTextRole(name, TextRole::titleLarge);
    top->addWidget(name, 1);
    if (m_customer.accountEnabled) {
        // A missing balance counts as 0 and is shown in the muted tone. Above zero takes the pass
        // tone, below zero the fail tone.
        const double balance = m_customer.balance.value_or(0);
        auto* shown = new CustomerCardElidedLabel(container.read(currencyFormatterProvider).format(balance));
        shown->setObjectName(QStringLiteral("customer-card-balance"));
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Undoes the label's ignored width, so the balance asks for its natural width and the
        // name, with stretch 1, takes the rest.
        shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        const TextTone tone = balance > 0 ? TextTone::statusPass : balance < 0 ? TextTone::statusFail : TextTone::muted;
        setTextRole(shown, TextRole::titleLarge, tone);
        // Measured after the text role is set, since that decides the font. An amount 90 wide
        // keeps a minimum of 90 and is never shortened; one 200 wide may shrink to 140 and then
        // ends in an ellipsis.
        shown->setMinimumWidth(std::min(shown->fontMetrics().horizontalAdvance(shown->text()), 140));
        m_balance = shown;
        top->addWidget(shown, 0);
    }
    m_column->addLayout(top);

    // A number made only of spaces counts as none, so no bare "Ph: " line appears.
    if (m_customer.phone && !m_customer.phone->trimmed().isEmpty()) {
        auto* phone = new CustomerCardElidedLabel(QStringLiteral("Ph: ") + *m_customer.phone);
        phone->setObjectName(QStringLiteral("customer-card-phone"));
        setTextRole(phone, TextRole::bodyMedium, TextTone::muted);
        m_column->addWidget(phone);
    }
    if (m_customer.accountEnabled)
        m_column->addWidget(new CustomerAccountFlag, 0, Qt::AlignLeft);
    m_column->addStretch(1);

    // Comes last, because `showLoyalty` inserts before the stretch added just above.
    m_consumer.watch(customerLoyaltySummariesProvider, [this](const auto&) { showLoyalty(); });
}

void CustomerCard::showLoyalty()
{
    // Held as a local for the whole lookup, because `known` and `found` point into it.
    const auto summaries = m_consumer.container().read(customerLoyaltySummariesProvider);
    const QHash<QString, CustomerLoyaltySummary>* known = summaries.latestValue();
    std::optional<LoyaltyProgramProgress> nearest;
    int others = 0;
    if (known) {
        if (const auto found = known->constFind(m_customer.id); found != known->cend()) {
            nearest = found->nearest();
            others = found->otherCount();
        }
    }
    // Deleting the widget also removes it from the column and takes its children along. The
    // pointer is cleared because the method may return without building a new block: while no
    // summaries are known, or when this customer has no nearest programme.
    delete m_loyalty;
    m_loyalty = nullptr;
    if (!nearest)
        return;
    m_loyalty = new QWidget;
    m_loyalty->setObjectName(QStringLiteral("customer-card-loyalty"));
    auto* lines = new QVBoxLayout(m_loyalty);
    lines->setContentsMargins(0, 2, 0, 0);
    lines->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new IconView(posIcon(loyaltyIconOrDefault(nearest->program.icon), TextTone::muted), 16));
    auto* programme = new CustomerCardElidedLabel(nearest->program.name);
    setTextRole(programme, TextRole::bodySmall, TextTone::muted);
    heading->addWidget(programme, 1);
    lines->addLayout(heading);
    auto* progress = new QHBoxLayout;
    progress->setSpacing(6);
    progress->addWidget(new LoyaltyProgressIndicator(nearest->stamps, nearest->program.threshold, true), 1);
    if (others > 0) {
        auto* more = new QLabel(QStringLiteral("+%1").arg(others));
        more->setObjectName(QStringLiteral("customer-card-more"));
        setTextRole(more, TextRole::labelSmall, TextTone::muted);
        progress->addWidget(more);
    }
    lines->addLayout(progress);
    // Goes in just before the closing stretch: with name row, phone, badge and stretch the count
    // is 4, so the block lands at index 3.
    m_column->insertWidget(m_column->count() - 1, m_loyalty);
}

void CustomerCard::mousePressEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton) {
        event->accept();   // so the release comes here
        return;
    }
    QFrame::mousePressEvent(event);
}

void CustomerCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The release after a press this card took: the press may have landed on one of its parts.
    if (m_onTap && event->button() == Qt::LeftButton) {
        const std::function<void()> tap = m_onTap;   // the tap may take this card down
        // No member may be touched after this call, as the card may be gone; hence the direct
        // return.
        tap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void CustomerCard::keyPressEvent(QKeyEvent* event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        // Copied as in `mouseReleaseEvent`: destroying the card would otherwise destroy the
        // function while it runs.
        const std::function<void()> tap = m_onTap;
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace brelvo
