/*
 * Builds the property panel for one element of a floor plan and turns each edit into a changed
 * copy for the owner's callbacks. build() runs once, in the constructor, and makes the controls
 * that suit the kind of element held then; refresh() writes the element's values into them. An
 * edit handler copies m_inputs.element, alters the copy and passes it to report(), which stores it
 * and calls the callback. m_refreshing is true while refresh() runs, so the sliders it moves
 * report no edits. setElement() swaps the element, which must be of the kind the panel was built
 * for.
 */
#include "features/tables/ui/element_inspector.h"

#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "features/tables/model/layout_geometry.h"
#include "features/tables/model/layout_palette.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace brelvo {

namespace {

const QColor kChosenBlue = QColor::fromRgba(0xFF2563EB);
// 72 divisions over 0 to 359 make a step of about 4.99 degrees: division 18 is 89.75, shown as 90.
constexpr int kRotationDivisions = 72;
constexpr double kRotationMax = 359;
// (96 - 10) / 43 is 2 per division, so the sizes in kTextSizes fall exactly on divisions: 24 is
// division 7 and 56 is division 23.
constexpr int kFontDivisions = 43;
constexpr double kFontMin = 10;
constexpr double kFontMax = 96;
const QList<std::pair<QString, double>> kTextSizes{{"S", 16}, {"M", 24}, {"L", 36}, {"XL", 56}};

// Brings an angle into the range from 0 up to, but not including, 360. std::fmod keeps the sign of
// its first argument, hence the added 360: -90 stays -90, becomes 270 and remains 270, while 450
// becomes 90, then 450, then 90 again.
double reduced(double degrees)
{
    const double r = std::fmod(std::fmod(degrees, 360) + 360, 360);
    return r == 0 ? 0 : r;
}

QLabel* sectionLabel(const QString& text)
{
    auto* label = new QLabel(text.toUpper());
    setTextRole(label, TextRole::labelSmall, TextTone::muted, QFont::Bold);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    return label;
}

// One option of an icon choice: the icon above its text, outlined blue when chosen.
class ChoiceTile : public QAbstractButton {
public:
    ChoiceTile(const QString& text, PosIcon icon, QWidget* parent = nullptr) : QAbstractButton(parent), m_icon(icon)
    {
        setText(text);
        setCheckable(true);
        setFixedSize(64, 56);
        setCursor(Qt::PointingHandCursor);
        // The painted text may be cut short, so the accessible name carries it whole.
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PosTokens& tokens = PosTokensContext::of(this);
        // A pen is centred on its path, so the 2-wide outline needs 1 of room on each side. The 64
        // by 56 tile leaves a box of 62 by 54.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            QColor wash = tokens.accent;
            wash.setAlphaF(0.10f);
            painter.setBrush(wash);
            painter.setPen(QPen(kChosenBlue, 2));
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(tokens.rule, 1));
        }
        painter.drawRoundedRect(box, 8, 8);
        paintPosIcon(painter, m_icon, QRectF(box.center().x() - 10, box.top() + 8, 20, 20), tokens.ink);
        const QFont font = textFont(TextRole::labelSmall, painter.font(), painter.font().weight());
        painter.setFont(font);
        painter.setPen(tokens.ink);
        // The icon ends 28 below the top of the box and this band runs from 32 to 48, so the two
        // do not touch and both fit in the 54.
        const QRectF line(box.left() + 2, box.top() + 32, box.width() - 4, 16);
        // The tile cannot grow, so text wider than the 58 of the band ends in an ellipsis.
        painter.drawText(line, Qt::AlignCenter, QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(line.width())));
    }

private:
    PosIcon m_icon;
};

