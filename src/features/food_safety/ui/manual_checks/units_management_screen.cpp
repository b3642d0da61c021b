/*
 * Shows a site's food safety units as a list of cards and edits one at a time in a dialog. A
 * change of activeUnitsProvider reaches the screen through follow(), which turns the state into a
 * view; showView() then fills the rows, opens a button on each and picks the page to show. An edit
 * button hands its unit to showUnitDialog(), and the add button calls the same method without one.
 * The dialog checks its fields, passes them to its controller and hears back through redraw(),
 * confirmDelete(), failed() and changed(). Both classes run their asynchronous work in a task
 * scope of their own.
 */
#include "features/food_safety/ui/manual_checks/units_management_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/row_list_view.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/pos_theme.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/quick_check_view.h"
#include "features/food_safety/ui/widgets/fs_controls.h"
#include "routing/screen_names.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// Measures of a card, shared by sizeHint(), paint() and updateEditorGeometry(). The height asked
// for and the places drawn at agree because all three start from these.
constexpr int kUnitCardPadX = 16;
constexpr int kUnitCardPadY = 12;
constexpr int kUnitCardRadius = 12;
constexpr int kUnitIconSize = 28;
constexpr int kUnitGap = 16;
constexpr int kUnitLineGap = 2;

// The order here is the order of the type box: setupFields() adds the items from it, and an index
// in the box is turned into a type, and back, by its place in this array. Freezer, for example, is
// index 1.
constexpr std::array kUnitTypes{UnitType::fridge, UnitType::freezer, UnitType::hotHold, UnitType::display,
                                UnitType::other};

// A row's rectangle includes the gap above its card, and the first row has none. sizeHint() adds
// the same gap, so a change here has to be made there too.
QRect unitCardOf(const QRect& rowRect, int row)
{
    return rowRect.adjusted(0, row > 0 ? UnitRowDelegate::rowGap : 0, 0, 0);
}

// The extra 1 on each side is the card's border: content starts 17 px in from the left and 13 px
// down from the top.
QRect unitInnerOf(const QRect& card)
{
    return card.adjusted(kUnitCardPadX + 1, kUnitCardPadY + 1, -kUnitCardPadX - 1, -kUnitCardPadY - 1);
}

QFont unitRoleFont(const QWidget* context, TextRole role)
{
    return textFont(role, context ? context->font() : QFont());
}

// The box has no parent until a layout takes it. The label is stored as the accessible name, which
// setupFields() reads back as the caption of the two bounds.
QLineEdit* unitField(const QString& key, const QString& label, const QString& hint = {})
{
    auto* box = new QLineEdit;
    box->setObjectName(key);
    box->setAccessibleName(label);
    box->setPlaceholderText(hint);
    box->setMinimumHeight(48);
    return box;
}

}  // namespace

