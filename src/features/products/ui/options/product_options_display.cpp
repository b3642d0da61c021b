/*
 * Draws a product's options as buttons in display order and runs the dialog that adds or edits
 * one. New fields go through redraw, which describes the buttons as comparable looks, so that a
 * button is made again when its look changes. A dialog works on an OptionDialogSession, a copy of
 * the list taken at opening, and hands the result to the screen through its report callback; the
 * new list comes back by setFields. Button actions look up their callback in m_fields at the
 * moment they run, and dialogs run as tasks of m_tasks.
 */
#include "features/products/ui/options/product_options_display.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
#include "core/theme/text_role.h"
#include "utils/log_categories.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <numeric>

namespace brelvo {

namespace {

// Sorts its own copy, so the caller's stored order stays. The sort is stable: options with equal
// sortOrder keep their stored order instead of changing places between redraws.
QList<ProductOption> inDisplayOrder(QList<ProductOption> options)
{
    std::stable_sort(options.begin(), options.end(),
                     [](const ProductOption& a, const ProductOption& b) { return a.sortOrder < b.sortOrder; });
    return options;
}

// Each option's sortOrder becomes its place in the order shown, the list itself keeping its
// stored order, so renumbering never moves an option on screen.
QList<ProductOption> renumbered(const QList<ProductOption>& options)
{
    // `shown` holds indexes into `options` in display order. Stored sortOrders 5, 2, 2 give the
    // indexes 1, 2, 0, and the result, still in stored order, carries 2, 0, 1.
    QList<qsizetype> shown(options.size());
    std::iota(shown.begin(), shown.end(), 0);
    std::stable_sort(shown.begin(), shown.end(),
                     [&](qsizetype a, qsizetype b) { return options[a].sortOrder < options[b].sortOrder; });
    QList<ProductOption> result = options;
    for (qsizetype place = 0; place < shown.size(); ++place)
        result[shown[place]].sortOrder = static_cast<int>(place);
    return result;
}

// True when a sortOrder is negative or used twice. Gaps are accepted: 0, 3, 9 stays as it is,
// while 0, 1, 1 is renumbered.
bool needsRenumbering(const QList<ProductOption>& options)
{
    QSet<int> seen;
    for (const ProductOption& option : options) {
        if (option.sortOrder < 0 || seen.contains(option.sortOrder))
            return true;
        seen.insert(option.sortOrder);
    }
    return false;
}

// What one opening of the option dialog works on: the list as the dialog has changed it. It
// reaches the screen only with a save or a delete.
struct OptionDialogSession {
    // None for a new option. save tells an add from an edit by this, not by looking the id up.
    std::optional<ProductOption> option;
    QList<ProductOption> working;
    QString productId;
    bool allowDelete = false;
    bool allowEditFullProduct = false;
    // Copied from the fields at opening, so the dialog reports to the callback it was opened with
    // even after setFields brings another.
    std::function<void(const QList<ProductOption>&)> report;
    // Turns null when the dialog is destroyed, so a move or the cleanup after the wait does not
    // reach a dead dialog.
    QPointer<EditOptionDialog> dialog;

    void publish()
    {
        if (report)
            report(working);
    }

    void save(const ProductOption& saved)
    {
        QList<ProductOption> next = working;
        if (!option) {
            // A new option goes after everything shown: it gets the list's length or the highest
            // sortOrder plus one, whichever is larger. With 0, 1, 7 that is 8, with an empty list
            // 0.
            int after = static_cast<int>(next.size());
            for (const ProductOption& existing : next)
                after = std::max(after, existing.sortOrder + 1);
            next.push_back(saved.copyWith({.sortOrder = after}));
        } else {
            for (ProductOption& existing : next)
                if (existing.id == saved.id) {
                    // The place comes from the working list and not from the form, because moves
                    // made in the open dialog have already changed it there.
                    existing = saved.copyWith({.sortOrder = existing.sortOrder});
                    break;
                }
        }
        working = next;
        publish();
    }

