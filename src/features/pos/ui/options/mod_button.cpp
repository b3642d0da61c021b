/*
 * Shows one product option as a control the staff can tap: a pill for an on/off option, a pill
 * with a menu for a group of choices, or a text field for an amount. The constructor picks the
 * form and preselects from the options already chosen. Taps, menu entries and typed amounts all
 * end in `setVal`, which updates `m_currentValue` and reports through `emitChange`. In online mode
 * the trailing controls and the menu's entries call the online callbacks instead and leave the
 * selection alone.
 */
#include "features/pos/ui/options/mod_button.h"

#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "base/clock_provider.h"
#include "core/theme/text_role.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace brelvo {

namespace {

constexpr std::chrono::milliseconds kModLongPress{500};
constexpr int kModPillHeight = 48;   // a thumb's target
constexpr int kModPillSide = 16;
constexpr int kModDropIcon = 20;   // a dropdown's trailing mark

QToolButton* modIconButton(PosIcon icon, TextTone tone, int size, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(posIcon(icon, tone));
    button->setIconSize({size, size});
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Starts a long press on the clock when a press begins and tells whether the release that ends
// it was one.
class LongPressWatch {
public:
    // Holds the clock by reference, so the clock must outlive the watch. With an empty action no
    // timer starts and `released` returns false.
    LongPressWatch(Clock& clock, std::function<void()> action) : m_clock(clock), m_action(std::move(action)) {}

    void pressed()
    {
        m_fired = false;
        if (!m_action)
            return;
        m_timer = m_clock.singleShot(kModLongPress, [this] {
            // Set before the action runs, so a release that arrives while the action is still
            // busy, say in an event loop of its own, already counts as a long press.
            m_fired = true;
            m_action();
        });
    }
    // True when the press already ran the long-press action.
    bool released()
    {
        m_timer.cancel();
        const bool fired = m_fired;
        m_fired = false;
        return fired;
    }

private:
    Clock& m_clock;
    std::function<void()> m_action;
    TimerHandle m_timer;
    bool m_fired = false;
};

}  // namespace

// The face of an on/off option and of a dropdown: a rounded pill with the label, then the
// trailing controls.
class ModButton::Pill : public QWidget {
public:
    // Reads the owner's arguments, label and trailing controls while it is being built, so the
    // owner must have set `m_args` and `m_currentValue` first.
    Pill(ModButton& owner, Clock& clock) : QWidget(&owner), m_owner(owner), m_longPress(clock, owner.m_args.onLongPress)
    {
        setObjectName(QStringLiteral("mod-pill"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFont(textFont(TextRole::titleMedium, font(), QFont::Medium));
        auto* row = new QHBoxLayout(this);
        m_text = new QWidget(this);   // the label is painted over this space
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_text);
        m_trailing = owner.trailingControls(this);
        if (m_trailing)
            row->addWidget(m_trailing);
        // The trailing buttons bring space of their own, so the right margin shrinks from 16 to 6
        // beside them.
        row->setContentsMargins(kModPillSide, 0, m_trailing ? 6 : kModPillSide, 0);
        row->setSpacing(4);
        setFixedHeight(kModPillHeight);
        setMinimumWidth(kModPillHeight);
        refresh();
    }

    // Must run after each change of the label, since the layout knows the label only as the fixed
    // width of `m_text`. A label 80 pixels wide takes 82, or 106 on a dropdown, which adds a gap
    // of 4 and the arrow's 20.
    void refresh()
    {
        m_text->setFixedWidth(fontMetrics().horizontalAdvance(m_owner.label()) + 2 + (dropsDown() ? 4 + kModDropIcon : 0));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        const bool selected = m_owner.m_currentValue.has_value();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double border = selected ? 1.5 : 1.0;
        // Drawn half a border inwards, so that the whole stroke falls inside the widget and is not
        // cut off at its edge.
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        QColor wash = t.accentWash;
        painter.setPen(QPen(selected ? t.accent : t.inkMuted, border));
        painter.setBrush(selected ? wash : t.surface);
        // At the fixed height of 48 the half height decides: 23.5 with the thin border and 23.25
        // when selected, which gives fully round ends.
        const double radius = std::min(24.0, box.height() / 2);
        painter.drawRoundedRect(box, radius, radius);
        const QColor ink = selected ? t.ink : t.inkMuted;
        painter.setPen(ink);
        painter.setFont(font());
        QRectF text = m_text->geometry();
        if (dropsDown()) {
            // Gives back the 24 pixels that `refresh` reserved for the arrow, so label and arrow
            // do not overlap.
            text.setRight(text.right() - kModDropIcon - 4);
            paintPosIcon(painter, PosIcon::arrowDropDown,
                         QRectF(text.right() + 4, text.center().y() - kModDropIcon / 2.0, kModDropIcon, kModDropIcon), ink);
        }
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_owner.label());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_longPress.pressed();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // `released` stands first so that it runs even when the pointer has left the pill;
        // otherwise the timer would go on and fire after the release. A long press or a release
        // outside does nothing more.
        if (m_longPress.released() || !rect().contains(event->position().toPoint()))
            return;
        // A group has no value to set by itself: its tap opens the menu, and the entry chosen
        // there calls `setVal` with the choice's id.
        if (m_owner.m_args.option.isMultiValModifier())
            m_owner.toggleMenu();
        else
            m_owner.setVal(m_owner.m_args.option.id);
    }

private:
    bool dropsDown() const { return m_owner.m_args.option.isMultiValModifier(); }