// A swatch of the plan palette: a circle in its fill (or its ink, for text), ringed blue when chosen.
class SwatchButton : public QAbstractButton {
public:
    SwatchButton(const LayoutSwatch& swatch, bool useInk, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_swatch(swatch), m_useInk(useInk)
    {
        setCheckable(true);
        // A 30-wide circle in a target a thumb can hit.
        setFixedSize(48, 48);
        setToolTip(swatch.label);
        setAccessibleName(swatch.label);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_useInk ? m_swatch.ink : m_swatch.fill);
        QColor stroke = m_swatch.stroke;
        stroke.setAlphaF(0.8f);
        const double width = isChecked() ? 3 : 1.5;
        painter.setPen(QPen(isChecked() ? kChosenBlue : stroke, width));
        const QRectF circle(QRectF(rect()).center() - QPointF(15, 15), QSizeF(30, 30));
        // Moves the path in by half the pen, so the outer edge stays 30 across in both states: the
        // path is 27 wide under the 3-wide ring and 28.5 under the 1.5-wide one.
        painter.drawEllipse(circle.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }

private:
    LayoutSwatch m_swatch;
    bool m_useInk;
};

// The button comes without a parent; the layout it is added to supplies one, so the caller has to
// add it. The tip doubles as the accessible name because only an icon is shown.
QToolButton* roundButton(PosIcon icon, const QString& tip)
{
    auto* button = new QToolButton;
    button->setIcon(posIcon(icon, TextTone::ink));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(48, 48);
    return button;
}

}  // namespace

// A press only asks for a change: it passes next() to onChange and leaves m_value as it was. The
// new number appears when the owner answers with setValue(), as ElementInspector does through its
// own refresh().
NumberStepper::NumberStepper(const QString& label, Range range, std::function<void(double)> onChange, QWidget* parent)
    : QWidget(parent)
    , m_range(std::move(range))
    , m_onChange(std::move(onChange))
    , m_minus(roundButton(PosIcon::remove, QStringLiteral("Less")))
    , m_plus(roundButton(PosIcon::add, QStringLiteral("More")))
    , m_text(new QLabel)
{
    setObjectName(QStringLiteral("stepper-") + label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* name = new QLabel(label);
    row->addWidget(name, 1);
    row->addWidget(m_minus);
    m_text->setFixedWidth(64);
    m_text->setAlignment(Qt::AlignCenter);
    setTextRole(m_text, TextRole::bodyMedium, TextTone::ink, QFont::DemiBold);
    row->addWidget(m_text);
    row->addWidget(m_plus);
    connect(m_minus, &QToolButton::clicked, this, [this] {
        if (m_onChange)
            m_onChange(next(-1));
    });
    connect(m_plus, &QToolButton::clicked, this, [this] {
        if (m_onChange)
            m_onChange(next(1));
    });
    refresh();
}

// With a step, the value moves by it and is held in the range: 40 covers plus 1 gives 41, clamped
// back to 40. Without a step, stepSize() works out the result from the value and both limits.
double NumberStepper::next(int direction) const
{
    if (m_range.step)
        return std::clamp(m_value + *m_range.step * direction, m_range.min, m_range.max);
    return stepSize(direction, m_value, m_range.max, m_range.min);
}

// Neither clamps the value nor calls m_onChange, so showing an element's value does not count as
// an edit.
void NumberStepper::setValue(double value)
{
    m_value = value;
    refresh();
}

// Keeps m_value even when it falls outside the new range. A value of 10 under a minimum of 24
// stays 10, with Less disabled and More enabled.
void NumberStepper::setRange(Range range)
{
    m_range = std::move(range);
    refresh();
}

QString NumberStepper::shown() const
{
    // The zero label replaces number and unit, so covers of 0 read "Not set".
    if (m_value == 0 && m_range.zeroLabel)
        return *m_range.zeroLabel;
    // Rounds for display only; next() steps from the exact value, so 99.6 reads as 100 but is
    // stepped from 99.6.
    return QString::number(std::lround(m_value)) + m_range.unit;
}

void NumberStepper::refresh()
{
    m_text->setText(shown());
    m_minus->setEnabled(m_value > m_range.min);
    m_plus->setEnabled(m_value < m_range.max);
}

// build() has to come first: refresh() writes to the controls without testing whether they exist.
ElementInspector::ElementInspector(ElementInspectorInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("element-inspector"));
    build();
    refresh();
}

QString ElementInspector::title() const
{
    return m_title->text();
}

// Gives null when no tile has that text, as for "Line" on a table.
QAbstractButton* ElementInspector::choice(const QString& text) const
{
    return m_choices.value(text);
}

QAbstractButton* ElementInspector::swatch(const QString& key) const
{
    return m_swatches.value(key);
}

