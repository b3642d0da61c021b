// The "Essentials" and "Advanced" sections of the product form, and the columns the sections
// stand in.

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/category_dropdown.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/site_categories.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/products/services/product_form_hooks.h"
#include "features/products/ui/edit/product_edit_form_view.h"
#include "features/products/ui/edit/product_edit_section.h"
#include "features/settings/services/site_service.h"
#include "utils/error_logger.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kGap = 12;

QLabel* fieldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    return label;
}

QLabel* helperLine(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    label->setWordWrap(true);
    return label;
}

QLabel* errorLine()
{
    auto* label = new QLabel;
    setTextRole(label, TextRole::bodySmall, TextTone::danger);
    label->setWordWrap(true);
    label->setContentsMargins(12, 4, 0, 0);
    label->hide();
    return label;
}

// The money boxes keep only the leading part of what was typed that reads as an amount: digits,
// one "." or ",", two decimals.
void keepDecimalOnly(QLineEdit* box)
{
    // Every part is optional, so the pattern matches any text, if need be with nothing: "12.345"
    // gives "12.34", "1,5x" gives "1,5" and "abc" gives an empty text.
    static const QRegularExpression amount(QStringLiteral("^\\d*[.,]?\\d{0,2}"));
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const QString kept = amount.match(text).captured(0);
        if (kept != text) {
            // setText moves the cursor to the end, so its place is put back, held within the
            // shorter text: 6 in "12.345" becomes 5. As textEdited fires for the user's edits
            // alone, this setText does not call the handler again.
            const int at = std::min<int>(box->cursorPosition(), kept.size());
            box->setText(kept);
            box->setCursorPosition(at);
        }
    });
}

// The position in this list is the drop-down's index, and advancedBody uses it both ways, so the
// items must be added in this order.
const QList<std::pair<QString, std::optional<Course>>>& courseChoices()
{
    static const QList<std::pair<QString, std::optional<Course>>> choices{
        {QStringLiteral("None"), std::nullopt},
        {QStringLiteral("Starter"), Course::starter},
        {QStringLiteral("Main"), Course::main},
        {QStringLiteral("Dessert"), Course::dessert},
    };
    return choices;
}

}  // namespace

// Raises the first letter of each word and leaves the rest alone: "flat white" becomes "Flat
// White", "BLT" stays. A word starts after white space only, so "half-baked" becomes "Half-baked".
// Characters change one for one, so the cursor can go back to the same position.
void ProductEditFormView::capitaliseWords(QLineEdit* box)
{
    connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        QString capitalised = text;
        for (int i = 0; i < capitalised.size(); ++i)
            if (capitalised[i].isLetter() && (i == 0 || capitalised[i - 1].isSpace()))
                capitalised[i] = capitalised[i].toUpper();
        if (capitalised != text) {
            const int at = box->cursorPosition();
            box->setText(capitalised);
            box->setCursorPosition(at);
        }
    });
}