std::pair<double, double> unitTypeDefaults(UnitType type)
{
    switch (type) {
    case UnitType::fridge: return {0.0, 4.0};
    case UnitType::freezer: return {-25.0, -15.0};
    case UnitType::hotHold: return {60.0, 75.0};
    case UnitType::display: return {2.0, 6.0};
    case UnitType::other: return {0.0, 10.0};
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so a
    // compiler can warn when a new type is left out.
    return {0.0, 10.0};
}

char16_t unitTypeGlyph(UnitType type)
{
    switch (type) {
    case UnitType::fridge: return 0xeb47;
    case UnitType::freezer: return 0xeb3b;
    case UnitType::hotHold: return 0xe80e;
    case UnitType::display: return 0xea12;
    case UnitType::other: return 0xe339;
    }
    return 0xe339;
}

QString unitBoundText(double value)
{
    // The fewest digits that still read back as the same number: 4 gives "4" and gets ".0" added
    // below, while 3.27 is returned as it is.
    const QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Very small numbers come out in exponent form, which is no text for a form field. 0.00001
    // gives "1e-05" here and is shown as "0.0" instead.
    if (shortest.contains(QLatin1Char('e')))
        return QString::number(value, 'f', 1);
    return shortest.contains(QLatin1Char('.')) ? shortest : shortest + QStringLiteral(".0");
}

QString unitSubtitle(const FoodSafetyUnit& unit)
{
    // Rounded to one decimal for reading, unlike the form's own fields: a bound of 3.27 shows as
    // 3.3 on the card and as 3.27 in the dialog.
    return displayName(unit.type) + QStringLiteral(" • ") + QString::number(unit.minTemp, 'f', 1) + QStringLiteral("°C - ")
           + QString::number(unit.maxTemp, 'f', 1) + QStringLiteral("°C");
}

std::optional<QString> unitNameError(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter a name");
    return std::nullopt;
}

std::optional<QString> unitBoundError(const QString& text)
{
    // Trimmed first, so a bound of blanks is reported as missing and not as a bad number.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Required");
    // The same reader that saveUnit() uses for the value to store. A text that passes here
    // therefore has a number there.
    if (!quickCheckReading(text))
        return QStringLiteral("Invalid");
    return std::nullopt;
}

QVariant UnitRowsModel::data(const QModelIndex& index, int role) const
{
    // An invalid index, or a row past the end, gets an empty value and never reaches record().
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FoodSafetyUnit& unit = record(index.row());
    switch (role) {
    case Qt::DisplayRole: return unit.name;
    // paint() takes the record itself and not these roles; this one gives the text of the second
    // line to assistive tools.
    case Qt::AccessibleDescriptionRole: return unitSubtitle(unit);
    default: return {};
    }
}

UnitRowDelegate::UnitRowDelegate(std::function<void(const FoodSafetyUnit&)> onEdit, QObject* parent)
    : QStyledItemDelegate(parent), m_onEdit(std::move(onEdit))
{
}

// The height comes from the fonts, so larger text makes a taller card. If the content comes to 48,
// the first row is 48 + 26 = 74 high and each later one 82, with the gap.
QSize UnitRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* context = option.widget;
    const int texts = QFontMetrics(unitRoleFont(context, TextRole::titleMedium)).height() + kUnitLineGap
                      + QFontMetrics(unitRoleFont(context, TextRole::bodyMedium)).height();
    const int content = std::max({kUnitIconSize, texts, kTouchRowHeight});
    const int gap = index.row() > 0 ? rowGap : 0;
    return {option.rect.width(), gap + content + 2 * (kUnitCardPadY + 1)};
}

void UnitRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view must be set directly on a UnitRowsModel, with no proxy model
    // between. createEditor() relies on the same.
    const auto* model = static_cast<const UnitRowsModel*>(index.model());
    const FoodSafetyUnit& unit = model->record(index.row());
    const QWidget* context = option.widget;
    const PosTokens& tokens = PosTokensContext::of(context);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = unitCardOf(option.rect, index.row());
    painter->setPen(QPen(tokens.rule, 1));
    painter->setBrush(tokens.surface);
    // Moved in by half a pixel so that the 1 px line falls on whole pixels; on the edge itself,
    // antialiasing would smear it over two.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kUnitCardRadius, kUnitCardRadius);
    const QRect inner = unitInnerOf(card);
    const QRect icon(inner.left(), inner.top() + (inner.height() - kUnitIconSize) / 2, kUnitIconSize, kUnitIconSize);
    painter->setFont(iconFont(kUnitIconSize));
    painter->setPen(tokens.accent);
    painter->drawText(icon, Qt::AlignCenter, QString(QChar(unitTypeGlyph(unit.type))));

    // The text may run to the card's inner edge unless the row's button is open. With a button
    // starting at x = 700 the text ends at 691, which leaves 8 px free between them.
    int right = inner.right();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(context))
        if (const QWidget* button = view->indexWidget(index))
            right = button->geometry().left() - kUnitGap / 2 - 1;
    // QRect::right() is the last pixel inside, hence the + 1. In a row starting at x = 0 the icon
    // covers 17 to 44 and the text begins at 61.
    const int left = icon.right() + 1 + kUnitGap;
    // A very narrow row could make this negative; zero keeps the rectangles and the eliding valid.
    const int width = std::max(0, right - left + 1);
    const QFont nameFont = unitRoleFont(context, TextRole::titleMedium);
    const QFont lineFont = unitRoleFont(context, TextRole::bodyMedium);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int lineHeight = QFontMetrics(lineFont).height();
    // The two lines are centred as one block: in an inner height of 48, lines of 24 and 20 with
    // the 2 px between them start 1 px down.
    int y = inner.top() + (inner.height() - nameHeight - kUnitLineGap - lineHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(tokens.ink);
    painter->drawText(QRect(left, y, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(unit.name, Qt::ElideRight, width));
    y += nameHeight + kUnitLineGap;
    painter->setFont(lineFont);
    painter->setPen(tokens.inkMuted);
    painter->drawText(QRect(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(lineFont).elidedText(unitSubtitle(unit), Qt::ElideRight, width));
    painter->restore();
}

// Called by the view when placeButtons() opens a row's persistent editor. The button edits nothing
// in place, which is why the set-data methods are empty; it only reports a click.
QWidget* UnitRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = static_cast<const UnitRowsModel*>(index.model());
    const FoodSafetyUnit unit = model->record(index.row());
    QToolButton* edit = iconButton(PosIcon::edit, QStringLiteral("Edit"), QStringLiteral("unit-edit:") + unit.id);
    edit->setParent(parent);
    edit->setFixedSize(48, 48);
    // Only the id is kept, since the row number may change while the button lives. A click for a
    // unit that has left the rows does nothing.
    connect(edit, &QToolButton::clicked, this, [this, model, id = unit.id] {
        // The row's record as it is now, not as it was when the button was made.
        if (const int row = model->rowOf(id); row >= 0 && m_onEdit)
            m_onEdit(model->record(row));
    });
    return edit;
}

void UnitRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect inner = unitInnerOf(unitCardOf(option.rect, index.row()));
    const QSize size = editor->size();
    // Inside the viewport whatever width the row was laid out at.
    const int viewportRight = editor->parentWidget() ? editor->parentWidget()->width() - kUnitCardPadX - 2 : inner.right();
    // In a viewport 800 wide a matching row and the viewport both give 782. A row still laid out
    // at 900 would give 882, so the smaller one wins and the 48 px button starts at 735.
    const int right = std::min(inner.right(), viewportRight);
    editor->setGeometry(QRect(right - size.width() + 1, inner.top() + (inner.height() - size.height()) / 2,
                              size.width(), size.height()));
}

// Opens the button of every row that has none yet, so it can be called again after each change of
// the rows. The list must already have its model and its delegate, because opening goes through
// createEditor().
void UnitRowDelegate::placeButtons(QListView& list, const UnitRowsModel& model)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (const QModelIndex index = model.index(row); !list.isPersistentEditorOpen(index))
            list.openPersistentEditor(index);
}