    ModButton& m_owner;
    LongPressWatch m_longPress;
    QWidget* m_text = nullptr;
    QWidget* m_trailing = nullptr;
};

ModButton::ModButton(ProviderContainer& container, ModButtonArgs args, QWidget* parent)
    : QWidget(parent), m_container(container), m_args(std::move(args)), m_debouncer(container.read(clockProvider), kAmountWait)
{
    setObjectName(QStringLiteral("mod-") + m_args.option.id);
    // Set before either form is built, because the pill measures its label from it.
    m_currentValue = preSelect(m_args.option, m_args.selectedOptions);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 4, 5, 4);
    // A group is a dropdown even when its price is an amount marker.
    if (!m_args.option.isMultiValModifier() && m_args.option.isEditorValModifier())
        buildAmountField();
    else
        buildPill();
}

ModButton::~ModButton() = default;

// Gives the id that `m_currentValue` starts with: the option's own, or that of the chosen entry in
// a group. For a group with choices "oat" and "soy" and a selection holding "soy", the result is
// "soy". The first match in the order of the selection wins; no list or no match gives none.
std::optional<QString> ModButton::preSelect(const ProductOption& option,
                                            const std::optional<QList<ProductOption>>& selected)
{
    if (!selected)
        return std::nullopt;
    for (const ProductOption& item : *selected) {
        if (item.id == option.id)
            return item.id;
        for (const ProductOption& choice : option.options)
            if (choice.id == item.id)
                return item.id;
    }
    return std::nullopt;
}

// The field shows the size of an amount without its sign: -2.5 becomes "2.50". None and 0 both
// give an empty text, so the placeholder can show.
QString ModButton::amountText(std::optional<double> amount)
{
    if (!amount || *amount == 0)
        return {};
    return QString::number(*amount, 'f', 2).remove(u'-');
}

// A dropdown carries the name of its chosen entry. The "must choose" mark appears in online mode
// while nothing is chosen, and a value that matches no choice falls back to the option's own name.
QString ModButton::label() const
{
    const ProductOption& option = m_args.option;
    if (!option.isMultiValModifier())
        return option.name;
    QString name = option.name;
    if (m_args.onlineMode && option.mustChoose)
        name += QStringLiteral(" · must choose");
    if (m_currentValue) {
        name = option.name;
        for (const ProductOption& choice : option.options)
            if (choice.id == *m_currentValue)
                name = choice.name;
    }
    return name;
}

void ModButton::buildPill()
{
    m_pill = new Pill(*this, m_container.read(clockProvider));
    layout()->addWidget(m_pill);
    // An on/off option gets no menu, which `toggleMenu` allows for.
    if (m_args.option.isMultiValModifier()) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("mod-menu"));
        fillMenu();
    }
}

