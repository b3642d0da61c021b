/*
 * Shows one stored cash-up and opens the dialog that corrects it. CashupDetail follows the
 * selected cash-up; for a new id and close time it drops the old view and watches a fresh read of
 * the record, which a CashupDetailBody displays. The body turns the record into a CashupDetailView
 * and passes that to the free functions, which lay out its prepared texts. The close and correct
 * buttons call functions given at construction, so the body itself neither changes the selection
 * nor stores a correction.
 */
#include "features/settings/ui/registers/cashup_detail.h"

#include "base/clock_provider.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/status_banner.h"
#include "core/theme/text_role.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/cashup_amend_form.h"
#include "features/settings/ui/registers/close_register_look.h"
#include "features/settings/ui/registers/register_badge.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/logging_providers.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

QLabel* detailLabel(const QString& text, TextRole role, TextTone tone, std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    setTextRole(label, role, tone, weight);
    return label;
}

QFrame* detailDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

// Five columns keep the figures in line from row to row: denomination, x, count, = and amount.
// Column 0 takes the spare width, which pushes the rest to the right edge. Three units fill rows 0
// to 2 and the total goes in row 3; with no units the total stands alone in row 0.
QWidget* cashCountRows(const CashupDetailView& view)
{
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("cash-count-rows"));
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(8, 0, 8, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(0, 1);
    int row = 0;
    for (const CashupUnitRow& unit : view.units) {
        auto* denomination = new QLabel(unit.unit);
        denomination->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(denomination, row, 0);
        grid->addWidget(new QLabel(QStringLiteral("x")), row, 1);
        auto* counted = new QLabel(unit.count);
        counted->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(counted, row, 2);
        grid->addWidget(new QLabel(QStringLiteral("=")), row, 3);
        auto* amount = new QLabel(unit.amount);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(amount, row, 4);
        ++row;
    }
    // The caption spans columns 0 to 2 and column 3 stays blank, so the total lands in column 4
    // under the amounts.
    grid->addWidget(new QLabel(QStringLiteral("TOTAL cash units")), row, 0, 1, 3, Qt::AlignRight);
    auto* total = new QLabel(view.unitsTotal);
    total->setObjectName(QStringLiteral("cash-units-total"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextRole(total, TextRole::bodyMedium, TextTone::ink, QFont::Bold);
    grid->addWidget(total, row, 4);
    return rows;
}

// A figure without an expected value gets a single line; with one, a smaller second line under the
// count holds the expected amount and the difference.
QWidget* compareRow(const CashupCompareRow& shown)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("compare-") + shown.label);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(0, 1);
    const std::optional<QFont::Weight> weight = shown.total ? std::optional(QFont::Bold) : std::nullopt;
    grid->addWidget(detailLabel(shown.label, TextRole::bodyMedium, TextTone::ink, weight), 0, 0);
    QLabel* amount = detailLabel(shown.counted, TextRole::bodyMedium, TextTone::ink, weight);
    amount->setObjectName(QStringLiteral("counted"));
    grid->addWidget(amount, 0, 1, Qt::AlignRight);
    if (shown.expected) {
        auto* under = new QHBoxLayout;
        under->setSpacing(0);
        QLabel* exp = detailLabel(*shown.expected + QStringLiteral("   "), TextRole::bodySmall, TextTone::muted);
        exp->setObjectName(QStringLiteral("expected"));
        under->addWidget(exp);
        // The colour follows the sign and not the text: 1 takes statusPass, -1 takes statusFail
        // and 0 stays muted like the expected figure beside it.
        const int sign = shown.difference.sign;
        QLabel* difference = detailLabel(shown.difference.text, TextRole::bodySmall,
                                         sign > 0   ? TextTone::statusPass
                                         : sign < 0 ? TextTone::statusFail
                                                    : TextTone::muted);
        difference->setObjectName(QStringLiteral("difference"));
        under->addWidget(difference);
        grid->addLayout(under, 1, 1, Qt::AlignRight);
    }
    return row;
}