// Members are built in the order the class declares them: m_unit copies the unit before the
// controller takes it by move, and m_main exists before the spinner that becomes its child.
// Reordering the declarations would break either one.
UnitFormDialog::UnitFormDialog(ProviderContainer& container, std::optional<FoodSafetyUnit> unit, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_unit(unit),
      m_controller(container, std::move(unit), *this),
      m_name(unitField(QStringLiteral("unit-name"), QStringLiteral("Unit Name"), QStringLiteral("e.g., Main Fridge"))),
      m_type(new QComboBox),
      m_min(unitField(QStringLiteral("unit-min"), QStringLiteral("Min Temp (°C)"))),
      m_max(unitField(QStringLiteral("unit-max"), QStringLiteral("Max Temp (°C)"))),
      m_location(unitField(QStringLiteral("unit-location"), QStringLiteral("Location (optional)"),
                           QStringLiteral("e.g., Kitchen, Back room"))),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_main(new QPushButton(m_unit ? QStringLiteral("Save") : QStringLiteral("Add"))),
      m_spinner(new ProgressSpinner(16, container.read(clockProvider), m_main)),
      m_tasks(logFailureTo(lcFoodSafety(), "UnitFormDialog"))
{
    const bool editing = m_unit.has_value();
    setObjectName(QStringLiteral("unit-dialog"));
    setModal(true);
    const QString title = editing ? QStringLiteral("Edit Unit") : QStringLiteral("Add Unit");
    setWindowTitle(title);
    QFrame* card = inWindowCard(this);
    const QWidget* window = parent ? parent->window() : nullptr;
    const QSize screen = window ? window->size() : QSize(800, 600);
    // The card is 80% of the window's width: 640 in one of 800. From 700 up the minimum passes 560
    // and the maximum follows it, so the width is fixed; in a window of 600 the card may range
    // from 480 to 560.
    card->setMinimumWidth(std::min(int(screen.width() * 0.8), screen.width() - 16));
    card->setMaximumWidth(std::max(card->minimumWidth(), 560));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    column->addWidget(fsWrappedText(title, TextRole::dialogTitle, TextTone::ink, QStringLiteral("unit-dialog-title")));

    // The order counts: setupValues() selects an item that setupFields() has added, and follow()
    // sets the state of the buttons that setupActions() has made.
    setupFields(column, screen.height());
    setupValues();
    setupActions(column);
    layInWindow(this, card);
    follow();
}

// The name, the type, the safe range and the location, each with the line that tells what is wrong.
void UnitFormDialog::setupFields(QVBoxLayout* column, int screenHeight)
{
    auto* content = new QWidget;
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(4);
    // Adds a caption, the field and a hidden error line. A field given as "checked" also enters
    // m_errors, the list validate() walks; the type and the location pass null and are not
    // checked.
    const auto labelled = [this](QVBoxLayout* into, const QString& label, QWidget* field, QLineEdit* checked) {
        into->addWidget(fsText(label, TextRole::bodySmall, TextTone::muted));
        into->addWidget(field);
        auto* error = fsWrappedText(QString(), TextRole::bodySmall, TextTone::danger);
        error->hide();
        into->addWidget(error);
        if (checked)
            m_errors.append({checked, error});
        into->addSpacing(8);
    };
    labelled(fields, QStringLiteral("Unit Name"), m_name, m_name);
    m_type->setObjectName(QStringLiteral("unit-type"));
    m_type->setAccessibleName(QStringLiteral("Type"));
    for (const UnitType type : kUnitTypes)
        m_type->addItem(glyphIcon(unitTypeGlyph(type), TextTone::ink), displayName(type));
    labelled(fields, QStringLiteral("Type"), m_type, nullptr);
    auto* bounds = new QHBoxLayout;
    bounds->setSpacing(12);
    for (QLineEdit* bound : {m_min, m_max}) {
        // A hint for on-screen keyboards. It does not filter what is typed, so the text is still
        // read and checked on saving.
        bound->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto* side = new QVBoxLayout;
        side->setSpacing(4);
        labelled(side, bound->accessibleName(), bound, bound);
        bounds->addLayout(side, 1);
    }
    fields->addLayout(bounds);
    labelled(fields, QStringLiteral("Location (optional)"), m_location, nullptr);
    auto* scroll = clearScrollArea(QStringLiteral("unit-dialog-scroll"), Qt::Vertical);
    scroll->setWidget(content);
    // Long forms scroll inside 70% of the window's height, about 420 px of 600, so that the title
    // and the buttons keep their room.
    scroll->setMaximumHeight(int(screenHeight * 0.7));
    column->addWidget(scroll, 1);
}

// The unit's own values, or a fridge's range for a new one.
void UnitFormDialog::setupValues()
{
    if (m_unit) {
        m_name->setText(m_unit->name);
        m_location->setText(m_unit->location.value_or(QString()));
        m_chosenType = m_unit->type;
        // Uses the text with all its digits, so opening a unit and saving it unchanged does not
        // round its bounds to what the card shows.
        m_min->setText(unitBoundText(m_unit->minTemp));
        m_max->setText(unitBoundText(m_unit->maxTemp));
    } else {
        // m_chosenType starts as fridge as well, so the box and the range agree for a new unit.
        const auto [low, high] = unitTypeDefaults(UnitType::fridge);
        m_min->setText(unitBoundText(low));
        m_max->setText(unitBoundText(high));
    }
    m_type->setCurrentIndex(int(std::find(kUnitTypes.begin(), kUnitTypes.end(), m_chosenType) - kUnitTypes.begin()));
    // "activated" comes from the user's choice and not from setCurrentIndex(). With a signal that
    // also fires on the latter, choosing an item from code would replace the bounds just filled
    // in.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(kUnitTypes.size()))
            chooseType(kUnitTypes[size_t(index)]);
    });
}