// Finds a stepper only while its row is not hidden: a round table gives Diameter, but null for
// Width and Height. isVisibleTo() asks whether the stepper would show if this panel did, so the
// answer also holds before the panel is on screen.
NumberStepper* ElementInspector::stepper(const QString& label) const
{
    NumberStepper* found = m_steppers.value(label);
    return found && found->isVisibleTo(const_cast<ElementInspector*>(this)) ? found : nullptr;
}

PosChip* ElementInspector::sizeChip(const QString& text) const
{
    return m_sizeChips.value(text);
}

// The key is the button's text or, for the icon buttons in the header, their tip.
QAbstractButton* ElementInspector::button(const QString& text) const
{
    return m_buttons.value(text);
}

// The common way out for edits, with `field` naming what changed. The copy is stored before the
// callback runs, so the next edit builds on it even if the owner does not answer with
// setElement().
void ElementInspector::report(const LayoutElement& changed, const QString& field)
{
    // Values that refresh() writes into the controls are not the user's edits.
    if (m_refreshing)
        return;
    m_inputs.element = changed;
    if (const auto* table = std::get_if<RestaurantTable>(&changed)) {
        if (m_inputs.onTableChanged)
            m_inputs.onTableChanged(*table, field);
    } else if (const auto* shape = std::get_if<LayoutObject>(&changed)) {
        if (m_inputs.onShapeChanged)
            m_inputs.onShapeChanged(*shape, field);
    } else if (m_inputs.onLabelChanged) {
        // What is neither a table nor a shape has to be a label; std::get would throw for anything
        // else.
        m_inputs.onLabelChanged(std::get<LayoutLabel>(changed), field);
    }
}

// Tiles belong to no exclusive group, so a click flips only the tile that was hit. The onChoose
// handlers therefore end in refresh(), which sets the checks of the whole row from the element.
QWidget* ElementInspector::iconChoice(const QList<std::pair<QString, int>>& options,
                                      std::function<void(const QString&)> onChoose)
{
    auto* holder = new QWidget;
    auto* flow = new FlowLayout(8, 8, holder);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& [text, icon] : options) {
        auto* tile = new ChoiceTile(text, PosIcon(icon));
        tile->setObjectName(QStringLiteral("choice-") + text);
        m_choices.insert(text, tile);
        // Text and handler are captured by value, because the options and the parameter are gone
        // by the time of a click.
        connect(tile, &QAbstractButton::clicked, this, [onChoose, text] { onChoose(text); });
        flow->addWidget(tile);
    }
    return holder;
}

QWidget* ElementInspector::swatchRow(bool useInk)
{
    auto* holder = new QWidget;
    auto* flow = new FlowLayout(0, 0, holder);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const LayoutSwatch& swatch : LayoutSwatch::palette()) {
        auto* button = new SwatchButton(swatch, useInk);
        button->setObjectName(QStringLiteral("swatch-") + swatch.key);
        m_swatches.insert(swatch.key, button);
        connect(button, &QAbstractButton::clicked, this, [this, key = swatch.key] {
            LayoutElement changed = m_inputs.element;
            // The generic visitor needs a colorKey member in every kind of element; one without it
            // would not compile.
            std::visit([&key](auto& shown) { shown.colorKey = key; }, changed);
            report(changed, QStringLiteral("colour"));
            // Clicking the swatch that is already chosen unchecks it, as with any checkable
            // button; this checks it again.
            refresh();
        });
        flow->addWidget(button);
    }
    return holder;
}

// Gives the angle as stored, which may lie outside 0 to 360; refresh() reduces it before showing
// it.
double ElementInspector::rotation() const
{
    return std::visit([](const auto& shown) { return shown.rotation; }, m_inputs.element);
}