QWidget* countsComparison(const CashupDetailView& view)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("counts-comparison"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* caption = detailLabel(view.compareCaption, TextRole::bodySmall, TextTone::muted);
    if (!view.expectedRecorded) {
        // The font is copied, changed and set again because a widget hands it out read-only.
        // Starting from the label's own font keeps its size and weight, so just the slant marks a
        // caption without recorded expected figures.
        QFont italic = caption->font();
        italic.setItalic(true);
        caption->setFont(italic);
    }
    caption->setWordWrap(true);
    column->addWidget(caption);
    for (const CashupCompareRow& shown : view.compare) {
        column->addWidget(compareRow(shown));
        if (shown.ruleAfter)
            column->addWidget(detailDivider());
    }
    return box;
}

QWidget* amendmentsSection(const CashupDetailView& view)
{
    auto* blocks = new QWidget;
    auto* column = new QVBoxLayout(blocks);
    column->setContentsMargins(8, 0, 8, 4);
    column->setSpacing(10);
    for (const CashupCorrectionLook& correction : view.corrections) {
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        block->addWidget(detailLabel(correction.when, TextRole::bodySmall, TextTone::muted));
        QLabel* summary = detailLabel(correction.summary, TextRole::bodyMedium, TextTone::ink);
        summary->setWordWrap(true);
        block->addWidget(summary);
        QLabel* reason = detailLabel(correction.reason, TextRole::bodySmall, TextTone::muted);
        reason->setWordWrap(true);
        block->addWidget(reason);
        column->addLayout(block);
    }
    auto* section = new CollapsibleSection(view.correctionsTitle, blocks);
    section->setObjectName(QStringLiteral("corrections"));
    return section;
}

// What the detail shows of one read: the record, or that it is no longer stored.
class CashupDetailBody : public QWidget {
public:
    // selectedId is kept apart from the record because notFound needs an id to name when the read
    // brings no record. The container is held by reference and must outlive the body.
    CashupDetailBody(ProviderContainer& container, std::function<void()> onClose,
                     std::function<void(Cashup, QString)> onCorrect, QString selectedId)
        : m_container(container),
          m_onClose(std::move(onClose)),
          m_onCorrect(std::move(onCorrect)),
          m_selectedId(std::move(selectedId)),
          m_late(container)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_shown.emplace(layout);
    }

    // The list given to set has one entry even when the record is empty, and its key is the same
    // constant for a found and a missing record. The page and the not-found label therefore share
    // one place and replace one another.
    void setData(const std::optional<Cashup>& record)
    {
        // Built whole when the record changes: a correction changes every part of it. The late
        // sales' watch goes with the widgets it fills.
        m_shown->set(
            {record}, [](const std::optional<Cashup>&) { return QStringLiteral("record"); },
            [this](const std::optional<Cashup>& shown) {
                // Must come before build: the old callback holds a bare pointer to the previous
                // holder, and build starts the next watch on this same consumer, so clearing
                // afterwards would end the new one. It also runs for a missing record, which has
                // no late sales to follow.
                m_late.clear();
                return shown ? build(*shown) : notFound();
            });
    }