QWidget* ProductEditFormView::essentialsBody()
{
    const bool readOnly = m_form->readOnly();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* categoryRow = new QHBoxLayout;
    categoryRow->setSpacing(8);
    // The holder keeps the drop-down's place: rebuildCategoryField can replace it at the top while
    // the error line below and the rest of the row stay.
    m_categoryHolder = new QWidget;
    auto* holderColumn = new QVBoxLayout(m_categoryHolder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->setSpacing(0);
    categoryRow->addWidget(m_categoryHolder, 1, Qt::AlignTop);
    auto* newCategory = new QToolButton;
    newCategory->setObjectName(QStringLiteral("product-new-category"));
    newCategory->setIcon(posIcon(PosIcon::add, TextTone::accent));
    newCategory->setToolTip(QStringLiteral("New category"));
    newCategory->setEnabled(!readOnly);
    newCategory->setMinimumSize(48, 48);
    connect(newCategory, &QToolButton::clicked, this, [this] { createCategoryInline(); });
    auto* buttonColumn = new QVBoxLayout;
    // Lowered past the drop-down's label, and 4 more, to line up with its box.
    buttonColumn->setContentsMargins(0, 4 + QFontMetrics(textFont(TextRole::bodySmall, font())).height(), 0, 0);
    buttonColumn->addWidget(newCategory);
    buttonColumn->addStretch(1);
    categoryRow->addLayout(buttonColumn);
    column->addLayout(categoryRow);
    auto* categoryError = errorLine();
    m_errorLabels.insert(ProductFieldKeys::category, categoryError);
    holderColumn->addWidget(categoryError);
    rebuildCategoryField();
    connect(m_form.get(), &ProductEditForm::textChanged, this, [this](ProductText field) {
        if (field == ProductText::categoryId)
            rebuildCategoryField();
    });

    column->addSpacing(kGap);
    column->addWidget(fieldLabel(QStringLiteral("Price")));
    m_price = new QLineEdit;
    m_price->setObjectName(ProductFieldKeys::price);
    m_price->setReadOnly(readOnly);
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The sign is a label laid over the box and not part of its text. The text margin starts the
    // typing to the right of it, and clicks on it pass through to the box.
    auto* dollar = new QLabel(QStringLiteral("$ "), m_price);
    dollar->setAttribute(Qt::WA_TransparentForMouseEvents);
    dollar->move(12, 0);
    dollar->setFixedHeight(m_price->sizeHint().height());
    m_price->setTextMargins(dollar->sizeHint().width(), 0, 0, 0);
    keepDecimalOnly(m_price);
    bindText(m_price, ProductText::price);
    column->addWidget(m_price);
    auto* priceError = errorLine();
    m_errorLabels.insert(ProductFieldKeys::price, priceError);
    column->addWidget(priceError);

    column->addSpacing(kGap);
    column->addWidget(fieldLabel(QStringLiteral("Barcode")));
    m_barcode = new QLineEdit;
    m_barcode->setObjectName(QStringLiteral("product-barcode-field"));
    m_barcode->setReadOnly(readOnly);
    auto* scanner = new IconView(posIcon(PosIcon::qrCodeScanner, TextTone::muted), 20, m_barcode);
    scanner->setAttribute(Qt::WA_TransparentForMouseEvents);
    scanner->move(12, (m_barcode->sizeHint().height() - 20) / 2);
    m_barcode->setTextMargins(20 + 8, 0, 0, 0);
    bindText(m_barcode, ProductText::barcode);
    column->addWidget(m_barcode);
    column->addWidget(helperLine(QStringLiteral("Tap here, then scan -- the scanner types it for you.")));
    if (!readOnly) {
        m_makeBarcode = new QPushButton(posIcon(PosIcon::autoAwesome, TextTone::accent), QStringLiteral("Make a barcode"));
        m_makeBarcode->setObjectName(QStringLiteral("product-make-barcode"));
        m_makeBarcode->setProperty("variant", "text");
        m_makeBarcode->setIconSize(QSize(18, 18));
        connect(m_makeBarcode, &QPushButton::clicked, this, [this] { makeBarcode(); });
        column->addWidget(m_makeBarcode, 0, Qt::AlignLeft);
        // Each change shows the button for a blank barcode, spaces counting as blank, and hides it
        // otherwise. Both the form's text, for a code set by makeBarcode, and the box, for what is
        // typed or scanned, are followed.
        connect(m_form.get(), &ProductEditForm::textChanged, m_makeBarcode, [this](ProductText field) {
            if (field == ProductText::barcode)
                m_makeBarcode->setVisible(m_form->text(ProductText::barcode).trimmed().isEmpty());
        });
        connect(m_barcode, &QLineEdit::textChanged, m_makeBarcode,
                [this](const QString& text) { m_makeBarcode->setVisible(text.trimmed().isEmpty()); });
    }
    return body;
}

void ProductEditFormView::rebuildCategoryField()
{
    // Made anew whenever the id changes from outside, so it shows the new choice.
    const QString id = m_form->text(ProductText::categoryId);
    if (m_categoryField && m_categoryField->property("categoryId").toString() == id)
        return;
    delete m_categoryField;
    auto* field = new CategoryDropdown(
        m_container, id.isEmpty() ? std::nullopt : std::optional<QString>(id),
        [this](const QString& picked) {
            // The drop-down already shows its own pick: it is not made anew from inside its signal.
            if (m_categoryField) {
                // This must come before setText: the form's textChanged leads back into
                // rebuildCategoryField, which would otherwise see a different id and delete the
                // drop-down while its own callback is running.
                m_categoryField->setProperty("categoryId", picked);
                m_categoryField->setObjectName(QStringLiteral("category-") + picked);
            }
            m_form->setText(ProductText::categoryId, picked);
            m_form->markDirty();
        },
        !m_form->readOnly(), QStringLiteral("Category"));
    field->setObjectName(QStringLiteral("category-") + id);
    field->setProperty("categoryId", id);
    m_categoryField = field;
    qobject_cast<QVBoxLayout*>(m_categoryHolder->layout())->insertWidget(0, field);
}

QWidget* ProductEditFormView::advancedBody()
{
    const bool readOnly = m_form->readOnly();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(fieldLabel(QStringLiteral("Description")));
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("product-description-field"));
    m_description->setReadOnly(readOnly);
    m_description->setTabChangesFocus(true);
    // Room for two to five lines plus 16: with a line spacing of 20 the box is between 56 and 116
    // high.
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(line * 2 + 16);
    m_description->setMaximumHeight(line * 5 + 16);
    bindText(m_description, ProductText::description);
    column->addWidget(m_description);
    column->addWidget(helperLine(QStringLiteral("Staff-facing. Prints on the receipt.")));

    column->addSpacing(kGap);
    column->addWidget(fieldLabel(QStringLiteral("Course")));
    m_course = new QComboBox;
    m_course->setObjectName(QStringLiteral("product-course-field"));
    for (const auto& [label, course] : courseChoices())
        m_course->addItem(label);
    // The stored course is selected before the signal is connected, and activated fires only for a
    // choice by the user, so opening the form does not mark it changed.
    for (int i = 0; i < courseChoices().size(); ++i)
        if (courseChoices()[i].second == m_form->course())
            m_course->setCurrentIndex(i);
    m_course->setEnabled(!readOnly);
    connect(m_course, &QComboBox::activated, this, [this](int index) {
        m_form->setCourse(courseChoices().value(index).second);
        m_form->markDirty();
    });
    column->addWidget(m_course);
    column->addWidget(helperLine(QStringLiteral("For a sit-down menu. The kitchen docket groups starters, mains and "
                                                "desserts, and staff can change it on each order.")));
    return body;
}

