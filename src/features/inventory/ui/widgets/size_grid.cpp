/*
 * Shows a modal dialog with one quantity box per open size of a product and hands back the typed
 * numbers. The constructor first gathers the open variants in m_open, because grid() looks them up
 * there while it lays out the table and fills m_boxes by variant id. Initial quantities go into
 * those boxes afterwards, and result() later walks m_open and reads the same boxes. showSizeGrid
 * ties this together as a coroutine: it creates the dialog, waits for it to end, reads the result
 * only if it was accepted, and then releases the dialog.
 */
#include "features/inventory/ui/widgets/size_grid.h"

#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <cmath>

namespace brelvo {

namespace {

constexpr int kSizeGridBoxWidth = 64;

// Whole numbers are written without a decimal point or exponent, so 12.0 gives "12"; others use
// the shortest text that reads back as the same double, so 2.5 gives "2.5". From 1e15 up, even
// whole values take the second form.
QString sizeGridStart(double value)
{
    if (std::floor(value) == value && std::abs(value) < 1e15)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QLabel* sizeGridCell(const QString& text, TextTone tone, QFont::Weight weight, Qt::Alignment align)
{
    auto* cell = new QLabel(text);
    setTextRole(cell, TextRole::bodyMedium, tone, weight);
    cell->setAlignment(align | Qt::AlignVCenter);
    return cell;
}

}  // namespace

SizeGridDialog::SizeGridDialog(QString doneLabel, const Product& product, const QSet<QString>& sizeIds, QString title,
                               SizeGridOptions options, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr)
{
    setObjectName(QStringLiteral("size-grid-dialog"));
    setModal(true);
    setWindowTitle(title);
    // A variant without exactly one value per dimension is dropped, since grid() matches values to
    // dimensions by position.
    for (const ProductVariant& variant : product.variants)
        if (variant.active && sizeIds.contains(variant.id) && variant.values.size() == product.variantDims.size())
            m_open.append(variant);

    QFrame* card = inWindowCard(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* heading = new QLabel(title);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    heading->setWordWrap(true);
    column->addWidget(heading);
    setupBody(column, product, options);
    setupActions(column, doneLabel);
    card->setMinimumWidth(280);
    card->setMaximumWidth(720);
}

// The grid of sizes across, and the one cost when it is asked for, in a page that scrolls.
void SizeGridDialog::setupBody(QVBoxLayout* column, const Product& product, const SizeGridOptions& options)
{
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(16);
    QScrollArea* across = clearScrollArea(QStringLiteral("size-grid-scroll"), Qt::Horizontal);
    QWidget* table = grid(product);
    across->setWidget(table);
    // The table scrolls sideways only, so its area must be tall enough for all rows; vertical
    // scrolling belongs to the outer area made below.
    across->setMinimumHeight(table->sizeHint().height() + 16);
    bodyColumn->addWidget(across);
    // Made even when no cost is asked for, because result() reads m_cost without a null check.
    m_cost = new QLineEdit;
    m_cost->setObjectName(QStringLiteral("size-grid-cost"));
    m_cost->setValidator(decimalInput(2, m_cost));
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_cost->setMinimumHeight(48);
    if (options.askCost) {
        auto* costLabel = new QLabel(QStringLiteral("Cost each"));
        setTextRole(costLabel, TextRole::bodySmall, TextTone::muted);
        bodyColumn->addWidget(costLabel);
        bodyColumn->addWidget(m_cost);
        if (options.costHint) {
            auto* hint = new QLabel(*options.costHint);
            hint->setWordWrap(true);
            setTextRole(hint, TextRole::bodySmall, TextTone::muted);
            bodyColumn->addWidget(hint);
        }
    } else {
        // Outside the layout nothing would own the box, so it becomes a hidden child of the body
        // and is deleted with it.
        m_cost->hide();
        m_cost->setParent(body);
    }
    // Must run after grid() has filled m_boxes. An initial quantity for a size without a box is
    // ignored.
    for (auto it = options.initial.constBegin(); it != options.initial.constEnd(); ++it)
        if (QLineEdit* box = m_boxes.value(it.key()))
            box->setText(sizeGridStart(it.value()));
    QScrollArea* down = clearScrollArea(QStringLiteral("size-grid-body"), Qt::Vertical);
    down->setWidget(body);
    column->addWidget(down, 1);
}

// Neither button is an auto-default one: Enter in a quantity box moves to the next box, and an
// auto-default button would make the same key close the dialog.
void SizeGridDialog::setupActions(QVBoxLayout* column, const QString& doneLabel)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("size-grid-cancel"));
    cancel->setProperty("variant", "text");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    actions->addWidget(cancel);
    auto* finish = new QPushButton(doneLabel);
    finish->setObjectName(QStringLiteral("size-grid-done"));
    finish->setAutoDefault(false);
    connect(finish, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    actions->addWidget(finish);
    column->addLayout(actions);
}

// The last dimension runs across and the combinations of the earlier ones run down. With colours
// Red and Blue and then sizes S, M and L there are two rows of three, and the variant Blue, M
// lands in grid row 2, column 2, as row 0 and column 0 hold the headings.
QWidget* SizeGridDialog::grid(const Product& product)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("size-grid"));
    auto* cells = new QGridLayout(holder);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(12);
    cells->setVerticalSpacing(8);
    const QList<VariantDim>& dims = product.variantDims;
    // Leaves before dims.last(), which must not be called on an empty list.
    if (dims.isEmpty())
        return holder;
    const QStringList columns = dims.last().values;
    QList<QStringList> rows;
    // A single dimension still needs one row. Its empty list equals the empty prefix that
    // values.mid(0, 0) gives below, so the match works unchanged.
    if (dims.size() == 1)
        rows.append(QStringList{});
    else
        rows = combinationsOf(dims.mid(0, dims.size() - 1));