private:
    QWidget* notFound() const
    {
        QLabel* label = detailLabel(QStringLiteral("Cashup not found ") + m_selectedId, TextRole::headlineSmall, TextTone::ink);
        label->setObjectName(QStringLiteral("cashup-not-found"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    }

    // Makes the whole page for one record. The clock's time zone goes into CashupDetailView::of,
    // so the times come back as texts and none are formatted here. The handlers that need the
    // record later copy it, because the reference is only good during the call.
    QWidget* build(const Cashup& cashup)
    {
        const CashupDetailView view = CashupDetailView::of(cashup, m_container.read(clockProvider).timeZone());
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("cashup-detail-scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(16, 8, 16, 16);
        column->setSpacing(8);

        auto* header = new QHBoxLayout;
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("detail-close"));
        close->setIcon(posIcon(PosIcon::close));
        close->setToolTip(QStringLiteral("Close cashup"));
        close->setMinimumSize(48, 48);
        connect(close, &QToolButton::clicked, this, [this] { m_onClose(); });
        header->addWidget(close);
        QLabel* date = detailLabel(view.date, TextRole::headlineSmall, TextTone::ink);
        date->setObjectName(QStringLiteral("detail-date"));
        header->addWidget(date, 1);
        auto* correct = new QToolButton;
        correct->setObjectName(QStringLiteral("detail-correct"));
        correct->setIcon(posIcon(PosIcon::edit));
        correct->setToolTip(QStringLiteral("Correct this cashup"));
        correct->setMinimumSize(48, 48);
        // The header's way into a correction starts with an empty reason; the button in lateNotice
        // brings its text along.
        connect(correct, &QToolButton::clicked, this, [this, cashup] { m_onCorrect(cashup, QString()); });
        header->addWidget(correct);
        column->addLayout(header);

        // An empty chip text means no chip. This one is a mark and not a control: no click handler
        // is connected, and NoFocus keeps the Tab key from stopping on it.
        if (!view.correctedChip.isEmpty()) {
            auto* corrected = new PosChip(view.correctedChip);
            corrected->setObjectName(QStringLiteral("corrected-chip"));
            corrected->setIcon(posIcon(PosIcon::edit));
            corrected->setShowsTick(false);
            corrected->setFocusPolicy(Qt::NoFocus);
            column->addWidget(corrected, 0, Qt::AlignLeft);
        }

        auto* facts = new QGridLayout;
        facts->setHorizontalSpacing(8);
        facts->setVerticalSpacing(4);
        facts->setColumnMinimumWidth(0, 80);
        facts->setColumnStretch(1, 1);
        int row = 0;
        // Both helpers share row by reference, so a fact lands below the one added before it and
        // the order of the calls is the order on screen. They are used up before build returns,
        // which the captured references need.
        const auto fact = [&](const char* label, QWidget* value) {
            facts->addWidget(detailLabel(QString::fromUtf8(label), TextRole::bodyMedium, TextTone::muted), row, 0, Qt::AlignTop);
            facts->addWidget(value, row, 1);
            ++row;
        };
        const auto factText = [&](const char* label, const QString& text, const char* name) {
            QLabel* value = detailLabel(text, TextRole::bodyMedium, TextTone::ink);
            value->setObjectName(QString::fromUtf8(name));
            value->setWordWrap(true);
            fact(label, value);
        };
        auto* badge = new RegisterBadge(cashup.name, RegisterBadge::Size::large);
        // The stretch after the badge takes the spare width of the column. Put straight into the
        // grid, the badge could be stretched over the whole cell.
        auto* badgeRow = new QWidget;
        auto* badgeLine = new QHBoxLayout(badgeRow);
        badgeLine->setContentsMargins(0, 0, 0, 0);
        badgeLine->addWidget(badge);
        badgeLine->addStretch();
        fact("Register:", badgeRow);
        factText("Opened:", view.opened, "detail-opened");
        factText("Closed:", view.closed, "detail-closed");
        factText("User:", view.user, "detail-user");
        factText("Note:", view.note, "detail-note");
        column->addLayout(facts);
        column->addWidget(latePayments(cashup));

        column->addWidget(detailDivider());
        auto* count = new CollapsibleSection(view.countTitle, cashCountRows(view));
        count->setObjectName(QStringLiteral("cash-count"));
        column->addWidget(count);
        column->addWidget(countsComparison(view));
        if (!view.corrections.isEmpty())
            column->addWidget(amendmentsSection(view));
        column->addStretch();
        scroll->setWidget(page);
        return scroll;
    }

    // Sales another till sent after the close, with the way into a correction for them.
    QWidget* latePayments(const Cashup& cashup)
    {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("late-payments"));
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        // Stays hidden until there is a text to show. With no value to read, or a value for which
        // latePaymentsText gives an empty text, the callback hides it again.
        holder->hide();
        // The notice and its button, kept while the late sales read the same.
        auto notice = std::make_shared<KeyedLooks<QWidget, QString>>(column);
        // The key is the id with the close time, the same pair the record itself is read by. The
        // callback shares ownership of notice, which therefore lives as long as the callback does,
        // while holder is a bare pointer: the watch has to be cleared before that widget goes, as
        // setData does.
        m_late.watch(latePaymentsProvider(CashupKey{cashup.id, cashup.timestamp}),
                     [this, holder, notice, cashup](const AsyncValue<QList<CartPayment>>& late) {
                         const QList<CartPayment>* payments = late.valueOrNull();
                         const QString text = payments ? latePaymentsText(*payments) : QString();
                         holder->setVisible(!text.isEmpty());
                         // An empty text gives an empty list, which leaves no notice; otherwise
                         // there is one entry under a fixed key, so a changed text takes the
                         // notice's place instead of adding a second.
                         notice->set(
                             text.isEmpty() ? QStringList() : QStringList{text},
                             [](const QString&) { return QStringLiteral("late"); },
                             [this, cashup](const QString& shown) { return lateNotice(cashup, shown); });
                     });
        return holder;
    }

    // The banner's text is also handed over as the reason for the correction. Record and text are
    // captured by value, since both references may be gone by the time the button is clicked.
    QWidget* lateNotice(const Cashup& cashup, const QString& text)
    {
        auto* notice = new QWidget;
        auto* column = new QVBoxLayout(notice);
        column->setContentsMargins(0, 0, 0, 0);
        auto* banner = new StatusBanner(StatusTone::actionRequired, text);
        banner->setObjectName(QStringLiteral("late-payments-notice"));
        column->addWidget(banner);
        auto* correct = new QPushButton(QStringLiteral("Correct the cash-up"));
        correct->setObjectName(QStringLiteral("late-payments-correct"));
        correct->setMinimumHeight(48);
        connect(correct, &QPushButton::clicked, this, [this, cashup, text] { m_onCorrect(cashup, text); });
        column->addWidget(correct, 0, Qt::AlignLeft);
        return notice;
    }

    ProviderContainer& m_container;
    std::function<void()> m_onClose;
    std::function<void(Cashup, QString)> m_onCorrect;
    QString m_selectedId;
    ProviderConsumer m_late;
    std::optional<KeyedLooks<QWidget, std::optional<Cashup>>> m_shown;
};

}  // namespace