// Leaves `m_pill` and `m_menu` null. `emitChange` tells the two forms apart by `m_amount`.
void ModButton::buildAmountField()
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(m_args.option.name, this);
    setTextRole(caption, TextRole::labelMedium, TextTone::muted);
    column->addWidget(caption);
    auto* field = new QFrame(this);
    field->setObjectName(QStringLiteral("mod-amount-frame"));
    field->setProperty("card", true);
    auto* inside = new QHBoxLayout(field);
    inside->setContentsMargins(4, 2, 4, 2);
    m_amount = new QLineEdit(field);
    m_amount->setObjectName(QStringLiteral("mod-amount"));
    m_amount->setAccessibleName(m_args.option.name);
    m_amount->setFrame(false);
    m_amount->setMinimumHeight(48);
    m_amount->setValidator(decimalInput(2, m_amount));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setReadOnly(m_args.readOnly);
    m_amount->setPlaceholderText(m_args.readOnly ? QString() : QStringLiteral("Enter amount..."));
    m_amount->setText(amountText(m_args.price));
    inside->addWidget(m_amount, 1);
    // Outside online mode the pencil is added here only when there is an `onEdit` to call.
    if (m_args.onlineMode || (m_args.showEdit && m_args.onEdit))
        if (QWidget* trailing = trailingControls(field))
            inside->addWidget(trailing);
    column->addWidget(field);
    // The cast holds because the constructor has just installed a horizontal layout.
    static_cast<QHBoxLayout*>(layout())->addLayout(column);
    if (m_args.amountFieldWidth)
        setFixedWidth(static_cast<int>(*m_args.amountFieldWidth));

    // `textEdited` reports the user's typing and not `setText`, so filling in the price sends no
    // change.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_args.readOnly)
            return;
        // The text is captured by value, as the debounced call may run after this handler has
        // returned.
        m_debouncer.run([this, text] { setVal(text); });
    });
    // An empty field that can be edited takes the focus as soon as it is built, ready for typing.
    if (!m_args.readOnly && m_amount->text().isEmpty())
        m_amount->setFocus();

    // A long press on the field runs the option's long-press action.
    if (m_args.onLongPress) {
        // The filter below owns the watch and is itself a child of the field, so both go when the
        // field goes.
        auto watch = std::make_shared<LongPressWatch>(m_container.read(clockProvider), m_args.onLongPress);
        class PressFilter : public QObject {
        public:
            PressFilter(std::shared_ptr<LongPressWatch> watch, QObject* parent)
                : QObject(parent), m_watch(std::move(watch))
            {
            }
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::MouseButtonPress)
                    m_watch->pressed();
                else if (event->type() == QEvent::MouseButtonRelease)
                    m_watch->released();
                // Passing the event on keeps cursor placement and selection working. The result of
                // `released` is not needed, since the field has no tap action to hold back.
                return false;
            }

        private:
            std::shared_ptr<LongPressWatch> m_watch;
        };
        m_amount->installEventFilter(new PressFilter(std::move(watch), m_amount));
    }
}

// Returns null when there is nothing to show, which the pill uses to choose its margin. Online
// mode wins over `showEdit`: the checkbox and the names button then take the pencil's place.
QWidget* ModButton::trailingControls(QWidget* parent)
{
    const ModButtonArgs& a = m_args;
    if (!a.onlineMode && !a.showEdit)
        return nullptr;
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (a.onlineMode) {
        auto* online = modIconButton(a.showOnline ? PosIcon::checkBox : PosIcon::checkBoxOutline,
                                     a.showOnline ? TextTone::accent : TextTone::muted, 18,
                                     a.showOnline ? QStringLiteral("Shown online") : QStringLiteral("Hidden online (till only)"),
                                     box);
        online->setObjectName(QStringLiteral("mod-online"));
        connect(online, &QToolButton::clicked, this, [fn = a.onToggleOnline] {
            if (fn)
                fn();
        });
        row->addWidget(online);
        // An option hidden online has no names to edit for customers. The test of the callback
        // here is also what lets the click below call it unchecked.
        if (a.showOnline && a.onEditWebNames) {
            auto* names = modIconButton(a.hasWebNames ? PosIcon::tag : PosIcon::tagOutline,
                                        a.hasWebNames ? TextTone::accent : TextTone::muted, 18,
                                        a.hasWebNames ? QStringLiteral("Edit the names customers see")
                                                      : QStringLiteral("Set the names customers see"),
                                        box);
            names->setObjectName(QStringLiteral("mod-web-names"));
            connect(names, &QToolButton::clicked, this, [fn = a.onEditWebNames] { fn(); });
            row->addWidget(names);
        }
    } else {
        auto* pencil = modIconButton(PosIcon::edit, TextTone::muted, 16, {}, box);
        pencil->setObjectName(QStringLiteral("mod-edit"));
        connect(pencil, &QToolButton::clicked, this, [fn = a.onEdit] {
            if (fn)
                fn();
        });
        row->addWidget(pencil);
    }
    return box;
}