    void remove(const QString& optionId)
    {
        QList<ProductOption> kept;
        for (const ProductOption& existing : working)
            if (existing.id != optionId)
                kept.push_back(existing);
        // Closes the gap the deleted option leaves: of 0, 1, 2 without the middle one, the rest
        // become 0 and 1.
        working = renumbered(kept);
        publish();
    }

    // Swaps the option with its neighbour in display order, `by` being -1 or 1. `option` must be
    // set, which args ensures by offering the moves for existing options only. Nothing is
    // published here, so closing the dialog without a save or a delete drops the move.
    void move(int by, const std::shared_ptr<OptionDialogSession>& self)
    {
        QList<ProductOption> ordered = inDisplayOrder(working);
        const auto found =
            std::find_if(ordered.begin(), ordered.end(), [&](const ProductOption& o) { return o.id == option->id; });
        if (found == ordered.end())
            return;
        const qsizetype from = found - ordered.begin();
        const qsizetype to = from + by;
        // The first option cannot go up nor the last one down; the list is then left untouched.
        if (to < 0 || to >= ordered.size())
            return;
        ordered.swapItemsAt(from, to);
        for (qsizetype place = 0; place < ordered.size(); ++place)
            ordered[place].sortOrder = static_cast<int>(place);
        // The stored order now equals the order shown, whereas renumbered leaves the stored order
        // alone.
        working = ordered;
        if (dialog)
            dialog->rebuild(args(self));
    }