CashupDetail::CashupDetail(ProviderContainer& container, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_onClose(std::move(onClose)),
      m_selection(container),
      m_record(container),
      m_layout(new QVBoxLayout(this)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CashupDetail"); })
{
    setObjectName(QStringLiteral("cashup-detail"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Comes last, because showSelected works with the layout, the record consumer and the task
    // scope.
    m_selection.watch(selectedCashupProvider, [this](const std::optional<Cashup>& selected) { showSelected(selected); });
}

CashupDetail::~CashupDetail() = default;

// Rebuilds the view for another cash-up and does nothing for the same one. After choosing A,
// clearing the selection and choosing A again, m_key still equals A's key, so the view and its
// watch are kept. Changed contents under the same id and close time arrive through m_record and
// not through here.
void CashupDetail::showSelected(const std::optional<Cashup>& selected)
{
    // A panel closing keeps what it showed while it slides away.
    if (!selected)
        return;
    const CashupKey key{selected->id, selected->timestamp};
    if (m_key == key)
        return;
    m_key = key;
    // The watch is dropped before the view it feeds is deleted, so no value reaches a dead widget.
    // On the first selection m_view is null and the delete does nothing; later the layout lets go
    // of the deleted widget by itself.
    m_record.clear();
    delete m_view;
    // Runs the amend dialog as a task in this widget's scope. Record and reason are taken by value
    // and moved into the task, as it goes on after the click handler has returned.
    const auto correct = [this](Cashup cashup, QString reason) {
        // The service refreshes the record and the list after a correction.
        m_tasks.start(
            [this, cashup = std::move(cashup), reason = std::move(reason)](CancellationToken alive) -> QCoro::Task<void> {
                // A detail that goes with the dialog open frees the wait with it.
                co_await showCashupAmendDialog(this, m_container, cashup, reason, alive);
            });
    };
    // The factory copies correct and the id, because both are locals that end with this method
    // while the view may call it later. The id is what the not-found text names.
    auto* view = new AsyncDataView<std::optional<Cashup>>(
        [this, correct, id = key.first] { return new CashupDetailBody(m_container, m_onClose, correct, id); },
        &m_container.read(debugLoggerProvider), AsyncDataViewOptions{.skipLoadingOnRefresh = false});
    m_view = view;
    m_layout->addWidget(view);
    view->watch(m_record, cashupFutureProvider(key));
}

}  // namespace brelvo
