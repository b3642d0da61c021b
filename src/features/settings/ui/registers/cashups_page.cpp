#include "features/settings/ui/registers/cashups_page.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/frame_ticker.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/row_list_view.h"
#include "common_widgets/window_overlay.h"
#include "core/permissions/permission_guard.h"
#include "core/permissions/permission_providers.h"
#include "core/theme/text_role.h"
#include "features/settings/services/cashup_service.h"
#include "features/settings/services/register_status_look.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/close_register_page.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brelvo {

namespace {

constexpr int kCashupListWidth = 900;

QString cashupWhenText(const QString& stored, const Clock& clock)
{
    const QDateTime at = registerStateTime(stored, clock);
    return at.isValid() ? formatDate(at, "EEE, dd MMM yyyy, HH:mm") : stored;
}

QLabel* cashupMuted(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    return label;
}

}  // namespace

QStringList cashupRegisterNames(const QList<Cashup>& cashups)
{
    QStringList names;
    for (const Cashup& cashup : cashups)
        if (!names.contains(cashup.name))
            names.append(cashup.name);
    return names;
}

std::optional<QString> effectiveRegisterFilter(const QList<Cashup>& cashups, const std::optional<QString>& chosen)
{
    if (chosen && cashupRegisterNames(cashups).contains(*chosen))
        return chosen;
    return std::nullopt;
}

QList<Cashup> filteredCashups(const QList<Cashup>& cashups, const std::optional<QString>& chosen)
{
    const std::optional<QString> name = effectiveRegisterFilter(cashups, chosen);
    if (!name)
        return cashups;
    QList<Cashup> kept;
    for (const Cashup& cashup : cashups)
        if (cashup.name == *name)
            kept.append(cashup);
    return kept;
}

CashupAmendStart cashupAmendStart(const Cashup& cashup)
{
    return CashupAmendStart{.cash = moneyText(cashup.counts.cash),
                            .floatAmount = moneyText(cashup.counts.floatAmount),
                            .petty = moneyText(cashup.counts.pettyCash),
                            .card = moneyText(cashup.counts.card),
                            .fees = moneyText(cashup.counts.cardFees),
                            .note = cashup.note.value_or(QString()),
                            .reason = QString(),
                            .cashUnits = cashup.cash};
}

CashupAmendDialog::CashupAmendDialog(ProviderContainer& container, Cashup cashup, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_cashup(std::move(cashup)),
      m_note(new QLineEdit),
      m_reason(new QLineEdit),
      m_units(new QLabel),
      m_save(new QPushButton(QStringLiteral("Save"))),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CashupAmendDialog"); })
{
    setObjectName(QStringLiteral("cashup-amend-dialog"));
    setModal(true);
    const CashupAmendStart start = cashupAmendStart(m_cashup);
    m_cashUnits = start.cashUnits;
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(360);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("Correct cashup: ") + m_cashup.name);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    const std::pair<const char*, std::pair<const char*, QString>> rows[] = {
        {"cash", {"Total in cash drawer", start.cash}},   {"float", {"Less cash at start (float)", start.floatAmount}},
        {"petty", {"Plus cash spent (purchases)", start.petty}}, {"card", {"All cards total", start.card}},
        {"fees", {"Card fees", start.fees}}};
    int row = 0;
    for (const auto& [key, entry] : rows) {
        auto* field = new CountInputField(100, CountInputMode::money, {}, {}, Qt::AlignRight | Qt::AlignVCenter);
        field->setObjectName(QStringLiteral("amend-") + QString::fromUtf8(key));
        field->setText(entry.second);
        connect(field, &QLineEdit::textChanged, this, &CashupAmendDialog::redraw);
        grid->addWidget(new QLabel(QString::fromUtf8(entry.first)), row, 0);
        grid->addWidget(field, row, 1);
        m_fields.append({QString::fromUtf8(key), field});
        ++row;
    }
    column->addLayout(grid);
    auto* units = new QPushButton(QStringLiteral("Cash units: tap to count"));
    units->setObjectName(QStringLiteral("amend-count"));
    units->setProperty("variant", "text");
    units->setMinimumHeight(48);
    connect(units, &QPushButton::clicked, this,
            [this] { m_tasks.start([this](CancellationToken alive) { return count(alive); }); });
    column->addWidget(units);
    column->addWidget(m_units);
    m_note->setObjectName(QStringLiteral("amend-note"));
    m_note->setPlaceholderText(QStringLiteral("Note"));
    m_note->setText(start.note);
    m_note->setMinimumHeight(48);
    column->addWidget(m_note);
    m_reason->setObjectName(QStringLiteral("amend-reason"));
    m_reason->setPlaceholderText(QStringLiteral("Reason for the correction"));
    m_reason->setMinimumHeight(48);
    column->addWidget(m_reason);
    connect(m_note, &QLineEdit::textChanged, this, &CashupAmendDialog::redraw);
    connect(m_reason, &QLineEdit::textChanged, this, &CashupAmendDialog::redraw);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("amend-cancel"));
    cancel->setProperty("variant", "text");
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_save->setObjectName(QStringLiteral("amend-save"));
    connect(m_save, &QPushButton::clicked, this,
            [this] { m_tasks.start([this](CancellationToken alive) { return save(alive); }); });
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    redraw();
}

