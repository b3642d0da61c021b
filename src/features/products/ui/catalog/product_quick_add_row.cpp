/*
 * Saves products one after another from the keyboard. A submit checks the boxes, passes copies of
 * them to the catalogue controller's `quickAdd` in a task, then either shows an error with the
 * boxes left as typed or counts the product, clears name and price and goes back to the name. The
 * chosen category is left alone, so a run of products can go under one. Locking comes back by
 * another path: the controller's busy state is watched and passed to `setBusy`. A resize past the
 * width limit turns the same three fields between a row and a column.
 */
#include "features/products/ui/catalog/product_quick_add_row.h"

#include "common_widgets/category_dropdown.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/primary_button.h"
#include "core/theme/text_role.h"
#include "features/products/services/products_catalog_controller.h"
#include "features/products/ui/edit/product_edit_form_view.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace brelvo {

namespace {

constexpr char16_t kQuickAddGlyph = 0xe03b;  // playlist_add

// The box arrives without a parent; adding it to this column makes it a child of the returned
// widget, which then owns it.
QWidget* quickAddField(const QString& label, QLineEdit* box)
{
    auto* field = new QWidget;
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label);
    setTextRole(caption, TextRole::bodySmall, TextTone::muted);
    caption->setBuddy(box);
    column->addWidget(caption);
    column->addWidget(box);
    return field;
}

}  // namespace

ProductQuickAddRow::ProductQuickAddRow(ProviderContainer& container, std::function<void()> onDone, bool sideBySide,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_onDone(std::move(onDone)),
      m_nameBox(new QLineEdit), m_priceBox(new QLineEdit), m_categoryHolder(new QWidget),
      m_tasks(logFailureTo(lcProducts(), "ProductQuickAddRow"))
{
    setObjectName(QStringLiteral("quick-add-row"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 8, 12);
    column->setSpacing(8);
    setupHeader(column);
    setupFields(column, sideBySide);
    setupFooter(column);
    // Watched last, because `setBusy` touches the Add button, and `m_save` has no value until
    // `setupFooter` has run.
    m_consumer.watch(productsCatalogControllerProvider,
                     [this](const CatalogueControllerState& state) { setBusy(state.isBusy()); });
}

// The title, how many were added, and done.
void ProductQuickAddRow::setupHeader(QVBoxLayout* column)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new IconView(glyphIcon(kQuickAddGlyph, TextTone::accent), 20));
    auto* title = new QLabel(QStringLiteral("Quick add"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink);
    header->addWidget(title);
    header->addStretch(1);
    m_addedLabel = new QLabel;
    m_addedLabel->setObjectName(QStringLiteral("quick-add-count"));
    setTextRole(m_addedLabel, TextRole::labelLarge, TextTone::accent);
    // Room for the count from the start, so the header never has to make room once it shows.
    m_addedLabel->setMinimumWidth(m_addedLabel->fontMetrics().horizontalAdvance(QStringLiteral("999 added")));
    m_addedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(m_addedLabel);
    auto* done = new QToolButton;
    done->setObjectName(QStringLiteral("quick-add-done"));
    done->setIcon(posIcon(PosIcon::close, TextTone::muted));
    done->setToolTip(QStringLiteral("Done"));
    done->setAutoRaise(true);
    done->setMinimumSize(48, 48);
    connect(done, &QToolButton::clicked, this, [this] {
        if (m_onDone)
            m_onDone();
    });
    header->addWidget(done);
    column->addLayout(header);
}

// The name, category and price, side by side or stood one under the other.
void ProductQuickAddRow::setupFields(QVBoxLayout* column, bool sideBySide)
{
    m_nameBox->setObjectName(QStringLiteral("quick-add-name"));
    // Each word starts with a capital, as the product form's name does.
    ProductEditFormView::capitaliseWords(m_nameBox);
    m_priceBox->setObjectName(QStringLiteral("quick-add-price"));
    m_priceBox->setValidator(decimalInput(2, m_priceBox));
    m_priceBox->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The dollar sign is a label laid over the left of the box. Mouse presses pass through it, so
    // a click there still puts the cursor in the box, and the text margin of its own width keeps
    // the digits clear of it.
    auto* dollar = new QLabel(QStringLiteral("$ "), m_priceBox);
    dollar->setAttribute(Qt::WA_TransparentForMouseEvents);
    dollar->move(12, 0);
    dollar->setFixedHeight(m_priceBox->sizeHint().height());
    m_priceBox->setTextMargins(dollar->sizeHint().width(), 0, 0, 0);
    // Enter in the name goes straight to the price, past the category.
    connect(m_nameBox, &QLineEdit::returnPressed, this, [this] { m_priceBox->setFocus(Qt::TabFocusReason); });
    // With a validator set, QLineEdit sends `returnPressed` only for text the validator accepts.
    // The Add button has no such gate, so `canSubmit` parses the price itself.
    connect(m_priceBox, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_nameBox, &QLineEdit::textChanged, this, [this] { update(); });
    connect(m_priceBox, &QLineEdit::textChanged, this, [this] { update(); });

    auto* holder = new QVBoxLayout(m_categoryHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    m_category = new CategoryDropdown(
        m_container, std::nullopt, [this](const QString& id) { m_categoryId = id; }, true, QStringLiteral("Category"));
    holder->addWidget(m_category);

    // `standFields` sets the stretches again by index, so the order of adding here (name,
    // category, price) must match its 4, 3, 2.
    m_fields = new QBoxLayout(QBoxLayout::LeftToRight);
    m_fields->setSpacing(12);
    m_fields->addWidget(quickAddField(QStringLiteral("Name"), m_nameBox), 4, Qt::AlignTop);
    m_fields->addWidget(m_categoryHolder, 3, Qt::AlignTop);
    m_fields->addWidget(quickAddField(QStringLiteral("Price"), m_priceBox), 2, Qt::AlignTop);
    column->addLayout(m_fields);
    standFields(sideBySide);
}

// The failure line, the hint and add.
void ProductQuickAddRow::setupFooter(QVBoxLayout* column)
{
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("quick-add-error"));
    setTextRole(m_errorLabel, TextRole::bodySmall, TextTone::danger);
    m_errorLabel->setWordWrap(true);
    // Takes no room until `showCounts` finds an error to show.
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 8, 0);
    auto* hint = new QLabel(QStringLiteral("Enter saves and starts the next one."));
    setTextRole(hint, TextRole::bodySmall, TextTone::muted);
    hint->setWordWrap(true);
    footer->addWidget(hint, 1);
    m_save = new PrimaryButton(QStringLiteral("Add"), [this] { submit(); });
    m_save->setObjectName(QStringLiteral("quick-add-save"));
    footer->addWidget(m_save);
    column->addLayout(footer);
}