QWidget* ElementInspector::rotationControl()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->addWidget(sectionLabel(QStringLiteral("Rotation")));
    m_rotationText = new QLabel;
    m_rotationText->setObjectName(QStringLiteral("inspector-rotation"));
    row->addWidget(m_rotationText);
    row->addStretch(1);
    auto* turn = new QPushButton(posIcon(PosIcon::rotateRight, TextTone::ink), QStringLiteral("Turn 90°"));
    turn->setProperty("variant", "outlined");
    turn->setObjectName(QStringLiteral("inspector-turn"));
    turn->setMinimumHeight(48);
    m_turn = turn;
    connect(turn, &QPushButton::clicked, this, [this] {
        LayoutElement changed = m_inputs.element;
        // Wraps past a full turn: 300 + 90 is 390, which gives 30.
        const double next = std::fmod(rotation() + 90, 360);
        std::visit([next](auto& shown) { shown.rotation = next; }, changed);
        report(changed, QStringLiteral("rotation"));
        refresh();
    });
    row->addWidget(turn);
    column->addLayout(row);
    m_rotationSlider = new QSlider(Qt::Horizontal);
    m_rotationSlider->setObjectName(QStringLiteral("inspector-rotation-slider"));
    m_rotationSlider->setRange(0, kRotationDivisions);
    m_rotationSlider->setMinimumHeight(48);
    connect(m_rotationSlider, &QSlider::valueChanged, this, [this](int division) {
        // valueChanged also fires when refresh() places the handle. A stored 90 sits at division
        // 18, which reads back as 89.75, so without this test merely showing the element would
        // alter its angle.
        if (m_refreshing)
            return;
        LayoutElement changed = m_inputs.element;
        // The last division gives 359 and not 360, so the two ends of the slider stand for
        // different angles.
        const double value = division * kRotationMax / kRotationDivisions;
        std::visit([value](auto& shown) { shown.rotation = value; }, changed);
        report(changed, QStringLiteral("rotation"));
        refresh();
    });
    column->addWidget(m_rotationSlider);
    return holder;
}

