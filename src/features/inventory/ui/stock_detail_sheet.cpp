#include "features/inventory/ui/stock_detail_sheet.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "core/stock_money.h"
#include "core/tax_providers.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/product_cost_service.h"
#include "features/inventory/ui/stock_rows.h"
#include "features/inventory/ui/stock_section.h"
#include "utils/date_extensions.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace brelvo {

namespace {

const QString kUsePrefix = QStringLiteral("stock-detail-use-");

QLabel* figureLabel(const QString& text, bool bold)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::bodyMedium, bold ? TextTone::ink : TextTone::muted, bold ? QFont::Bold : QFont::Normal);
    return label;
}

QPushButton* outlinedButton(const QString& text, PosIcon icon, const QString& key)
{
    auto* button = new QPushButton(posIcon(icon), text);
    button->setObjectName(key);
    button->setProperty("variant", "outlined");
    button->setMinimumHeight(48);
    return button;
}

QString useName(const WhereUsed& use)
{
    return use.option ? use.product.name + QStringLiteral(" - ") + use.option->name : use.product.name;
}

}  // namespace

QList<StockFigure> stockDetailFigures(const StockItem& item, const std::optional<StockSummary>& summary,
                                      const StockMoney& money, const QTimeZone& zone)
{
    const double onHand = summary ? summary->onHand : 0;
    const double costValue = summary ? summary->costValue : 0;
    QString average = QStringLiteral("\u2014");
    if (onHand > 0 && costValue > 0) {
        const StockMoney forItem = money.forItem(item.taxRate);
        average = QStringLiteral("$") + QString::number(forItem.show(costValue / onHand), 'f', 2) + QStringLiteral(" / ")
                  + label(item.baseUnit) + QStringLiteral(" ") + forItem.suffix();
    } else if (onHand > 0) {
        average = QStringLiteral("set by the first delivery");
    }
    QString lastCount = QStringLiteral("Never");
    if (summary && summary->lastCountAt) {
        const QDateTime at = QDateTime::fromString(*summary->lastCountAt, Qt::ISODateWithMs);
        if (at.isValid())
            lastCount = formatDateTime(at.toTimeZone(zone));
    }
    return {{QStringLiteral("On hand"), Units::format(item.baseUnit, onHand, item.displayUnit)},
            {QStringLiteral("Days left"), daysLeftText(summary)},
            {QStringLiteral("Avg cost"), average},
            {QStringLiteral("Last count"), lastCount}};
}

StockDetailSheet::StockDetailSheet(ProviderContainer& container, StockDetailInputs inputs,
                                   std::function<void(std::optional<StockDetailResult>)> leave, QWidget* parent)
    : QWidget(parent), m_container(container), m_inputs(std::move(inputs)), m_leave(std::move(leave))
{
    setObjectName(QStringLiteral("stock-detail-sheet"));
    const StockItem& item = m_inputs.item;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("clear", true);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    auto* headRow = new QHBoxLayout;
    m_heading = new QLabel(item.name);
    m_heading->setObjectName(QStringLiteral("stock-detail-heading"));
    m_heading->setWordWrap(true);
    setTextRole(m_heading, TextRole::titleLarge, TextTone::ink);
    headRow->addWidget(m_heading, 1);
    QToolButton* close = iconButton(PosIcon::close, QStringLiteral("Close"), QStringLiteral("stock-detail-close"));
    connect(close, &QToolButton::clicked, this, [this] { leaveWith(std::nullopt); });
    headRow->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(headRow);

    if (item.trackedAt(m_inputs.siteId)) {
        auto* figures = new QWidget;
        figures->setObjectName(QStringLiteral("stock-detail-figures"));
        auto* lines = new QVBoxLayout(figures);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        for (const StockFigure& figure : this->figures()) {
            auto* line = new QHBoxLayout;
            line->addWidget(figureLabel(figure.label, false));
            line->addStretch(1);
            line->addWidget(figureLabel(figure.value, true));
            lines->addLayout(line);
        }
        column->addWidget(figures);
    } else {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("stock-detail-not-tracked-here"));
        box->setProperty("tint", "accent");
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(12, 10, 12, 10);
        QLabel* text = noteLabel(QStringLiteral("Not counted at this shop yet. A recipe here uses it, so Save starts tracking "
                                                "it and you can count it in."));
        setTextRole(text, TextRole::bodySmall, TextTone::muted);
        boxColumn->addWidget(text);
        column->addWidget(box);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    QPushButton* wastage = outlinedButton(QStringLiteral("Log wastage"), PosIcon::deleteSweep, QStringLiteral("stock-detail-wastage"));
    connect(wastage, &QPushButton::clicked, this, [this] { leaveWith(StockDetailResult{StockDetailAction::wastage}); });
    actions->addWidget(wastage);
    actions->addStretch(1);
    column->addLayout(actions);

    const QList<WhereUsed> uses = CostWhatIfService::whereUsed(item.id, m_inputs.products);
    if (!uses.isEmpty()) {
        auto* title = new QLabel(QStringLiteral("Where used"));
        setTextRole(title, TextRole::titleMedium, TextTone::ink);
        column->addWidget(title);
        QList<StockRowLook> rows;
        for (int i = 0; i < uses.size(); ++i)
            rows.append(StockRowLook{.key = kUsePrefix + QString::number(i),
                                     .title = useName(uses[i]),
                                     .figures = {RowText{Units::format(item.baseUnit, uses[i].qtyBase, item.displayUnit)}}});
        auto* list = new StockRowList([this, uses](const QString& key) {
            const int at = key.mid(kUsePrefix.size()).toInt();
            leaveWith(StockDetailResult{StockDetailAction::product, uses.value(at).product.id});
        });
        list->setObjectName(QStringLiteral("stock-detail-where-used"));
        list->setFitsRows(true);
        list->setRows(rows);
        column->addWidget(list);
    }

    auto* whatIf = new QPushButton(posIcon(PosIcon::arrowUpward),
                                   QStringLiteral("Cost goes to $__ per ") + label(item.baseUnit));
    whatIf->setObjectName(QStringLiteral("stock-detail-whatif"));
    whatIf->setProperty("variant", "text");
    whatIf->setMinimumHeight(48);
    connect(whatIf, &QPushButton::clicked, this, [this] { leaveWith(StockDetailResult{StockDetailAction::whatif}); });
    column->addWidget(whatIf, 0, Qt::AlignLeft);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

QList<StockFigure> StockDetailSheet::figures() const
{
    return stockDetailFigures(m_inputs.item, m_inputs.summary, m_container.read(stockMoneyProvider),
                              m_container.read(clockProvider).timeZone());
}

void StockDetailSheet::leaveWith(std::optional<StockDetailResult> result)
{
    if (m_leave)
        m_leave(std::move(result));
}

QCoro::Task<std::optional<StockDetailResult>> showStockDetailSheet(ProviderContainer& container, QWidget* screen,
                                                                   StockDetailInputs inputs)
{
    QPointer<BottomSheet> sheet = new BottomSheet(screen->window());
    sheet->setObjectName(QStringLiteral("stock-detail"));
    auto chosen = std::make_shared<std::optional<StockDetailResult>>();
    auto left = std::make_shared<bool>(false);
    sheet->setContent(new StockDetailSheet(container, std::move(inputs), [sheet, chosen, left](std::optional<StockDetailResult> result) {
        if (*left || !sheet)
            return;
        *left = true;
        *chosen = std::move(result);
        sheet->close();
    }));
    co_await openSheetUntilClosed(sheet);
    co_return *chosen;
}

}  // namespace brelvo