CountInputField* CashupAmendDialog::field(const QString& key) const
{
    for (const auto& [name, field] : m_fields)
        if (name == key)
            return field;
    return nullptr;
}

CashupCounts CashupAmendDialog::typed() const
{
    return CashupCounts::fromInputs(readMoneyText(field("card")->text()), readMoneyText(field("fees")->text()),
                                    readMoneyText(field("cash")->text()), readMoneyText(field("float")->text()),
                                    readMoneyText(field("petty")->text()));
}

bool CashupAmendDialog::canSave() const
{
    if (m_reason->text().trimmed().isEmpty())
        return false;
    const Cashup amended = m_cashup.amend({}, {}, m_cashUnits, typed(), m_note->text(), m_reason->text());
    return !(amended == m_cashup);
}

void CashupAmendDialog::redraw()
{
    m_units->setText(QStringLiteral("Counted: ") + moneyText(sumCashUnits(m_cashUnits)));
    m_save->setEnabled(canSave());
}

QCoro::Task<void> CashupAmendDialog::count(CancellationToken alive)
{
    const std::optional<CashCounts> answer = co_await CashCountDialog::ask(siteCashUnits(m_container), m_cashUnits, this);
    if (!alive || !answer)
        co_return;
    m_cashUnits = *answer;   // the cash-up's own counts stay as they were
    redraw();
}

QCoro::Task<void> CashupAmendDialog::save(CancellationToken alive)
{
    if (!canSave())
        co_return;
    const std::optional<bool> sure = co_await showAlertDialog(this, QStringLiteral("Correct this cashup?"), std::nullopt,
                                                              QStringLiteral("Cancel"), QStringLiteral("Correct"));
    if (!alive || sure != true)
        co_return;
    m_save->setEnabled(false);
    ProviderContainer& container = m_container;
    const Cashup cashup = m_cashup;
    const CashCounts units = m_cashUnits;
    const CashupCounts counts = typed();
    const QString note = m_note->text();
    const QString reason = m_reason->text();
    bool saved = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> guarding = container.read(permissionGuardProvider)
                                         .guard(Capability::amendCashup, [&]() -> QCoro::Task<void> {
                                             co_await container.read(cashupServiceProvider)
                                                 .amendCashup(cashup, units, counts, note, reason);
                                         });
        saved = co_await std::move(guarding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (alive) {
            redraw();
            co_await showExceptionAlertDialog(this, QStringLiteral("Correct cashup"), failure);
        }
        co_return;
    }
    if (!alive)
        co_return;
    if (saved)
        done(QDialog::Accepted);
    else
        redraw();
}

QCoro::Task<bool> showCashupAmendDialog(QWidget* context, ProviderContainer& container, Cashup cashup)
{
    QPointer<CashupAmendDialog> dialog = new CashupAmendDialog(container, std::move(cashup), context);
    const int outcome = co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return outcome == QDialog::Accepted;
}

// ---- the list's rows ----