// Making a barcode and a category -----------------------------------------------------------------

void ProductEditFormView::makeBarcode()
{
    m_tasks.start(runMakeBarcode());
}

QCoro::Task<void> ProductEditFormView::runMakeBarcode()
{
    // The token is a local of the coroutine, so it can still be asked after the wait, when the
    // view may be gone; members are touched only once it says the view is alive.
    const CancellationToken alive = m_tasks.token();
    // Barcodes on the sizes held by the form, saved or not, are passed along as ones to avoid.
    QSet<QString> avoid;
    for (const ProductVariant& size : m_form->variants())
        if (size.barcode && !size.barcode->isEmpty())
            avoid.insert(*size.barcode);
    try {
        const QString code = co_await m_container.read(makeFreeBarcodeProvider)(std::move(avoid));
        if (alive)
            m_form->setText(ProductText::barcode, code);
    } catch (...) {
        if (alive)
            say(failureAfterLead(QStringLiteral("Could not make a barcode: "), std::current_exception()));
    }
}

void ProductEditFormView::createCategoryInline()
{
    m_tasks.start(runCreateCategory());
}

namespace {

// Gives the id of the first category with that name, or none when the site's categories are not to
// be had or no name matches.
std::optional<QString> categoryIdNamed(const AsyncValue<std::optional<Site>>& site, const QString& name,
                                       Qt::CaseSensitivity sensitivity)
{
    const std::optional<QList<Category>> categories = siteCategories(site);
    if (!categories)
        return std::nullopt;
    for (const Category& category : *categories)
        if (category.name.compare(name, sensitivity) == 0)
            return category.id;
    return std::nullopt;
}

}  // namespace