// Builds the entries from `m_args` as they stand. Outside online mode each choice is an ordinary
// action that closes the menu and selects its id; picking the current choice again clears it,
// since `setVal` toggles.
void ModButton::fillMenu()
{
    m_menu->clear();
    const ProductOption& option = m_args.option;
    if (!m_args.onlineMode) {
        for (const ProductOption& choice : option.options) {
            QAction* action = m_menu->addAction(choice.name);
            action->setData(choice.id);
            connect(action, &QAction::triggered, this, [this, id = choice.id] { setVal(id); });
        }
        return;
    }
    // Online mode: every entry leaves the menu open, so each is a widget of its own.
    auto addCheck = [this](const QString& text, bool checked, std::function<void()> run) {
        auto* entry = new QWidgetAction(m_menu);
        auto* box = new QCheckBox(text);
        box->setChecked(checked);
        box->setContentsMargins(16, 8, 16, 8);
        // `clicked` comes from the user, not from the `setChecked` above, so building the menu
        // calls nothing. The callback is not given the new state.
        connect(box, &QCheckBox::clicked, this, [run = std::move(run)] {
            if (run)
                run();
        });
        entry->setDefaultWidget(box);
        entry->setText(text);
        m_menu->addAction(entry);
    };
    if (m_args.onToggleMustChoose) {
        addCheck(QStringLiteral("Customer must choose one"), option.mustChoose, m_args.onToggleMustChoose);
        m_menu->addSeparator();
    }
    // `all_of` is true for an empty list, so a group without choices is ruled out first and offers
    // "Show all online". With one choice shown and one hidden this is false, and the button passes
    // true to show them all.
    const bool allShown = !option.options.isEmpty()
                          && std::all_of(option.options.begin(), option.options.end(),
                                         [](const ProductOption& c) { return c.showOnline; });
    auto* all = new QWidgetAction(m_menu);
    const QString allText = allShown ? QStringLiteral("Hide all online") : QStringLiteral("Show all online");
    auto* allButton = new QPushButton(allText);
    allButton->setProperty("variant", "text");
    connect(allButton, &QPushButton::clicked, this, [fn = m_args.onSetAllChoicesOnline, show = !allShown] {
        if (fn)
            fn(show);
    });
    all->setDefaultWidget(allButton);
    all->setText(allText);
    m_menu->addAction(all);
    m_menu->addSeparator();
    // Each entry keeps its own copy of the choice, as the callback needs the whole option and not
    // just its id.
    for (const ProductOption& choice : option.options)
        addCheck(choice.name, choice.showOnline, [fn = m_args.onToggleChoiceOnline, choice] {
            if (fn)
                fn(choice);
        });
}

void ModButton::toggleMenu()
{
    if (!m_menu)
        return;
    if (m_menu->isVisible()) {
        m_menu->hide();
        return;
    }
    // `popup` returns at once, unlike `exec`, and puts the menu's top left at the pill's bottom
    // left. `m_pill` is set whenever `m_menu` is, as `buildPill` makes both.
    m_menu->popup(m_pill->mapToGlobal(QPoint(0, m_pill->height())));
}

// Works as a toggle: giving the current value again clears it. A read-only button stops here, so
// its menu may open but picks nothing. For an amount field the value is the typed text, and
// `emitChange` reports the text given even when the toggle has cleared `m_currentValue`.
void ModButton::setVal(const QString& value)
{
    if (m_args.readOnly)
        return;
    // Kept from before the change, because the report names the id being replaced or removed.
    const std::optional<QString> before = m_currentValue;
    if (m_currentValue == value)
        m_currentValue.reset();
    else
        m_currentValue = value;
    // An amount field has no pill. Where there is one, it takes its new width and look before the
    // callback runs.
    if (m_pill)
        m_pill->refresh();
    emitChange(before, value);
}

// Sends the id held before, the id held now and an amount. On a dropdown, choosing "oat" first
// sends ("oat", "oat"), then "soy" sends ("oat", "soy"), and "soy" again sends ("soy", none). With
// nothing held before, the given id fills the first place.
void ModButton::emitChange(const std::optional<QString>& before, const QString& given)
{
    if (!m_args.onOptionChanged)
        return;
    if (m_amount) {
        // An amount keeps the option's id in both places, so the change lies in the parsed number
        // alone.
        m_args.onOptionChanged({m_args.option.id, m_args.option.id, parseDecimal(given)});
        return;
    }
    m_args.onOptionChanged({before.value_or(given), m_currentValue, std::nullopt});
}

// Supplies the container that the button reads its clock from, so callers pass just the arguments.
// The parent, when given, owns the new button.
QWidget* TillModButtons::create(ModButtonArgs args, QWidget* parent)
{
    return new ModButton(m_container, std::move(args), parent);
}

}  // namespace brelvo