namespace {

constexpr int kCashupRowGap = 8;
constexpr int kCashupRowHeight = 72;
constexpr int kCashupRowPadX = 12;

QFont cashupRowFont(const QWidget* context, TextRole role)
{
    return textFont(role, context ? context->font() : QFont());
}

// One cash-up as a card: the register and when it closed, by whom, and its counted total.
class CashupRowDelegate : public QStyledItemDelegate {
public:
    CashupRowDelegate(const Clock& clock, QObject* parent) : QStyledItemDelegate(parent), m_clock(clock) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {option.rect.width(), kCashupRowHeight + (index.row() > 0 ? kCashupRowGap : 0)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = static_cast<const CashupRowsModel*>(index.model());
        const Cashup& cashup = model->record(index.row());
        const QWidget* context = option.widget;
        const PosTokens& tokens = PosTokensContext::of(context);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(0, index.row() > 0 ? kCashupRowGap : 0, 0, 0);
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        painter->setPen(QPen(tokens.rule, 1));
        painter->setBrush(hovered ? tokens.well : tokens.surface);
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QRect inner = card.adjusted(kCashupRowPadX, 8, -kCashupRowPadX, -8);

        const QFont totalFont = cashupRowFont(context, TextRole::titleMedium);
        const QString total = moneyText(cashup.counts.total());
        const int totalWidth = QFontMetrics(totalFont).horizontalAdvance(total);
        painter->setFont(totalFont);
        painter->setPen(tokens.ink);
        painter->drawText(QRect(inner.right() - totalWidth + 1, inner.top(), totalWidth, inner.height()),
                          Qt::AlignRight | Qt::AlignVCenter, total);

        const int textWidth = std::max(0, inner.width() - totalWidth - 12);
        const QFont nameFont = cashupRowFont(context, TextRole::bodyLarge);
        const QFont whenFont = cashupRowFont(context, TextRole::bodySmall);
        const int nameHeight = QFontMetrics(nameFont).height();
        const int whenHeight = QFontMetrics(whenFont).height();
        const int top = inner.top() + (inner.height() - nameHeight - whenHeight) / 2;
        painter->setFont(nameFont);
        painter->drawText(QRect(inner.left(), top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(nameFont).elidedText(cashup.name, Qt::ElideRight, textWidth));
        painter->setFont(whenFont);
        painter->setPen(tokens.inkMuted);
        const QString when = cashupWhenText(cashup.timestamp, m_clock) + QStringLiteral(" \u00b7 ") + cashup.username;
        painter->drawText(QRect(inner.left(), top + nameHeight, textWidth, whenHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(whenFont).elidedText(when, Qt::ElideRight, textWidth));
        painter->restore();
    }

private:
    const Clock& m_clock;
};

double cashupEaseInOut(double t)
{
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

}  // namespace

QVariant CashupRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Cashup& cashup = record(index.row());
    switch (role) {
    case Qt::DisplayRole: return cashup.name;
    case Qt::AccessibleDescriptionRole: return cashup.username + QStringLiteral(", ") + moneyText(cashup.counts.total());
    default: return {};
    }
}

// The side panel's pages side by side, one shown at a time; a move to another page slides over
// 200 ms with an ease-in-out curve, on the clock's frames.
class CashupSidePages : public QWidget {
public:
    static constexpr double kMoveSeconds = 0.2;

    CashupSidePages(Clock& clock, int startPage)
        : m_offset(startPage), m_target(startPage), m_ticker(clock, [this](double elapsed) { step(elapsed); })
    {
        setObjectName(QStringLiteral("cashup-side-panel"));
    }

    void addPage(QWidget* page)
    {
        page->setParent(this);
        m_pages.append(page);
        place();
    }
    int target() const { return m_target; }
    double offset() const { return m_offset; }

    void animateTo(int page)
    {
        if (page == m_target && !m_ticker.isActive())
            return;
        m_from = m_offset;
        m_target = page;
        m_ticker.stop();
        m_ticker.start();
    }

    QSize sizeHint() const override
    {
        QSize size(320, 480);
        for (const QWidget* page : m_pages)
            size = size.expandedTo(page->sizeHint());
        return size;
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void step(double elapsed)
    {
        const double t = std::min(1.0, elapsed / kMoveSeconds);
        m_offset = m_from + (m_target - m_from) * cashupEaseInOut(t);
        if (t >= 1) {
            m_offset = m_target;
            m_ticker.stop();
        }
        place();
    }
    void place()
    {
        for (qsizetype index = 0; index < m_pages.size(); ++index) {
            const int left = qRound((static_cast<double>(index) - m_offset) * width());
            m_pages[index]->setGeometry(left, 0, width(), height());
            m_pages[index]->setVisible(left > -width() && left < width());
        }
    }

    QList<QWidget*> m_pages;
    double m_offset;
    double m_from = 0;
    int m_target;
    FrameTicker m_ticker;
};

CashupsPage::CashupsPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CashupsPage"); })
{
    setObjectName(QStringLiteral("CashupsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Cashups list"), this);

    auto* master = new QWidget;
    auto* stack = new QVBoxLayout(master);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    m_chipSlot = new QVBoxLayout;
    m_chipSlot->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_chipSlot);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("cashups-message"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    setTextRole(m_message, TextRole::headlineSmall, TextTone::ink);
    m_message->hide();
    stack->addWidget(m_message);
    m_rows = new CashupRowsModel;
    m_rows->setParent(this);
    m_listView = new RowListView;
    m_listView->setObjectName(QStringLiteral("cashups"));
    m_listView->setFitsRows(true);
    m_listView->setMouseTracking(true);
    m_listView->setModel(m_rows);
    m_listView->setItemDelegate(new CashupRowDelegate(m_container.read(clockProvider), m_listView));
    connect(m_listView, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            select(m_rows->record(index.row()));
    });
    stack->addWidget(m_listView);
    stack->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cashups-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(master, kCashupListWidth));
    m_page = new MasterDetailPage(MasterDetailPage::Config{.master = scroll, .appBar = m_bar},
                                  m_container.read(clockProvider));
    layout->addWidget(m_page, 1);