// The exchange sets the flag and returns its old value, so the name takes the focus on the first
// show and later shows leave the focus where it is.
void ProductQuickAddRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_focused, true))
        m_nameBox->setFocus(Qt::OtherFocusReason);
}

// The layout's direction is the one record of how the fields stand; `resizeEvent` compares against
// it.
bool ProductQuickAddRow::fieldsSideBySide() const
{
    return m_fields->direction() == QBoxLayout::LeftToRight;
}

// The name is measured without its outer spaces: " A " counts as one letter and is refused, "Ab"
// passes.
bool ProductQuickAddRow::canSubmit() const
{
    return m_nameBox->text().trimmed().size() >= 2 && m_categoryId && !m_categoryId->isEmpty()
           && parseDecimal(m_priceBox->text()).has_value();
}

// Follows the controller, not this row's own saves, so other work that makes it busy locks the row
// too.
void ProductQuickAddRow::setBusy(bool busy)
{
    m_busy = busy;
    m_nameBox->setEnabled(!busy);
    m_priceBox->setEnabled(!busy);
    m_categoryHolder->setEnabled(!busy);
    m_save->setLoading(busy);
    m_save->setEnabled(!busy);
}

// A count of 0 shows as empty text, 3 as "3 added".
void ProductQuickAddRow::showCounts()
{
    const QString added = m_added >= 1 ? QStringLiteral("%1 added").arg(m_added) : QString();
    m_addedLabel->setText(added);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
}

void ProductQuickAddRow::submit()
{
    if (m_busy)
        return;
    if (!canSubmit()) {
        m_error = QStringLiteral("Needs a name, a category and a price.");
        showCounts();
        return;
    }
    // The category and both texts are copied before the first wait, so a later change in the row
    // cannot alter what is being saved.
    m_tasks.start([this, categoryId = *m_categoryId, name = m_nameBox->text(),
                   price = m_priceBox->text()](CancellationToken shown) -> QCoro::Task<void> {
        const std::optional<Product> added =
            co_await m_container.read(productsCatalogControllerProvider.notifier()).quickAdd(categoryId, name, price);
        // The row may be gone by the time the save returns, so no member may be touched before
        // this test.
        if (!shown)
            co_return;
        if (!added) {
            m_error = QStringLiteral("Couldn't save that one.");
            showCounts();
            co_return;
        }
        ++m_added;
        m_error = std::nullopt;
        m_nameBox->clear();
        m_priceBox->clear();
        showCounts();
        // Adding by the button, or the boxes being disabled meanwhile, can leave the focus
        // elsewhere; this lets the next name be typed at once.
        m_nameBox->setFocus(Qt::OtherFocusReason);
    });
}

// Side by side, 450 pixels of field width split into 200, 150 and 100 where the minimum sizes
// allow. Stacked, the stretches go to 0, or they would share out spare height instead.
void ProductQuickAddRow::standFields(bool sideBySide)
{
    m_fields->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int stretches[] = {4, 3, 2};
    for (int i = 0; i < 3; ++i)
        m_fields->setStretch(i, sideBySide ? stretches[i] : 0);
}

void ProductQuickAddRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 520 keeps the fields in a row, 519 stacks them. Setting the minimum height below
    // can cause another resize, which then finds the fields already right and returns.
    const bool sideBySide = width() >= sideBySideWidth;
    if (sideBySide == fieldsSideBySide())
        return;
    standFields(sideBySide);
    // The column above sized this row for the fields as they stood; the height they need now is
    // set outright, so it lays the row out again.
    layout()->invalidate();
    layout()->activate();
    setMinimumHeight(layout()->minimumSize().height());
}

void ProductQuickAddRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PosTokens& tokens = PosTokensContext::of(this);
    painter.setPen(QPen(tokens.accent, 1));
    painter.setBrush(tokens.surface);
    // A one-pixel pen is centred on its path, so half a pixel of inset keeps the whole outline
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace brelvo