// Fills m_choices, m_steppers, m_sizeChips and the other members only as the current kind of
// element needs them, and refresh() relies on exactly that set. Widgets are made without a parent
// and receive one when their layout or scroll area is attached. Most values are left to the
// refresh() that follows; the text field is the exception and gets its text here.
void ElementInspector::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 8, 8);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("inspector-title"));
    setTextRole(m_title, TextRole::titleMedium, TextTone::ink, QFont::Bold);
    header->addWidget(m_title, 1);
    // Only tables get the QR button, so button("Table QR code") is null for shapes and labels.
    if (std::holds_alternative<RestaurantTable>(m_inputs.element)) {
        QToolButton* qr = roundButton(PosIcon::qrCode, QStringLiteral("Table QR code"));
        qr->setObjectName(QStringLiteral("inspector-qr"));
        connect(qr, &QToolButton::clicked, this, [this] {
            if (m_inputs.onShowQr)
                m_inputs.onShowQr();
        });
        m_buttons.insert(QStringLiteral("Table QR code"), qr);
        header->addWidget(qr);
    }
    QToolButton* close = roundButton(PosIcon::close, QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("inspector-close"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_inputs.onClose)
            m_inputs.onClose();
    });
    m_buttons.insert(QStringLiteral("Close"), close);
    header->addWidget(close);
    outer->addLayout(header);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the body follow the viewport's width. With the horizontal scroll bar off, anything
    // wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(8);
    const auto section = [column](const QString& heading) {
        column->addSpacing(8);
        column->addWidget(sectionLabel(heading));
    };
    // Only makes the field. Each branch connects its own textEdited handler afterwards, because
    // the kinds store the text in different members.
    const auto textField = [this, column](const QString& label, const QString& value) {
        m_text = new QLineEdit(value);
        m_text->setObjectName(QStringLiteral("inspector-text"));
        m_text->setPlaceholderText(label);
        m_text->setAccessibleName(label);
        m_text->setMinimumHeight(48);
        auto* caption = new QLabel(label);
        setTextRole(caption, TextRole::labelMedium, TextTone::muted);
        column->addWidget(caption);
        column->addWidget(m_text);
    };
    // Sets no step, so next() leaves the size of a move to stepSize(). The stepper is also entered
    // in m_steppers, where refresh() looks it up by its label.
    const auto sizeStepper = [this](const QString& label, double min, std::function<void(double)> onChange) {
        auto* stepper = new NumberStepper(label, {.min = min, .max = 1200, .unit = QStringLiteral("px")},
                                          std::move(onChange));
        m_steppers.insert(label, stepper);
        return stepper;
    };

    if (const auto* table = std::get_if<RestaurantTable>(&m_inputs.element)) {
        textField(QStringLiteral("Name"), table->name);
        // textEdited fires for typing but not for setText(), so setElement() can fill the field
        // without reporting an edit. No refresh() follows, since the field already shows the text
        // and nothing else in the panel depends on it.
        connect(m_text, &QLineEdit::textEdited, this, [this](const QString& text) {
            // The copy is taken at each edit and not when the panel is built, so it includes all
            // the changes reported or set since.
            auto changed = std::get<RestaurantTable>(m_inputs.element);
            changed.name = text;
            report(changed, QStringLiteral("name"));
        });
        section(QStringLiteral("Shape"));
        column->addWidget(iconChoice({{QStringLiteral("Rectangle"), int(PosIcon::cropSquare)},
                                      {QStringLiteral("Round"), int(PosIcon::circle)}},
                                     [this](const QString& chosen) {
                                         auto changed = std::get<RestaurantTable>(m_inputs.element);
                                         if (chosen == QStringLiteral("Round")) {
                                             // A round table has a single diameter, kept in both
                                             // sides: 120 by 80 becomes 100 by 100. Going back to
                                             // Rectangle leaves it at 100 by 100.
                                             const double mean = (changed.width + changed.height) / 2;
                                             changed.shape = TableShape::circle;
                                             changed.width = mean;
                                             changed.height = mean;
                                         } else {
                                             changed.shape = TableShape::rectangle;
                                         }
                                         report(changed, QStringLiteral("shape"));
                                         refresh();
                                     }));
        section(QStringLiteral("Colour"));
        column->addWidget(swatchRow(false));
        section(QStringLiteral("Size"));
        // Both the Diameter stepper and the Width and Height pair are built for every table, so a
        // change of shape only has to show one and hide the other in refresh().
        m_roundSize = sizeStepper(QStringLiteral("Diameter"), 24, [this](double value) {
            auto changed = std::get<RestaurantTable>(m_inputs.element);
            changed.width = value;
            changed.height = value;
            report(changed, QStringLiteral("size"));
            refresh();
        });
        column->addWidget(m_roundSize);
        m_rectSize = new QWidget;
        auto* sides = new QVBoxLayout(m_rectSize);
        sides->setContentsMargins(0, 0, 0, 0);
        sides->addWidget(sizeStepper(QStringLiteral("Width"), 24, [this](double value) {
            auto changed = std::get<RestaurantTable>(m_inputs.element);
            changed.width = value;
            report(changed, QStringLiteral("size"));
            refresh();
        }));
        sides->addWidget(sizeStepper(QStringLiteral("Height"), 24, [this](double value) {
            auto changed = std::get<RestaurantTable>(m_inputs.element);
            changed.height = value;
            report(changed, QStringLiteral("size"));
            refresh();
        }));
        column->addWidget(m_rectSize);
        section(QStringLiteral("Seats"));
        // Built directly and not by sizeStepper, because covers move by a step of 1, may be 0 and
        // have no unit.
        auto* covers = new NumberStepper(QStringLiteral("Covers"),
                                         {.min = 0, .max = 40, .step = 1, .zeroLabel = QStringLiteral("Not set")},
                                         [this](double value) {
                                             auto changed = std::get<RestaurantTable>(m_inputs.element);
                                             // The stepper works in doubles, while seats is a
                                             // whole number.
                                             changed.seats = int(std::lround(value));
                                             report(changed, QStringLiteral("seats"));
                                             refresh();
                                         });
        m_steppers.insert(QStringLiteral("Covers"), covers);
        column->addWidget(covers);
    } else if (const auto* shape = std::get_if<LayoutObject>(&m_inputs.element)) {
        section(QStringLiteral("Shape"));
        column->addWidget(iconChoice({{QStringLiteral("Rectangle"), int(PosIcon::cropSquare)},
                                      {QStringLiteral("Circle"), int(PosIcon::circle)},
                                      {QStringLiteral("Line"), int(PosIcon::horizontalRule)}},
                                     [this](const QString& chosen) {
                                         auto changed = std::get<LayoutObject>(m_inputs.element);
                                         // A text other than Circle or Line counts as Rectangle.
                                         // Only the form changes here; unlike a table made round,
                                         // the shape keeps its width and height.
                                         changed.form = chosen == QStringLiteral("Circle") ? LayoutShapeForm::circle
                                                        : chosen == QStringLiteral("Line") ? LayoutShapeForm::line
                                                                                           : LayoutShapeForm::rectangle;
                                         report(changed, QStringLiteral("form"));
                                         refresh();
                                     }));
        textField(QStringLiteral("Name (optional)"), shape->name);
        connect(m_text, &QLineEdit::textEdited, this, [this](const QString& text) {
            auto changed = std::get<LayoutObject>(m_inputs.element);
            changed.name = text;
            report(changed, QStringLiteral("name"));
        });
        section(QStringLiteral("Colour"));
        column->addWidget(swatchRow(false));
        section(QStringLiteral("Size"));
        // The minimum of 24 is provisional for both sides: refresh() sets it again from the form,
        // and a line gets 2.
        column->addWidget(sizeStepper(QStringLiteral("Width"), 24, [this](double value) {
            auto changed = std::get<LayoutObject>(m_inputs.element);
            changed.width = value;
            report(changed, QStringLiteral("size"));
            refresh();
        }));
        column->addWidget(sizeStepper(QStringLiteral("Height"), 24, [this](double value) {
            auto changed = std::get<LayoutObject>(m_inputs.element);
            changed.height = value;
            report(changed, QStringLiteral("size"));
            refresh();
        }));
    } else {
        const auto& label = std::get<LayoutLabel>(m_inputs.element);
        textField(QStringLiteral("Text"), label.text);
        // An empty text is taken as the sign of a new label. The wish for focus is kept until
        // showEvent(), which acts on it once.
        m_focusText = label.text.isEmpty();
        connect(m_text, &QLineEdit::textEdited, this, [this](const QString& text) {
            auto changed = std::get<LayoutLabel>(m_inputs.element);
            changed.text = text;
            report(changed, QStringLiteral("text"));
        });
        section(QStringLiteral("Text size"));
        auto* chips = new QWidget;
        auto* chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(8);
        for (const auto& [text, size] : kTextSizes) {
            auto* chip = new PosChip(text);
            chip->setObjectName(QStringLiteral("text-size-") + text);
            chip->setCheckable(true);
            chip->setShowsTick(false);
            chip->setMinimumHeight(48);
            m_sizeChips.insert(text, chip);
            connect(chip, &QAbstractButton::clicked, this, [this, size] {
                auto changed = std::get<LayoutLabel>(m_inputs.element);
                changed.fontSize = size;
                report(changed, QStringLiteral("fontSize"));
                // Moves the slider to the chip's size, clears the other chips, and checks this one
                // again if the click had unchecked it.
                refresh();
            });
            chipRow->addWidget(chip);
        }
        chipRow->addStretch(1);
        column->addWidget(chips);
        m_fontSlider = new QSlider(Qt::Horizontal);
        m_fontSlider->setObjectName(QStringLiteral("inspector-font-slider"));
        m_fontSlider->setRange(0, kFontDivisions);
        m_fontSlider->setMinimumHeight(48);
        connect(m_fontSlider, &QSlider::valueChanged, this, [this](int division) {
            // Same guard as on the rotation slider: a stored size of 25 sits at division 8, which
            // would be reported as 26.
            if (m_refreshing)
                return;
            auto changed = std::get<LayoutLabel>(m_inputs.element);
            // Division 7 gives 10 + 7 * 86 / 43 = 24, the size of the M chip, which refresh() then
            // checks.
            changed.fontSize = kFontMin + division * (kFontMax - kFontMin) / kFontDivisions;
            report(changed, QStringLiteral("fontSize"));
            refresh();
        });
        column->addWidget(m_fontSlider);
        auto* boldRow = new QHBoxLayout;
        boldRow->addWidget(new QLabel(QStringLiteral("Bold")), 1);
        m_bold = new PosSwitch;
        m_bold->setObjectName(QStringLiteral("inspector-bold"));
        m_bold->setCheckable(true);
        m_bold->setMinimumSize(52, 48);
        // clicked, unlike toggled, does not fire on setChecked(), so refresh() can set the switch
        // without a guard here.
        connect(m_bold, &QAbstractButton::clicked, this, [this](bool on) {
            auto changed = std::get<LayoutLabel>(m_inputs.element);
            changed.bold = on;
            report(changed, QStringLiteral("bold"));
            refresh();
        });
        boldRow->addWidget(m_bold);
        column->addLayout(boldRow);
        section(QStringLiteral("Colour"));
        // Labels are coloured by the swatch's ink, tables and shapes by its fill, hence the flag.
        column->addWidget(swatchRow(true));
    }
    column->addSpacing(8);
    column->addWidget(rotationControl());
    // One callback is enough to show both buttons; each press tests its own, since the other may
    // be empty.
    if (std::holds_alternative<LayoutObject>(m_inputs.element) && (m_inputs.onSendToBack || m_inputs.onBringToFront)) {
        section(QStringLiteral("Layer"));
        auto* layer = new QHBoxLayout;
        // The tuples hold pointers to the callbacks inside m_inputs, which stay valid as long as
        // the inspector lives. The connections have the inspector as context and end with it.
        for (const auto& [text, icon, action] :
             {std::tuple{QStringLiteral("Back"), PosIcon::flipToBack, &m_inputs.onSendToBack},
              std::tuple{QStringLiteral("Front"), PosIcon::flipToFront, &m_inputs.onBringToFront}}) {
            auto* pressed = new QPushButton(posIcon(icon, TextTone::ink), text);
            pressed->setObjectName(QStringLiteral("inspector-layer-") + text);
            pressed->setMinimumHeight(48);
            m_buttons.insert(text, pressed);
            connect(pressed, &QPushButton::clicked, this, [action] {
                if (*action)
                    (*action)();
            });
            layer->addWidget(pressed);
        }
        column->addLayout(layer);
    }
    // Takes up spare height, so the controls stay together at the top of a tall panel.
    column->addStretch(1);
    scroll->setWidget(body);
    // The scroll area gets all the stretch, which keeps the header above it and the actions below
    // it in view while the controls scroll.
    outer->addWidget(scroll, 1);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("inspector-divider"));
    outer->addWidget(divider);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 8, 16, 12);
    actions->setSpacing(8);
    for (const auto& [text, icon, destructive] : {std::tuple{QStringLiteral("Duplicate"), PosIcon::copy, false},
                                                  std::tuple{QStringLiteral("Delete"), PosIcon::trash, true}}) {
        auto* pressed = new QPushButton(posIcon(icon, destructive ? TextTone::danger : TextTone::ink), text);
        pressed->setObjectName(QStringLiteral("inspector-") + text.toLower());
        pressed->setMinimumHeight(48);
        pressed->setProperty("variant", "outlined");
        if (destructive)
            pressed->setProperty("tone", "danger");
        m_buttons.insert(text, pressed);
        connect(pressed, &QPushButton::clicked, this, [this, destructive] {
            // A reference into m_inputs, chosen at the time of the press; an empty callback makes
            // the button do nothing.
            const auto& action = destructive ? m_inputs.onDelete : m_inputs.onDuplicate;
            if (action)
                action();
        });
        actions->addWidget(pressed, 1);
    }
    outer->addLayout(actions);
}