// "Delete" for a unit that exists, "Cancel", and "Save" or "Add".
void UnitFormDialog::setupActions(QVBoxLayout* column)
{
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // For a new unit m_delete stays null, which follow() and callers of deleteButton() have to
    // allow for.
    if (m_unit) {
        m_delete = new QPushButton(QStringLiteral("Delete"));
        m_delete->setObjectName(QStringLiteral("unit-delete"));
        m_delete->setProperty("variant", "text");
        m_delete->setProperty("tone", QStringLiteral("danger"));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text
        // field would then press one. It is turned off on all three buttons.
        m_delete->setAutoDefault(false);
        m_delete->setMinimumHeight(48);
        connect(m_delete, &QPushButton::clicked, this, [this] { m_tasks.start(m_controller.remove(m_tasks.token())); });
        actions->addWidget(m_delete);
    }
    actions->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("unit-cancel"));
    m_cancel->setProperty("variant", "text");
    m_cancel->setAutoDefault(false);
    m_cancel->setMinimumHeight(48);
    // done() does not pass through reject(), so the check for a running change is repeated here.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_controller.isBusy())
            done(QDialog::Rejected);
    });
    actions->addWidget(m_cancel);
    m_main->setObjectName(QStringLiteral("unit-save"));
    m_main->setAutoDefault(false);
    // follow() empties the button's text while busy; the minimum size keeps it from shrinking
    // around the spinner.
    m_main->setMinimumSize(88, 48);
    auto* spinnerLine = new QHBoxLayout(m_main);
    spinnerLine->setContentsMargins(0, 0, 0, 0);
    spinnerLine->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_main, &QPushButton::clicked, this, [this] { m_tasks.start(saveUnit()); });
    actions->addWidget(m_main);
    column->addLayout(actions);
}

// Asks whether the label would be visible within the dialog, so the answer is right even before
// the dialog itself is shown. A box without a rule, such as the location, gives an empty text.
QString UnitFormDialog::errorFor(QLineEdit* box) const
{
    for (const auto& [field, label] : m_errors)
        if (field == box)
            return label->isVisibleTo(this) ? label->text() : QString();
    return {};
}

void UnitFormDialog::chooseType(UnitType type)
{
    // A type brings its own range, also over the bounds an existing unit had.
    m_chosenType = type;
    // Needed when the call comes from code and not from the box. It does not emit "activated", so
    // it does not lead back here.
    m_type->setCurrentIndex(int(std::find(kUnitTypes.begin(), kUnitTypes.end(), type) - kUnitTypes.begin()));
    const auto [low, high] = unitTypeDefaults(type);
    m_min->setText(unitBoundText(low));
    m_max->setText(unitBoundText(high));
}

// Escape and closing the window both arrive here. They are ignored while a change is running, so
// the form is still there to show a failure.
void UnitFormDialog::reject()
{
    if (!m_controller.isBusy())
        QDialog::reject();
}