    m_consumer.watch(cashupsListFutureProvider, [this](const AsyncValue<QList<Cashup>>& value) { showList(value); });
    m_consumer.watch(selectedCashupProvider, [this](const std::optional<Cashup>& cashup) { showSelection(cashup); });
}

CashupsPage::~CashupsPage() = default;

int CashupsPage::sidePanelPage() const
{
    return m_panel ? m_panel->target() : -1;
}

double CashupsPage::sidePanelOffset() const
{
    return m_panel ? m_panel->offset() : -1;
}

std::optional<Cashup> CashupsPage::selected() const
{
    return m_container.read(selectedCashupProvider);
}

QList<PosChip*> CashupsPage::chips() const
{
    return m_chipRow ? m_chipRow->findChildren<PosChip*>() : QList<PosChip*>{};
}

QListView* CashupsPage::list() const
{
    return m_listView;
}

void CashupsPage::showList(const AsyncValue<QList<Cashup>>& value)
{
    if (const QList<Cashup>* cashups = value.latestValue()) {
        m_cashups = *cashups;
        m_message->hide();
    } else if (value.latestError()) {
        m_cashups.clear();
        m_message->setText(QStringLiteral("Couldn't load the cashups: ") + ErrorLogger::errorText(value.latestError()));
        m_message->show();
        m_rows->setRecords({});
        redrawChips();
        return;
    } else {
        return;
    }
    redrawList();
}

void CashupsPage::redrawChips()
{
    // Later: a chip's own click may be what redraws them.
    if (m_chipRow) {
        m_chipRow->hide();
        m_chipRow->deleteLater();
        m_chipRow = nullptr;
    }
    const QStringList names = cashupRegisterNames(m_cashups);
    if (names.size() < 2)
        return;
    m_chipRow = new QWidget;
    m_chipRow->setObjectName(QStringLiteral("register-filter"));
    auto* flow = new FlowLayout(8, 4, m_chipRow);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto addChip = [&](const QString& label, const std::optional<QString>& name) {
        auto* chip = new PosChip(label);
        chip->setObjectName(QStringLiteral("chip-") + label);
        chip->setCheckable(true);
        chip->setChecked(m_filter == name);
        connect(chip, &PosChip::clicked, this, [this, name] { chooseRegister(name && m_filter == name ? std::nullopt : name); });
        flow->addWidget(chip);
    };
    addChip(QStringLiteral("All"), std::nullopt);
    for (const QString& name : names)
        addChip(name, name);
    m_chipSlot->addWidget(m_chipRow);
}

void CashupsPage::redrawList()
{
    m_filter = effectiveRegisterFilter(m_cashups, m_filter);
    redrawChips();
    if (m_cashups.isEmpty()) {
        m_message->setText(QStringLiteral("No cashups found"));
        m_message->show();
    }
    // The rows change in place: the ones that stay keep their place, hover and focus.
    m_rows->setRecords(filteredCashups(m_cashups, m_filter));
}

void CashupsPage::chooseRegister(const std::optional<QString>& name)
{
    m_filter = name;
    redrawList();
}

void CashupsPage::select(const Cashup& cashup)
{
    m_container.read(selectedCashupProvider.notifier()).select(cashup);
    if (m_route == SidePanelRoute::hide)
        changeSidePanel(SidePanelRoute::counts);
}

void CashupsPage::showSelection(const std::optional<Cashup>& cashup)
{
    if (!cashup) {
        m_page->setPanel(nullptr);
        m_panel = nullptr;
        return;
    }
    // A new page view starts on the page the last one showed.
    const int page = m_panel ? m_panel->target() : static_cast<int>(m_route == SidePanelRoute::hide ? SidePanelRoute::counts : m_route);
    m_panel = new CashupSidePages(m_container.read(clockProvider), page);
    m_panel->addPage(detail(*cashup));
    m_panel->addPage(detail(*cashup));
    m_page->setPanel(m_panel);
    m_page->open();
}

void CashupsPage::changeSidePanel(SidePanelRoute route)
{
    m_route = route;
    // Hide leaves the page view where it is; clearing the selection takes the panel away.
    if (route == SidePanelRoute::hide) {
        m_container.read(selectedCashupProvider.notifier()).select(std::nullopt);
        return;
    }
    if (m_panel && m_panel->isVisible())
        m_panel->animateTo(static_cast<int>(route));
}

QWidget* CashupsPage::detail(const Cashup& cashup)
{
    const Clock& clock = m_container.read(clockProvider);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("cashup-detail"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(cashup.name);
    setTextRole(title, TextRole::titleLarge, TextTone::ink);
    top->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("detail-close"));
    close->setIcon(posIcon(PosIcon::close));
    close->setMinimumSize(48, 48);
    connect(close, &QToolButton::clicked, this, [this] { changeSidePanel(SidePanelRoute::hide); });
    top->addWidget(close);
    column->addLayout(top);
    column->addWidget(cashupMuted(QStringLiteral("Opened ") + cashupWhenText(cashup.openDate, clock) + QStringLiteral(" by ")
                            + cashup.openUserName));
    column->addWidget(cashupMuted(QStringLiteral("Closed ") + cashupWhenText(cashup.timestamp, clock) + QStringLiteral(" by ")
                            + cashup.username));
    // One line per figure: the panel is too narrow for a table at every width.
    const CashupCounts expected = cashup.expected.value_or(CashupCounts{});
    const std::pair<const char*, std::pair<double, double>> figures[] = {
        {"Cash drawer", {cashup.counts.cash, expected.cash}},
        {"Float", {cashup.counts.floatAmount, expected.floatAmount}},
        {"Petty cash", {cashup.counts.pettyCash, expected.pettyCash}},
        {"Cash total", {cashup.counts.totalCash, expected.totalCash}},
        {"Cards", {cashup.counts.card, expected.card}},
        {"Card fees", {cashup.counts.cardFees, expected.cardFees}},
        {"Card total", {cashup.counts.totalCard, expected.totalCard}}};
    for (const auto& [name, pair] : figures) {
        QString line = QString::fromUtf8(name) + QStringLiteral(": ") + moneyText(pair.first);
        if (cashup.expected) {
            line += QStringLiteral(" (expected ") + moneyText(pair.second);
            const QString difference = moneyText(pair.first - pair.second);
            if (difference != QLatin1String("0.00"))
                line += QStringLiteral(", difference ") + difference;
            line += QStringLiteral(")");
        }
        auto* figure = new QLabel(line);
        figure->setObjectName(QStringLiteral("figure-") + QString::fromUtf8(name));
        figure->setWordWrap(true);
        column->addWidget(figure);
    }
    if (!cashup.cash.isEmpty()) {
        QStringList units;
        for (const auto& [unit, count] : cashup.cash)
            units << QString::number(count) + QStringLiteral(" x ") + moneyText(unit);
        column->addWidget(cashupMuted(QStringLiteral("Counted: ") + units.join(QStringLiteral(", "))));
    }
    if (cashup.note && !cashup.note->isEmpty())
        column->addWidget(cashupMuted(QStringLiteral("Note: ") + *cashup.note));
    for (const CashupAmendment& amendment : cashup.amendments)
        column->addWidget(cashupMuted(cashupWhenText(amendment.at, clock) + QStringLiteral(" ") + amendment.byName + QStringLiteral(": ")
                                + amendment.summary() + QStringLiteral(" (") + amendment.reason + QStringLiteral(")")));
    auto* correct = new QPushButton(QStringLiteral("Correct"));
    correct->setObjectName(QStringLiteral("detail-correct"));
    correct->setMinimumHeight(48);
    connect(correct, &QPushButton::clicked, this, [this, cashup] {
        m_tasks.start([this, cashup](CancellationToken alive) -> QCoro::Task<void> {
            const bool saved = co_await showCashupAmendDialog(this, m_container, cashup);
            if (saved && alive)
                m_container.invalidate(cashupsListFutureProvider);
        });
    });
    column->addWidget(correct, 0, Qt::AlignLeft);
    column->addStretch();
    return page;
}

}  // namespace brelvo
