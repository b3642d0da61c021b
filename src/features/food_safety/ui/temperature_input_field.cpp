/*
 * Builds a text box for a temperature with two step buttons and an error line, and holds the
 * number only as the text in the box. Typing passes through the filter, which cuts the text back
 * to a leading number; a step button goes through `nudge` and `adjusted`, which rewrite the text.
 * `validate` hands that text to the caller's function and passes the outcome to `setErrorText`,
 * which marks the box and, without a decoration, shows the message below it.
 */
#include "features/food_safety/ui/temperature_input_field.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace brelvo {

namespace {

class LeadingNumberFilter : public QValidator {
public:
    using QValidator::QValidator;

    // The text is corrected in place and never refused. Every part of the pattern is optional, so
    // it always matches, if only with nothing: "4.2.1" becomes "4.2", "-3x" becomes "-3" and "abc"
    // becomes empty. The cursor is pulled back when the cut leaves it beyond the new end.
    State validate(QString& input, int& position) const override
    {
        static const QRegularExpression number(QStringLiteral(R"(^-?\d*\.?\d*)"));
        const QString kept = number.match(input).captured(0);
        if (kept != input) {
            input = kept;
            position = std::min(position, int(kept.size()));
        }
        return Acceptable;
    }
};

QToolButton* stepButton(PosIcon icon, const QString& tip, const QString& key, bool top, QWidget* context)
{
    const PosTokens& tokens = PosTokensContext::of(context);
    auto* button = new QToolButton;
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setFixedSize(48, 28);
    button->setIconSize(QSize(24, 24));
    button->setIcon(posIcon(icon, tokens.accent));
    button->setProperty("step", top ? "up" : "down");
    return button;
}

}  // namespace

QLabel* TemperatureInputField::placeUnitInside(QLineEdit* box, const QString& unit, const QString& key)
{
    auto* suffix = new QLabel(unit, box);
    suffix->setObjectName(key);
    setTextRole(suffix, TextRole::bodyMedium, TextTone::muted);
    // A press on the unit goes through to the box, which can then take the focus and place its
    // cursor.
    suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inside = new QHBoxLayout(box);
    inside->setContentsMargins(0, 0, 12, 0);
    inside->addStretch(1);
    inside->addWidget(suffix);
    // The label's width plus the layout's right margin of 12 is kept free of text: a label 20 wide
    // reserves 32. The width is read once, so a later change of unit or font needs the margin set
    // again.
    box->setTextMargins(0, 0, suffix->sizeHint().width() + 12, 0);
    return suffix;
}

QValidator* TemperatureInputField::filter(QObject* parent)
{
    return new LeadingNumberFilter(parent);
}

QString TemperatureInputField::adjusted(const QString& text, double step)
{
    bool reads = false;
    // Text that does not parse counts as 0, so an empty box or a lone "-" steps up to "0.1". One
    // decimal also hides binary rounding: 0.2 + 0.1 is written "0.3".
    const double value = text.toDouble(&reads);
    return QString::number((reads ? value : 0) + step, 'f', 1);
}

TemperatureInputField::TemperatureInputField(TemperatureInputFieldInputs inputs, QWidget* parent)
    : QWidget(parent), m_autofocus(inputs.autofocus), m_decorated(inputs.decoration.has_value()),
      m_validator(std::move(inputs.validator))
{
    if (inputs.decoration) {
        inputs.label = inputs.decoration->label;
        inputs.hint = inputs.decoration->hint;
        inputs.errorText.clear();
    }
    const QString suffix = inputs.decoration ? inputs.decoration->suffix : QStringLiteral("°C");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!inputs.label.isEmpty()) {
        auto* label = new QLabel(inputs.label);
        label->setObjectName(QStringLiteral("temperature-label"));
        setTextRole(label, TextRole::bodySmall, TextTone::muted);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->setAlignment(Qt::AlignTop);
    m_box = new QLineEdit;
    m_box->setObjectName(QStringLiteral("temperature-box"));
    m_box->setPlaceholderText(inputs.hint);
    m_box->setValidator(filter(m_box));
    m_box->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferNumbers);
    m_box->setMinimumHeight(57);
    m_box->setEnabled(inputs.enabled);
    if (inputs.textFont)
        m_box->setFont(*inputs.textFont);
    if (!suffix.isEmpty())
        placeUnitInside(m_box, suffix, QStringLiteral("temperature-suffix"));
    row->addWidget(m_box, 1);

    auto* steps = new QVBoxLayout;
    steps->setSpacing(0);
    m_up = stepButton(PosIcon::arrowUpward, QStringLiteral("Up 0.1"), QStringLiteral("temperature-up"), true, this);
    m_down = stepButton(PosIcon::arrowDownward, QStringLiteral("Down 0.1"), QStringLiteral("temperature-down"), false, this);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedSize(48, 1);
    steps->addWidget(m_up);
    steps->addWidget(line);
    steps->addWidget(m_down);
    m_up->setEnabled(inputs.enabled);
    m_down->setEnabled(inputs.enabled);
    row->addLayout(steps);
    column->addLayout(row);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("temperature-error"));
    setTextRole(m_error, TextRole::bodySmall, TextTone::danger);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    // Called even for an empty text, because that hides the error label and gives the box its
    // first "error" property. Both widgets must exist by now.
    setErrorText(inputs.errorText);

    connect(m_up, &QToolButton::clicked, this, [this] { nudge(0.1); });
    connect(m_down, &QToolButton::clicked, this, [this] { nudge(-0.1); });
}

bool TemperatureInputField::validate()
{
    const std::optional<QString> error = m_validator ? m_validator(m_box->text()) : std::nullopt;
    setErrorText(error.value_or(QString()));
    return !error;
}

void TemperatureInputField::setErrorText(const QString& text)
{
    if (m_decorated) {
        // The caller's decoration says what is wrong in its own way.
        m_error->hide();
        m_box->setProperty("error", !text.isEmpty());
        // A style sheet rule that selects on a property is not applied again when the property
        // changes; unpolish and polish make the style read it anew.
        m_box->style()->unpolish(m_box);
        m_box->style()->polish(m_box);
        return;
    }
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    m_box->setProperty("error", !text.isEmpty());
    m_box->style()->unpolish(m_box);
    m_box->style()->polish(m_box);
}

// QLineEdit emits textChanged for `setText` but not textEdited, so a listener needs the former to
// notice a step.
void TemperatureInputField::nudge(double step)
{
    // The whole text is replaced, the cursor left at its end with nothing selected.
    m_box->setText(adjusted(m_box->text(), step));
    m_box->deselect();
}

void TemperatureInputField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus is taken on the first show only; a later show leaves it where it is.
    if (m_autofocus && !m_focused) {
        m_focused = true;
        m_box->setFocus();
    }
}

}  // namespace brelvo