// Goes through all the checked fields without stopping at the first error, so every message is up
// to date after one press. A field that now passes loses its old message.
bool UnitFormDialog::validate()
{
    bool valid = true;
    for (const auto& [field, label] : m_errors) {
        // Whatever is not the name is judged as a bound. Another kind of field added to m_errors
        // needs a rule of its own here.
        const std::optional<QString> error = field == m_name ? unitNameError(field->text()) : unitBoundError(field->text());
        label->setText(error.value_or(QString()));
        label->setVisible(error.has_value());
        field->setProperty("error", error.has_value());
        // A style sheet does not look at a changed property by itself; polishing again makes it
        // apply the rules for "error".
        field->style()->unpolish(field);
        field->style()->polish(field);
        valid = valid && !error;
    }
    return valid;
}

// Brings the buttons in line with the controller's state, at the end of construction and on each
// redraw(). While busy, the spinner takes the place of the main button's text.
void UnitFormDialog::follow()
{
    const bool busy = m_controller.isBusy();
    if (m_delete)
        m_delete->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_main->setEnabled(!busy);
    m_main->setText(busy ? QString() : m_unit ? QStringLiteral("Save") : QStringLiteral("Add"));
    m_spinner->setVisible(busy);
}

QCoro::Task<void> UnitFormDialog::saveUnit()
{
    // The busy check keeps a second press from starting another save. validate() has to come
    // before the call below, which takes both numbers without checking that they are there.
    if (m_controller.isBusy() || !validate())
        co_return;
    // The fields are read before the first wait, so the numbers are those just validated and later
    // typing does not alter what is saved.
    co_await m_controller.save({.name = m_name->text(),
                                .type = m_chosenType,
                                .minTemp = *quickCheckReading(m_min->text()),
                                .maxTemp = *quickCheckReading(m_max->text()),
                                .location = m_location->text()},
                               m_tasks.token());
}

QCoro::Task<bool> UnitFormDialog::confirmDelete(const QString& name)
{
    // Passes on fsConfirm's task without waiting for it. The question is put together before this
    // returns, so the name need not outlive the call.
    return fsConfirm(this, QStringLiteral("Delete Unit"),
                     QStringLiteral("Are you sure you want to delete \"") + name
                         + QStringLiteral("\"? This action cannot be undone."),
                     QStringLiteral("Cancel"), QStringLiteral("Delete"), true);
}

// The dialog stays open with its entries, so the user can correct them or try again.
void UnitFormDialog::failed(const QString& sentence)
{
    SnackBar::showOn(this, sentence, SnackBar::Tone::danger)
        ->lastFor(std::chrono::seconds(4), m_container.read(clockProvider));
}

// The message goes on the parent, which is the whole window, because one on the dialog would
// vanish with it. done() closes the form without the busy check in reject().
void UnitFormDialog::changed(const QString& said)
{
    SnackBar::showOn(parentWidget(), said, SnackBar::Tone::success)
        ->lastFor(std::chrono::seconds(4), m_container.read(clockProvider));
    done(QDialog::Accepted);
}