    EditOptionDialogArgs args(const std::shared_ptr<OptionDialogSession>& self)
    {
        EditOptionDialogArgs a;
        a.option = option;
        a.options = working;
        a.productId = productId;
        a.allowDelete = allowDelete;
        a.allowEditFullProduct = allowEditFullProduct;
        // The dialog holds the session through its actions for as long as it lives.
        a.onSave = [self](const ProductOption& saved) { self->save(saved); };
        // A new option has no entry in the list yet, so there is nothing to delete or move.
        if (option) {
            a.onDelete = [self](const QString& id) { self->remove(id); };
            a.onMoveUp = [self] { self->move(-1, self); };
            a.onMoveDown = [self] { self->move(1, self); };
        }
        return a;
    }
};

// The display's action of now, copied: a kept button never runs an action its caller has
// replaced, and a caller replacing the fields from inside the action does not end the call.
template <typename Action>
Action displayActionNow(const CancellationToken& alive, const ProductOptionsDisplay& display,
                        Action ProductOptionsDisplayFields::*action)
{
    // The token is tested before the fields are read. Callers test the result as well, since it is
    // also empty when the screen gave no such action.
    return alive ? display.fields().*action : Action{};
}

// Narrows the selection to this option, in the selection's order, so that a tap on one option
// leaves the looks of the others equal. For an option with the choices oat and soy, a selection of
// oat and large gives just oat.
QStringList optionChosenIds(const ProductOption& option, const std::optional<QList<ProductOption>>& selected)
{
    QStringList chosen;
    for (const ProductOption& picked : selected.value_or(QList<ProductOption>{})) {
        const bool ours = picked.id == option.id
                          || std::any_of(option.options.begin(), option.options.end(),
                                         [&](const ProductOption& choice) { return choice.id == picked.id; });
        if (ours)
            chosen.append(picked.id);
    }
    return chosen;
}

}  // namespace

ProductOptionsDisplay::ProductOptionsDisplay(ProviderContainer& container, ProductOptionsDisplayFields fields,
                                             QWidget* parent)
    : OptionsDisplay(parent),
      m_container(container),
      m_fields(std::move(fields)),
      m_tasks(logFailureTo(lcProducts(), "ProductOptionsDisplay"))
{
    auto* stack = new QStackedLayout(this);
    // StackAll keeps the layers visible together, so the icon can stand behind the buttons; the
    // default mode would show one layer at a time.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("product-options"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setProperty("clear", true);
    m_content = new QWidget;
    // The layout is put on m_content before setWidget, as QScrollArea requires; added later, the
    // content would not be visible.
    m_buttons.emplace(new FlowLayout(0, 0, m_content));
    m_scroll->setWidget(m_content);
    stack->addWidget(m_scroll);
    redraw();
}

void ProductOptionsDisplay::setFields(ProductOptionsDisplayFields fields)
{
    m_fields = std::move(fields);
    redraw();
}

// The option's own web name counts whether or not the option is shown online, a choice's only
// while that choice is. A name of nothing but spaces counts as none.
bool ProductOptionsDisplay::hasWebNames(const ProductOption& option)
{
    if (!option.webName.value_or(QString()).trimmed().isEmpty())
        return true;
    return std::any_of(option.options.begin(), option.options.end(), [](const ProductOption& choice) {
        return choice.showOnline && !choice.webName.value_or(QString()).trimmed().isEmpty();
    });
}

void ProductOptionsDisplay::redraw()
{
    // The icon behind is made again from the new fields; a button whose look stays is kept (its
    // actions reach the fields of now), one whose look changed is made again in its place.
    auto* stack = static_cast<QStackedLayout*>(layout());
    if (m_iconHolder)
        discardWidget(m_iconHolder);
    m_iconHolder = nullptr;
    if (m_fields.icon) {
        m_iconHolder = new QWidget;
        auto* centre = new QVBoxLayout(m_iconHolder);
        QWidget* icon = m_fields.icon(m_iconHolder);
        centre->addWidget(icon, 0, Qt::AlignCenter);
        // Index 0 is the bottom layer. setCurrentWidget below raises the scroll area, so the
        // buttons stay in front of the icon.
        stack->insertWidget(0, m_iconHolder);
    }
    m_buttons->set(buttonLooks(), &ButtonLook::key, [this](const ButtonLook& look) { return makeButton(look); });
    stack->setCurrentWidget(m_scroll);
}

// Callbacks enter a look only as set or not set, because two std::function values cannot be
// compared. Swapping one callback for another thus keeps the buttons, while gaining or losing one
// makes them again.
QList<ProductOptionsDisplay::ButtonLook> ProductOptionsDisplay::buttonLooks() const
{
    const ProductOptionsDisplayFields& f = m_fields;
    const QList<ProductOption> options = inDisplayOrder(f.product.options);
    QStringList ids;
    for (const ProductOption& option : options)
        ids.append(option.id);
    // Keys tie buttons to options across redraws, so they are made from the ids in display order
    // and kept distinct.
    const QStringList keys = distinctKeys(ids);
    QList<ButtonLook> looks;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const ProductOption& option = options[i];
        ButtonLook look{.key = keys[i], .option = option, .chosen = optionChosenIds(option, f.selectedOptions)};
        look.price = f.price;
        look.readOnly = f.readOnly;
        look.showEdit = f.editable && !f.onlineMode;
        // In online mode a long press edits the web names and needs the option to be shown online.
        // Otherwise it opens the edit dialog and depends on onOptionsChanged, not on `editable`.
        look.longPress = f.onlineMode ? (f.onEditWebNames && option.showOnline) : bool(f.onOptionsChanged);
        look.amountFieldWidth = f.amountFieldWidth;
        look.onlineMode = f.onlineMode;
        look.hasWebNames = hasWebNames(option);
        if (f.onlineMode) {
            look.toggleOnline = bool(f.onToggleOnline);
            look.toggleChoiceOnline = bool(f.onToggleChoiceOnline);
            look.setAllChoicesOnline = bool(f.onSetAllChoicesOnline);
            look.editWebNames = bool(f.onEditWebNames);
            look.toggleMustChoose = f.onToggleMustChoose && option.isMultiValModifier();
        }
        looks.append(std::move(look));
    }
    if (f.editable && !f.onlineMode)
        looks.append(ButtonLook{.key = QStringLiteral("+ add option"), .addButton = true});
    return looks;
}

