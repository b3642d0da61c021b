/*
 * Draws the freight page from the recent deliveries: a headline rate, a trend, a row per supplier
 * and a row per docket. The constructor builds the widgets once, then watches the deliveries and
 * the tax rates, and redraw fills the same widgets again when either changes. Pulling down calls
 * refresh, which only invalidates the deliveries; the watch brings the new figures in. The rates
 * come from FreightRateService, while the free functions here turn rates and purchases into text
 * and rows without touching the screen.
 */
#include "features/inventory/ui/costing/freight_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/pull_to_refresh.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/costing/freight_rate_service.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>

namespace brelvo {

namespace {

// Reads the stamp with milliseconds first, then as plain ISO. A missing or unreadable stamp gives
// none, so freightDockets drops the delivery and freightDocketRow leaves the date out.
std::optional<QDateTime> deliveryReceivedAt(const Purchase& delivery)
{
    if (!delivery.receivedAt)
        return std::nullopt;
    QDateTime at = QDateTime::fromString(*delivery.receivedAt, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(*delivery.receivedAt, Qt::ISODate);
    return at.isValid() ? std::optional(at) : std::nullopt;
}

QLabel* freightHeading(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    return label;
}

}  // namespace

// Zero is a rate like another and reads "0.0%"; the dash stands only for no rate. 2.46 reads
// "2.5%".
QString freightPercentText(std::optional<double> percent)
{
    return percent ? QString::number(*percent, 'f', 1) + QStringLiteral("%") : QStringLiteral("—");
}

std::optional<QString> freightTrendText(const FreightRate& before, const FreightRate& last)
{
    const std::optional<double> was = before.percent();
    const std::optional<double> now = last.percent();
    // With neither rate there is nothing to compare, and none makes redraw hide the whole row.
    // Past this check a missing earlier rate means the later one is there, so 2.5 alone reads
    // "Last 30 days: 2.5%. Nothing recorded in the 30 before that."
    if (!was && !now)
        return std::nullopt;
    const QString lastText = now ? QString::number(*now, 'f', 1) : QStringLiteral("—");
    if (!was)
        return QStringLiteral("Last 30 days: ") + lastText + QStringLiteral("%. Nothing recorded in the 30 before that.");
    return QStringLiteral("Last 30 days ") + lastText + QStringLiteral("%, the 30 before ") + QString::number(*was, 'f', 1)
           + QStringLiteral("%.");
}

QList<Purchase> freightDockets(const QList<Purchase>& deliveries, const QDateTime& nowUtc)
{
    // The window is counted back in UTC and its far edge is left out: a delivery exactly
    // windowDays old no longer shows.
    const QDateTime from = nowUtc.toUTC().addDays(-FreightRateService::windowDays);
    QList<Purchase> kept;
    for (const Purchase& delivery : deliveries) {
        // Freight typed as 0 still makes a docket; only a delivery with no figure at all is
        // skipped.
        if (delivery.status != PurchaseStatus::received || !delivery.freight)
            continue;
        const std::optional<QDateTime> at = deliveryReceivedAt(delivery);
        if (at && at->toUTC() > from)
            kept.append(delivery);
    }
    // Compares the stored text, which follows time as long as the stamps share a format and
    // offset; equal stamps keep their incoming order.
    std::stable_sort(kept.begin(), kept.end(), [](const Purchase& a, const Purchase& b) {
        return a.receivedAt.value_or(QString()) > b.receivedAt.value_or(QString());
    });
    return kept;
}

StockRowLook freightDocketRow(const Purchase& delivery, double defaultRate, const CurrencyFormatter& money)
{
    const double typed = delivery.freight.value_or(0);
    // Freight typed with tax included has the tax taken out at the default rate before it is shown
    // or compared: 110 at 10 % becomes 110 / 1.1 = 100. Otherwise the typed figure stands.
    const double freight = delivery.taxInclusive ? typed / (1 + defaultRate / 100) : typed;
    const double goods = delivery.total();
    QStringList title;
    for (const std::optional<QString>& part : {delivery.supplier, delivery.invoiceNumber})
        if (part && !part->trimmed().isEmpty())
            title.append(part->trimmed());
    QStringList subtitle;
    if (const std::optional<QDateTime> at = deliveryReceivedAt(delivery))
        subtitle.append(formatDate(at->toLocalTime()));
    subtitle.append(money.format(freight) + QStringLiteral(" freight"));
    if (delivery.freightNote && !delivery.freightNote->trimmed().isEmpty())
        subtitle.append(delivery.freightNote->trimmed());
    // The share is freight over goods: 100 on 2000 gives "5.0%". Without goods there is nothing to
    // divide by, so the row says "freight only".
    return StockRowLook{.key = QStringLiteral("freight-docket-") + delivery.id,
                        .title = title.join(QStringLiteral(" · ")),
                        .subtitle = subtitle.join(QStringLiteral(" · ")),
                        .figures = {RowText{goods > 0 ? freightPercentText(freight / goods * 100) : QStringLiteral("freight only")}},
                        .tappable = false};
}

// An empty name gets its own wording and a key ending in "none". The counts show how much of the
// rate rests on recorded freight: "3 of 5 deliveries" means two gave no figure.
StockRowLook freightSupplierRow(const FreightRate& rate, const QString& name)
{
    return StockRowLook{.key = QStringLiteral("freight-supplier-") + (name.isEmpty() ? QStringLiteral("none") : name),
                        .title = name.isEmpty() ? QStringLiteral("No supplier named") : name,
                        .subtitle = QStringLiteral("%1 of %2 deliveries").arg(rate.withFreight).arg(rate.deliveries),
                        .figures = {RowText{freightPercentText(rate.percent()), RowTone::ink, true}},
                        .tappable = false};
}

FreightScreen::FreightScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(screens::freightScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Freight"), this));

    // redraw writes to the labels and lists made here, so this comes before the watches and before
    // the first redraw.
    setupBody(outer);
    m_consumer.watch(freightWindowPurchasesFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(taxRatesProvider, [this](const auto&) { redraw(); });
    redraw();
}

// The figures, or the note that there are none yet, over the reminder that freight changes no cost.
void FreightScreen::setupBody(QVBoxLayout* outer)
{
    auto* scroll = clearScrollArea(QString(), Qt::Vertical);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The figures and the empty note sit in the same column, and redraw shows one or the other,
    // never both.
    setupFigures(column);
    m_nothingYet =
        new QLabel(QStringLiteral("No delivery in the last 90 days recorded what freight cost. Type it into the "
                                  "Freight field when you save one, and the rate builds itself."));
    m_nothingYet->setObjectName(QStringLiteral("freight-nothing-yet"));
    m_nothingYet->setWordWrap(true);
    m_nothingYet->setAlignment(Qt::AlignCenter);
    setTextRole(m_nothingYet, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(m_nothingYet);
    column->addSpacing(24);
    column->addWidget(
        noteLabel(QStringLiteral("Freight is never added to what your stock is worth. It is shown as a rate "
                                 "so you can price with it, and nothing here changes a cost.")));
    column->addStretch(1);
    scroll->setWidget(new ResponsiveCenter(body, 720, QMargins(16, 16, 16, 16)));
    outer->addWidget(scroll, 1);
    new PullToRefresh(scroll, [this] { refresh(); });
}

// The headline rate, its trend, and the suppliers and dockets behind it.
void FreightScreen::setupFigures(QVBoxLayout* column)
{
    // One holder for the headline, the trend and both lists, so redraw hides them all with a
    // single call.
    m_figures = new QWidget;
    auto* figures = new QVBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(0);
    setupHeadline(figures);
    m_trendRow = new QWidget;
    m_trendRow->setObjectName(QStringLiteral("freight-trend"));
    auto* trendRow = new QHBoxLayout(m_trendRow);
    trendRow->setContentsMargins(0, 0, 0, 0);
    trendRow->setSpacing(8);
    m_trendIcon = new QLabel;
    m_trendIcon->setFixedSize(18, 18);
    trendRow->addWidget(m_trendIcon, 0, Qt::AlignTop);
    m_trend = noteLabel(QString());
    setTextRole(m_trend, TextRole::bodyMedium, TextTone::muted);
    trendRow->addWidget(m_trend, 1);
    figures->addWidget(m_trendRow);
    figures->addSpacing(24);
    figures->addWidget(freightHeading(QStringLiteral("By supplier")));
    figures->addSpacing(8);
    m_suppliers = new StockRowList({});
    m_suppliers->setObjectName(QStringLiteral("freight-suppliers"));
    m_suppliers->setFitsRows(true);
    figures->addWidget(m_suppliers);
    figures->addSpacing(24);
    figures->addWidget(freightHeading(QStringLiteral("The dockets behind it")));
    figures->addSpacing(8);
    m_dockets = new StockRowList({});
    m_dockets->setObjectName(QStringLiteral("freight-dockets"));
    m_dockets->setFitsRows(true);
    figures->addWidget(m_dockets);
    column->addWidget(m_figures);
}

// Adds the card with the rate, the sums behind it and the coverage line. The texts stay empty
// until redraw fills them.
void FreightScreen::setupHeadline(QVBoxLayout* figures)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("freight-headline"));
    card->setProperty("card", true);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(4);
    m_headline = new QLabel;
    m_headline->setWordWrap(true);
    setTextRole(m_headline, TextRole::headlineSmall, TextTone::ink);
    cardColumn->addWidget(m_headline);
    m_headlineNote = noteLabel(QString());
    setTextRole(m_headlineNote, TextRole::bodyMedium, TextTone::muted);
    cardColumn->addWidget(m_headlineNote);
    m_coverage = new QLabel;
    m_coverage->setObjectName(QStringLiteral("freight-coverage"));
    m_coverage->setWordWrap(true);
    setTextRole(m_coverage, TextRole::bodySmall, TextTone::statusActionRequired);
    cardColumn->addWidget(m_coverage);
    figures->addWidget(card);
    figures->addSpacing(16);
}

// Touches no widget: the watch set in the constructor calls redraw when the deliveries change.
void FreightScreen::refresh()
{
    m_container.invalidate(freightWindowPurchasesFutureProvider);
}

void FreightScreen::redraw()
{
    // Deliveries still loading or failed count as none.
    const QList<Purchase>* loaded = m_container.read(freightWindowPurchasesFutureProvider).valueOrNull();
    const QList<Purchase> deliveries = loaded ? *loaded : QList<Purchase>{};
    const double rate = m_container.read(taxRatesProvider).defaultRate();
    const FreightRateService& service = m_container.read(freightRateServiceProvider);
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    const FreightRate overall = service.overlay(deliveries, rate);
    // Without goods there is no share to show. The early return leaves earlier texts as they were,
    // behind the hidden holder.
    const bool shows = overall.goods > 0;
    m_figures->setVisible(shows);
    m_nothingYet->setVisible(!shows);
    if (!shows)
        return;
    m_headline->setText(freightPercentText(overall.percent()) + QStringLiteral(" of what you buy"));
    m_headlineNote->setText(money.format(overall.freight) + QStringLiteral(" of freight on ") + money.format(overall.goods)
                            + QStringLiteral(" of goods, over 90 days."));
    // Shown only when some deliveries gave no freight: 7 of 10 shows the line, 10 of 10 hides it.
    m_coverage->setVisible(overall.withFreight < overall.deliveries);
    m_coverage->setText(QStringLiteral("From %1 of %2 deliveries -- the rest did not say what freight cost.")
                            .arg(overall.withFreight)
                            .arg(overall.deliveries));

    const auto [before, last] = service.trend(deliveries, rate);
    const std::optional<QString> trend = freightTrendText(before, last);
    m_trendRow->setVisible(trend.has_value());
    if (trend) {
        m_trend->setText(*trend);
        // Freight taking a larger share is the bad case, so a rise gets the up arrow and the
        // danger tone. No earlier rate gives the neutral mark, and this is tested first because
        // the next test reads the earlier rate. A missing later rate counts as 0 there.
        PosIcon icon = PosIcon::arrowDownward;
        TextTone tone = TextTone::statusPass;
        if (!before.percent()) {
            icon = PosIcon::remove;
            tone = TextTone::muted;
        } else if (last.percent().value_or(0) > *before.percent()) {
            icon = PosIcon::arrowUpward;
            tone = TextTone::danger;
        }
        // The name ends in none, up or down, so it tells the direction along with the icon.
        m_trendIcon->setObjectName(QStringLiteral("freight-trend-") + (icon == PosIcon::remove ? "none"
                                                                       : icon == PosIcon::arrowUpward ? "up" : "down"));
        m_trendIcon->setPixmap(posIcon(icon, tone).pixmap(18, 18));
    }

    QList<StockRowLook> suppliers;
    // The same tax rate goes into the headline, the trend, the suppliers and the dockets, so their
    // figures rest on one basis.
    for (const auto& [supplierRate, name] : service.bySupplier(deliveries, rate))
        suppliers.append(freightSupplierRow(supplierRate, name));
    m_suppliers->setRows(suppliers);
    QList<StockRowLook> dockets;
    for (const Purchase& delivery : freightDockets(deliveries, m_container.read(clockProvider).nowUtc()))
        dockets.append(freightDocketRow(delivery, rate, money));
    m_dockets->setRows(dockets);
    // New rows can change the height the lists ask for; this has the layout ask again.
    m_suppliers->updateGeometry();
    m_dockets->updateGeometry();
}

}  // namespace brelvo