// Asks for a name, picks the category that already has it or has the site service add one, then
// selects the result. Cancelling, a blank name, a failed save and a view that has gone each end it
// with the product's category as it was.
QCoro::Task<void> ProductEditFormView::runCreateCategory()
{
    const CancellationToken alive = m_tasks.token();
    // Both this and the box are QPointers because the dialog is a child of this view and can be
    // destroyed during the wait, the box with it.
    QPointer<AlertDialog> dialog =
        new AlertDialog(QStringLiteral("New category"), std::nullopt, QStringLiteral("Cancel"), QStringLiteral("Create"), this);
    dialog->setObjectName(QStringLiteral("new-category-dialog"));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->card()->layout());
    // Inserting before the last item each time puts the label first and the box right under it,
    // with that last item still at the bottom.
    layout->insertWidget(layout->count() - 1, fieldLabel(QStringLiteral("Category name")));
    QPointer<QLineEdit> box = new QLineEdit;
    box->setObjectName(QStringLiteral("new-category-name"));
    layout->insertWidget(layout->count() - 1, box);
    connect(box, &QLineEdit::returnPressed, dialog, [dialog] { dialog->done(AlertDialog::yes); });
    capitaliseWords(box);
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
    const int outcome = co_await awaitDialog(dialog);
    const QString name = outcome == AlertDialog::yes && box ? box->text().trimmed() : QString();
    if (dialog)
        dialog->deleteLater();
    if (!alive || name.isEmpty())
        co_return;
    // Case is ignored, so "Hot Drinks" selects an existing "Hot drinks" and no second one is
    // added.
    const std::optional<QString> existing =
        categoryIdNamed(m_container.read(currentSiteProvider), name, Qt::CaseInsensitive);
    if (existing) {
        m_form->setText(ProductText::categoryId, *existing);
        m_form->markDirty();
        co_return;
    }
    try {
        co_await m_container.read(siteServiceProvider).addCategory(name);
    } catch (...) {
        // The shop's own error reporting has it; the product's category stays.
        co_return;
    }
    if (!alive)
        co_return;
    // The id is looked up in the site read again after the save, now by the exact name just sent.
    // If the category is not in it yet, the choice is left as it was.
    const std::optional<QString> made = categoryIdNamed(m_container.read(currentSiteProvider), name, Qt::CaseSensitive);
    if (made) {
        m_form->setText(ProductText::categoryId, *made);
        m_form->markDirty();
    }
}

// Columns ---------------------------------------------------------------------------------------