// The add button is a child of the screen but in no layout, so resizeEvent() has to place it. The
// stack's pages are added as loading, message and list, and showView() counts on the list being
// third.
UnitsManagementScreen::UnitsManagementScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                             QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_body(new QStackedWidget),
      m_message(new QLabel),
      m_list(new RowListView),
      m_add(new FloatingActionButton(QStringLiteral("Add Unit"), this)),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "UnitsManagementScreen"))
{
    setObjectName(screens::unitsManagementScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Manage Units"), this);
    bar->addTrailing(new ConnectivityDot(container));
    column->addWidget(bar);
    column->addWidget(m_body, 1);

    auto* loading = new QWidget;
    auto* loadingLine = new QVBoxLayout(loading);
    auto* spinner = new ProgressSpinner(36, container.read(clockProvider));
    spinner->setObjectName(QStringLiteral("units-loading"));
    loadingLine->addWidget(spinner, 0, Qt::AlignCenter);
    m_loading = loading;
    m_body->addWidget(loading);

    m_message->setObjectName(QStringLiteral("units-message"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setContentsMargins(24, 24, 24, 24);
    setTextRole(m_message, TextRole::bodyLarge, TextTone::muted);
    m_body->addWidget(m_message);

    m_list->setObjectName(QStringLiteral("units-list"));
    // The model and the delegate are set before the follow() at the end, since that call may
    // already open the rows' buttons.
    m_list->setModel(&m_rows);
    m_list->setItemDelegate(new UnitRowDelegate([this](const FoodSafetyUnit& unit) { showUnitDialog(unit); }, m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the list is resized, so that cards and buttons follow the new
    // width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    auto* listHolder = new QWidget;
    auto* listLine = new QVBoxLayout(listHolder);
    listLine->setContentsMargins(0, 0, 0, 0);
    listLine->addWidget(m_list);
    // The 88 at the bottom leaves room under the list for the add button, which floats 16 px above
    // the lower edge.
    m_body->addWidget(new FsContentWidth(listHolder, 1100, QMargins(16, 16, 16, 88)));

    m_add->setObjectName(QStringLiteral("units-add"));
    m_add->setIcon(posIcon(PosIcon::add, TextTone::onAccent));
    connect(m_add, &QAbstractButton::clicked, this, [this] { showUnitDialog(); });
    m_add->raise();

    // The callback ignores the value it is given, as follow() reads the provider again. The direct
    // call after it shows the present state without waiting for a change.
    m_consumer.watch(activeUnitsProvider, [this](const AsyncValue<QList<FoodSafetyUnit>>&) { follow(); });
    follow();
}

UnitsManagementScreen::~UnitsManagementScreen() = default;

QString UnitsManagementScreen::shownBody() const
{
    return m_shown;
}

QString UnitsManagementScreen::messageText() const
{
    // The label keeps the text of the last view even when another page is up, so the page is
    // checked first.
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

void UnitsManagementScreen::follow()
{
    showView(unitsViewOf(m_container.read(activeUnitsProvider)));
}

void UnitsManagementScreen::showView(const UnitsView& view)
{
    m_shown = unitsBodyName(view.body);
    m_message->setText(view.message);
    // A failed read leaves the rows as they were, for the next read to bring back.
    if (view.body == UnitsBody::empty || view.body == UnitsBody::list) {
        // An empty result comes through here too, so that rows of deleted units do not stay. While
        // loading, as after an error, the old rows are kept.
        m_rows.setRecords(view.units);
        // After setRecords(), because rows that are new have no button until one is opened for
        // them.
        UnitRowDelegate::placeButtons(*m_list, m_rows);
    }
    switch (view.body) {
    case UnitsBody::loading:
        m_body->setCurrentWidget(m_loading);
        break;
    case UnitsBody::error:
    // Both share the label; what sets them apart is the message and the name in m_shown.
    case UnitsBody::empty:
        m_body->setCurrentWidget(m_message);
        break;
    case UnitsBody::list:
        // The list page is the wrapper around the list, for which no pointer is kept, so it is
        // chosen by position. A page added before it would shift the number.
        m_body->setCurrentIndex(2);
        break;
    }
}

void UnitsManagementScreen::showUnitDialog(std::optional<FoodSafetyUnit> unit)
{
    // One dialog at a time. m_dialog turns null by itself when the dialog is destroyed, and until
    // then further requests are dropped.
    if (m_dialog)
        return;
    m_tasks.start([this, unit = std::move(unit)](CancellationToken alive) -> QCoro::Task<void> {
        QPointer<UnitFormDialog> dialog = new UnitFormDialog(m_container, unit, this);
        m_dialog = dialog;
        co_await awaitDialog(dialog, alive);
        // The window may have destroyed the dialog during the wait, which the QPointer shows.
        // Deletion is put off because the dialog's own code, such as changed() calling done(), may
        // still be running.
        if (dialog)
            dialog->deleteLater();
    });
}

void UnitsManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize hint = m_add->sizeHint();
    // For a screen of 800 by 600 and a hint of 140 by 56, the button is placed at 644, 528.
    m_add->setGeometry(width() - hint.width() - 16, height() - hint.height() - 16, hint.width(), hint.height());
    m_add->raise();
}

}  // namespace brelvo