    cells->addWidget(sizeGridCell(dims.size() > 1 ? dims.first().name : QString(), TextTone::muted, QFont::Normal,
                                  Qt::AlignLeft),
                     0, 0);
    for (int c = 0; c < columns.size(); ++c)
        cells->addWidget(sizeGridCell(columns[c], TextTone::ink, QFont::DemiBold, Qt::AlignHCenter), 0, c + 1);
    QLineEdit* previous = nullptr;
    for (int r = 0; r < rows.size(); ++r) {
        const QString head = dims.size() == 1 ? dims.last().name : rows[r].join(QStringLiteral(" · "));
        cells->addWidget(sizeGridCell(head, TextTone::ink, QFont::DemiBold, Qt::AlignLeft), r + 1, 0);
        for (int c = 0; c < columns.size(); ++c) {
            const ProductVariant* found = nullptr;
            for (const ProductVariant& size : m_open)
                if (size.values.last() == columns[c] && size.values.mid(0, size.values.size() - 1) == rows[r]) {
                    found = &size;
                    break;
                }
            // A combination with no open variant shows a dash and gets no box, so it is also
            // passed over in the Enter chain.
            if (!found) {
                cells->addWidget(sizeGridCell(QStringLiteral("—"), TextTone::muted, QFont::Normal, Qt::AlignHCenter),
                                 r + 1, c + 1);
                continue;
            }
            auto* box = new QLineEdit;
            box->setObjectName(QStringLiteral("size-grid-") + found->id);
            box->setValidator(decimalInput(2, box));
            box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            box->setFixedWidth(kSizeGridBoxWidth);
            box->setMinimumHeight(48);
            box->setAlignment(Qt::AlignCenter);
            // Enter moves to the next box made, along the row and then down to the next one. The
            // last box has no follower.
            if (previous)
                connect(previous, &QLineEdit::returnPressed, box, [box] { box->setFocus(Qt::TabFocusReason); });
            previous = box;
            m_boxes.insert(found->id, box);
            cells->addWidget(box, r + 1, c + 1, Qt::AlignHCenter);
        }
    }
    // Column 0 holds the row heads and 1 to n the boxes, so the empty column n + 1 takes the spare
    // width and keeps the boxes together at the left.
    cells->setColumnStretch(static_cast<int>(columns.size()) + 1, 1);
    return holder;
}

// Hides QDialog::result(), which is not virtual: on a SizeGridDialog this gives the typed numbers,
// while the exit code comes from the awaited outcome.
SizeGridResult SizeGridDialog::result() const
{
    SizeGridResult made;
    for (const ProductVariant& size : m_open) {
        const QLineEdit* box = m_boxes.value(size.id);
        const std::optional<double> typed = box ? parseDecimal(box->text()) : std::nullopt;
        // Negative numbers are left out just as unreadable text is.
        if (typed && *typed >= 0)
            made.qty.insert(size.id, *typed);
    }
    made.costEach = parseDecimal(m_cost->text());
    return made;
}

// Escape arrives here and ends with the same code as the Cancel button, so both give no answer.
void SizeGridDialog::reject()
{
    done(QDialog::Rejected);
}

QCoro::Task<std::optional<SizeGridResult>> showSizeGrid(QWidget* context, QString doneLabel, Product product,
                                                        QSet<QString> sizeIds, QString title, SizeGridOptions options)
{
    // The parent window may delete the dialog during the wait; the QPointer then turns null
    // instead of dangling.
    QPointer<SizeGridDialog> dialog =
        new SizeGridDialog(std::move(doneLabel), product, sizeIds, std::move(title), std::move(options), context);
    const std::optional<int> outcome = co_await awaitDialogOrItsEnd(dialog);
    if (!outcome)
        co_return std::nullopt;   // it went with its window: nothing of it may be touched
    std::optional<SizeGridResult> answer;
    if (dialog && *outcome == QDialog::Accepted)
        answer = dialog->result();
    // Deletion is left to the event loop, as one of the dialog's own handlers may still be running
    // when the wait ends.
    if (dialog)
        dialog->deleteLater();
    co_return answer;
}

}  // namespace brelvo