ProductSectionColumns::ProductSectionColumns(QWidget* parent) : QWidget(parent)
{
    // The height depends on the width, through the number of columns and the wrapping in them, so
    // a layout must be told to ask heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// fullWidth should also stand in one of the two lists: it is only remembered here, and it is the
// lists that get parented and shown.
void ProductSectionColumns::setSections(QList<QWidget*> first, QList<QWidget*> second, QWidget* fullWidth)
{
    m_first = std::move(first);
    m_second = std::move(second);
    m_fullWidth = fullWidth;
    for (QWidget* section : m_first + m_second) {
        section->setParent(this);
        section->show();
    }
    relayout();
}

void ProductSectionColumns::insertFirst(int index, QWidget* section)
{
    // An index out of range is brought to the nearest end: with three sections, -1 inserts first
    // and 9 appends.
    m_first.insert(std::clamp<qsizetype>(index, 0, m_first.size()), section);
    section->setParent(this);
    section->show();
    relayout();
    updateGeometry();
}

namespace {

constexpr int kColumnGap = 16;

int heightAt(QWidget* widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

}  // namespace

bool ProductSectionColumns::fullWidthNow() const
{
    // Open "Sizes and colours" spans both columns on a window at least as wide as two columns need.
    const auto* section = qobject_cast<const ProductEditSection*>(m_fullWidth.data());
    // The cast gives null for an unset section or one of another type, and then nothing spans. The
    // window's width is asked, not this widget's, so the section can span while the rest stands in
    // one column.
    return section && section->expanded() && window()->width() >= ProductEditFormView::twoColumnsFrom;
}

// Measures and places in one routine, so the height reported to a layout and the one used agree.
// With apply false no section is moved, which lets heightForWidth and sizeHint try any width. The
// return is the bottom edge of the lowest section.
int ProductSectionColumns::place(int width, bool apply) const
{
    const bool two = width >= ProductEditFormView::twoColumnsFrom;
    const bool spanning = fullWidthNow();
    // The spanning section stands in neither column: it is placed on its own, under both.
    const auto stack = [&](const QList<QWidget*>& sections, int x, int y, int w, bool columnOnly = true) {
        // The gap goes only between sections that are placed: heights of 100 and 60 start at 0 and
        // 112 and end at 172, and a skipped section leaves no double gap.
        bool any = false;
        for (QWidget* section : sections) {
            if (columnOnly && spanning && section == m_fullWidth)
                continue;
            if (any)
                y += kGap;
            const int h = heightAt(section, w);
            if (apply)
                section->setGeometry(x, y, w, h);
            y += h;
            any = true;
        }
        return y;
    };
    int bottom = 0;
    if (two) {
        // When two columns fit, a width of 1001 gives 492 to the first; the second starts at 508
        // and takes the other 493, odd pixel included.
        const int w = (width - kColumnGap) / 2;
        bottom = std::max(stack(m_first, 0, 0, w), stack(m_second, w + kColumnGap, 0, width - w - kColumnGap));
        if (spanning)
            bottom = stack({m_fullWidth}, 0, bottom + kGap, width, false);
    } else {
        bottom = stack(m_first, 0, 0, width);
        if (spanning)
            bottom = stack({m_fullWidth}, 0, bottom + kGap, width, false);
        bottom = stack(m_second, 0, bottom + kGap, width);
    }
    return bottom;
}

// Gives 2 for the section spanning both, 1 for the second of two columns, and 0 for everything
// else, the single column included. It relies on the count of columns from the last relayout.
int ProductSectionColumns::columnOf(const QWidget* section) const
{
    if (fullWidthNow() && section == m_fullWidth)
        return 2;
    if (m_twoColumns && m_second.contains(const_cast<QWidget*>(section)))
        return 1;
    return 0;
}

int ProductSectionColumns::heightForWidth(int width) const
{
    return place(width, false);
}

QSize ProductSectionColumns::sizeHint() const
{
    const int width = std::max(this->width(), 320);
    return {width, place(width, false)};
}

QSize ProductSectionColumns::minimumSizeHint() const
{
    // The height here can be 0 because relayout sets an explicit minimum height, which takes
    // precedence over this hint.
    return {240, 0};
}

void ProductSectionColumns::relayout()
{
    m_twoColumns = width() >= ProductEditFormView::twoColumnsFrom;
    // The sections are placed by hand: their height at this width is the least the form may give.
    const int height = place(width(), true);
    // Set only when it differs, as a new minimum makes the parent lay out again and could bring
    // control back here.
    if (minimumHeight() != height)
        setMinimumHeight(height);
}

void ProductSectionColumns::resizeEvent(QResizeEvent*)
{
    relayout();
}

bool ProductSectionColumns::event(QEvent* event)
{
    // There is no QLayout here, so a section that changes its size hint, as at each step of its
    // opening, reaches this widget as a LayoutRequest; the sections below are then moved along and
    // the parent is told.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        updateGeometry();
    }
    return QWidget::event(event);
}

}  // namespace brelvo