QWidget* ProductOptionsDisplay::makeButton(const ButtonLook& look)
{
    using Fields = ProductOptionsDisplayFields;
    const CancellationToken alive = m_tasks.token();
    if (look.addButton) {
        auto* add = new QPushButton(QStringLiteral("+  Add Option"), m_content);
        add->setObjectName(QStringLiteral("add-option"));
        add->setProperty("variant", "pill");
        setTextRole(add, TextRole::titleMedium);
        connect(add, &QPushButton::clicked, this, [this] { m_tasks.start(showEditDialog(std::nullopt)); });
        return add;
    }
    // Copied for the lambdas, which outlive `look`. It does not go stale in a kept button: the
    // look holds the whole option, so a changed option gets a new button, and the toggles can send
    // the opposite of the flag held here.
    const ProductOption option = look.option;
    const auto edit = [this, alive, option] {
        if (alive)
            m_tasks.start(showEditDialog(option));
    };
    ModButtonArgs a;
    a.option = option;
    // A kept button holds the selection from when it was made. That is enough, as only ids are
    // read from it and a change in the option's own chosen ids makes the button again.
    a.selectedOptions = m_fields.selectedOptions;
    a.price = look.price;
    a.onOptionChanged = [this, alive](const ModButtonValChange& change) {
        if (const auto fn = displayActionNow(alive, *this, &Fields::onOptionChanged))
            fn(change);
    };
    a.readOnly = look.readOnly;
    a.showEdit = look.showEdit;
    if (look.showEdit)
        a.onEdit = edit;
    if (look.longPress && look.onlineMode) {
        a.onLongPress = [this, alive, option] {
            if (const auto fn = displayActionNow(alive, *this, &Fields::onEditWebNames))
                fn(option);
        };
    } else if (look.longPress) {
        a.onLongPress = edit;
    }
    a.amountFieldWidth = look.amountFieldWidth;
    a.onlineMode = look.onlineMode;
    a.showOnline = option.showOnline;
    a.hasWebNames = look.hasWebNames;
    if (look.toggleOnline)
        a.onToggleOnline = [this, alive, option] {
            if (const auto fn = displayActionNow(alive, *this, &Fields::onToggleOnline))
                fn(option, !option.showOnline);
        };
    if (look.toggleChoiceOnline)
        a.onToggleChoiceOnline = [this, alive, option](const ProductOption& choice) {
            if (const auto fn = displayActionNow(alive, *this, &Fields::onToggleChoiceOnline))
                fn(option, choice, !choice.showOnline);
        };
    if (look.setAllChoicesOnline)
        a.onSetAllChoicesOnline = [this, alive, option](bool show) {
            if (const auto fn = displayActionNow(alive, *this, &Fields::onSetAllChoicesOnline))
                fn(option, show);
        };
    if (look.editWebNames)
        a.onEditWebNames = [this, alive, option] {
            if (const auto fn = displayActionNow(alive, *this, &Fields::onEditWebNames))
                fn(option);
        };
    if (look.toggleMustChoose)
        a.onToggleMustChoose = [this, alive, option] {
            if (const auto fn = displayActionNow(alive, *this, &Fields::onToggleMustChoose))
                fn(option, !option.mustChoose);
        };
    return m_container.read(modButtonFactoryProvider).create(std::move(a), m_content);
}

QCoro::Task<void> ProductOptionsDisplay::showEditDialog(std::optional<ProductOption> option)
{
    auto session = std::make_shared<OptionDialogSession>();
    session->option = option;
    session->working = m_fields.product.options;
    session->productId = m_fields.product.id;
    session->allowDelete = m_fields.allowDelete;
    session->allowEditFullProduct = m_fields.allowEditFullProduct;
    session->report = m_fields.onOptionsChanged;
    // Runs before the dialog is made, so that it opens on the new places. The renumbered list is
    // published at once and stays so even if the dialog is then closed without saving.
    if (needsRenumbering(session->working)) {
        session->working = renumbered(session->working);
        session->publish();
    }
    EditOptionDialog* dialog = m_container.read(editOptionDialogFactoryProvider).create(session->args(session), this);
    dialog->setModal(true);
    session->dialog = dialog;
    co_await awaitDialog(dialog, m_tasks.token());
    // After the wait only the session is used, not the display. The pointer is tested because the
    // dialog, a child of the display, may have been destroyed meanwhile.
    if (session->dialog)
        session->dialog->deleteLater();
}

OptionsDisplay* makeProductOptionsDisplay(ProviderContainer& container, ProductOptionsDisplayFields fields,
                                          QWidget* parent)
{
    return new ProductOptionsDisplay(container, std::move(fields), parent);
}

}  // namespace brelvo