// Shows another element, or a newer state of the same one, without reporting anything. The new
// element must be of the same kind as the first, because refresh() uses controls that only that
// kind has.
void ElementInspector::setElement(const LayoutElement& element)
{
    const bool other = elementId(element) != elementId(m_inputs.element);
    m_inputs.element = element;
    // The field is rewritten only when the id changes. For the same element setText() would put
    // the cursor at the end, which would disturb typing in the middle of a name whenever the owner
    // sends the edit back.
    if (other && m_text) {
        m_text->setText(std::visit(
            [](const auto& shown) {
                // Labels keep their words in `text`, the other kinds in `name`. The test has to be
                // if constexpr, as the branch with the missing member would not compile.
                if constexpr (std::is_same_v<std::decay_t<decltype(shown)>, LayoutLabel>)
                    return shown.text;
                else
                    return shown.name;
            },
            element));
    }
    refresh();
}

// Writes the stored element into every control except the text field, which setElement() looks
// after. The flag has to be lowered at the end: a return on the way would leave it up, and
// report() would then drop all later edits.
void ElementInspector::refresh()
{
    m_refreshing = true;
    const LayoutElement& element = m_inputs.element;
    const std::optional<QString> colour = std::visit([](const auto& shown) { return shown.colorKey; }, element);
    // An element without a colour marks the slate swatch; a key that is not in the palette marks
    // none.
    for (auto it = m_swatches.cbegin(); it != m_swatches.cend(); ++it)
        it.value()->setChecked(it.key() == colour.value_or(QStringLiteral("slate")));
    if (const auto* table = std::get_if<RestaurantTable>(&element)) {
        m_title->setText(QStringLiteral("Table"));
        const bool round = table->shape == TableShape::circle;
        m_choices.value(QStringLiteral("Round"))->setChecked(round);
        m_choices.value(QStringLiteral("Rectangle"))->setChecked(!round);
        m_roundSize->setVisible(round);
        m_rectSize->setVisible(!round);
        // Width stands for the diameter, as choosing Round and using the Diameter stepper both set
        // the two sides equal. Hidden steppers are given their values too, so they are right when
        // the shape changes.
        m_steppers.value(QStringLiteral("Diameter"))->setValue(table->width);
        m_steppers.value(QStringLiteral("Width"))->setValue(table->width);
        m_steppers.value(QStringLiteral("Height"))->setValue(table->height);
        m_steppers.value(QStringLiteral("Covers"))->setValue(table->seats);
    } else if (const auto* shape = std::get_if<LayoutObject>(&element)) {
        const QString form = shape->form == LayoutShapeForm::circle ? QStringLiteral("Circle")
                             : shape->form == LayoutShapeForm::line ? QStringLiteral("Line")
                                                                    : QStringLiteral("Rectangle");
        m_title->setText(form);
        for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it)
            it.value()->setChecked(it.key() == form);
        // A line may be as thin as 2, other forms no smaller than 24. The form can change while
        // the panel is open, so the range is set at each refresh.
        const double min = shape->form == LayoutShapeForm::line ? 2 : 24;
        for (const QString& side : {QStringLiteral("Width"), QStringLiteral("Height")})
            m_steppers.value(side)->setRange({.min = min, .max = 1200, .unit = QStringLiteral("px")});
        m_steppers.value(QStringLiteral("Width"))->setValue(shape->width);
        m_steppers.value(QStringLiteral("Height"))->setValue(shape->height);
    } else {
        const auto& label = std::get<LayoutLabel>(element);
        m_title->setText(QStringLiteral("Label"));
        // Half a unit of slack lets 24.3 still check M, while 25 checks no chip.
        for (const auto& [text, size] : kTextSizes)
            m_sizeChips.value(text)->setChecked(std::abs(label.fontSize - size) <= 0.5);
        // The clamp affects only the handle: a size of 120 puts it at the right end, while the
        // tooltip reads 120 and the element keeps its size.
        const double font = std::clamp(label.fontSize, kFontMin, kFontMax);
        m_fontSlider->setValue(int(std::lround((font - kFontMin) / ((kFontMax - kFontMin) / kFontDivisions))));
        m_fontSlider->setToolTip(QString::number(std::lround(label.fontSize)));
        m_bold->setChecked(label.bold);
    }
    const double angle = reduced(rotation());
    // An angle such as 359.6 rounds to 360, which the remainder turns into 0.
    m_rotationText->setText(QString::number(std::lround(angle) % 360) + QStringLiteral("°"));
    // The slider ends at 359, so 359.6 is clamped and lands on division 72; 90 / 4.99 is about
    // 18.05 and lands on 18.
    m_rotationSlider->setValue(
        int(std::lround(std::clamp(angle, 0.0, kRotationMax) / (kRotationMax / kRotationDivisions))));
    m_rotationSlider->setToolTip(m_rotationText->text());
    m_refreshing = false;
}

void ElementInspector::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A new label is typed into at once.
    if (m_focusText && m_text) {
        // Cleared so that hiding and showing the panel again does not pull the focus back to the
        // field.
        m_focusText = false;
        // A zero timer waits for the next turn of the event loop, after this show event has been
        // handled. With m_text as the context object, the call is dropped if the field is
        // destroyed first.
        QTimer::singleShot(0, m_text, [text = m_text] { text->setFocus(Qt::OtherFocusReason); });
    }
}

}  // namespace brelvo
