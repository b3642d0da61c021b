/*
 * Handles the email field of the signed-out pages, along with the country list and region lookup
 * for identifiers. Edits and caret moves go from the line edit to the controller's updateText(),
 * which rebuilds the state and emits changed(), and showState() then updates the error label from
 * it. Enter goes through submit(), which is the step that lets an error become visible. The error
 * is worked out on each edit but stays hidden until then.
 */
#include "features/auth/ui/identifier_input/phone_email_input.h"

#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"
#include "features/auth/ui/frame/auth_frame.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace brelvo {

// Turns the two letters of the code into regional indicator characters, which fonts may draw as a
// flag. For "NZ", N is 13 past A and gives U+1F1F3, and Z is 25 past and gives U+1F1FF. The code
// must be upper-case A to Z, or the sum falls outside that range.
QString IdentifierCountry::flag() const
{
    QString pair;
    for (const QChar letter : code)
        pair += QString::fromUcs4(std::array<char32_t, 1>{char32_t(0x1F1E6 + (letter.unicode() - u'A'))}.data(), 1);
    return pair;
}

// The first entry is the fallback of identifierCountryFor(), so the order matters. Dial codes are
// not unique: the first two entries share "+1".
const QList<IdentifierCountry>& identifierCountries()
{
    static const QList<IdentifierCountry> countries{
        {"US", "United States", "+1"},  {"CA", "Canada", "+1"},       {"GB", "United Kingdom", "+44"},
        {"AU", "Australia", "+61"},     {"NZ", "New Zealand", "+64"}, {"DE", "Germany", "+49"},
        {"FR", "France", "+33"},        {"ES", "Spain", "+34"},       {"IT", "Italy", "+39"},
        {"BR", "Brazil", "+55"},        {"MX", "Mexico", "+52"},      {"AR", "Argentina", "+54"},
        {"CL", "Chile", "+56"},         {"ZA", "South Africa", "+27"}, {"IN", "India", "+91"},
        {"CN", "China", "+86"},         {"JP", "Japan", "+81"},       {"KR", "South Korea", "+82"},
        {"SG", "Singapore", "+65"},     {"AE", "United Arab Emirates", "+971"},
    };
    return countries;
}

const IdentifierCountry& identifierCountryFor(const QString& regionCode)
{
    // Retired codes a platform may still report.
    static const QHash<QString, QString> successors{{"UK", "GB"}, {"FX", "FR"}, {"DD", "DE"}};
    const QString upper = regionCode.trimmed().toUpper();
    // A code with no successor stands for itself. " uk " is trimmed and raised to "UK", then
    // becomes "GB"; an empty or unlisted code ends at the first country.
    const QString code = successors.value(upper, upper);
    for (const IdentifierCountry& country : identifierCountries())
        if (country.code == code)
            return country;
    return identifierCountries().first();
}

QString deviceRegionCode()
{
    return QLocale::territoryToCode(QLocale::system().territory());
}

size_t qHash(const PhoneEmailInputKey& key, size_t seed)
{
    // Hashing has_value() as well keeps a key without a country apart from one whose country is an
    // empty string, which value_or() alone would merge.
    return qHashMulti(seed, key.country.value_or(QString()), key.country.has_value(), key.emailOnly);
}

PhoneEmailInputController::PhoneEmailInputController(IdentifierCountry country)
{
    m_state.country = std::move(country);
}

std::optional<QString> PhoneEmailInputController::validate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    // Empty text counts as no error, so a result of nullopt does not mean there is an address;
    // submit() checks for that itself. The form asks for one @, no spaces, and a dot inside the
    // domain with something on both sides.
    if (trimmed.isEmpty() || form.match(trimmed).hasMatch())
        return std::nullopt;
    return QStringLiteral("Invalid email format");
}

void PhoneEmailInputController::updateText(const QString& text)
{
    // Replaces the whole state and carries over only the country. The values are given by
    // position, so they must follow the order of the state's fields. The closing false hides an
    // error that an earlier submit() had shown.
    m_state = {text, m_state.country, InputMode::email, validate(text), false};
    emit changed();
}

bool PhoneEmailInputController::submit()
{
    m_state.errorMessage = validate(m_state.text);
    m_state.showError = true;
    m_state.mode = InputMode::email;
    emit changed();
    // Empty input is refused without a message: showError is set, but there is no error text to
    // show.
    return !m_state.errorMessage && !m_state.text.trimmed().isEmpty();
}

PhoneEmailInput::PhoneEmailInput(ProviderContainer& container, QLineEdit* controller, Options options, QWidget* parent)
    : QWidget(parent), m_field(controller), m_options(std::move(options))
{
    const auto& provider = phoneEmailInputControllerProvider({std::nullopt, m_options.emailOnly});
    // The listener does nothing, since the view hears of changes through the changed signal
    // connected below; m_keep holds on to the subscription.
    m_keep = container.listen(provider, [](const auto&) {});
    m_controller = &container.read(provider);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_field->setParent(this);
    m_field->setPlaceholderText(m_options.hintText);
    m_field->setAccessibleName(m_options.hintText);
    m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_field->setProperty("autofill", QStringList{QStringLiteral("email"), QStringLiteral("username")});
    addFieldIcon(m_field, posIcon(PosIcon::email), QLineEdit::LeadingPosition);
    layout->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::bodySmall, TextTone::danger);
    layout->addWidget(m_error);

    // A moved caret counts as a change too, so a shown error goes with any touch of the field.
    connect(m_field, &QLineEdit::textChanged, this, [this] { m_controller->updateText(m_field->text()); });
    connect(m_field, &QLineEdit::cursorPositionChanged, this, [this] { m_controller->updateText(m_field->text()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // The callback is optional and runs only after submit() accepts the text. It receives the
        // text as typed, with any spaces around it.
        if (m_controller->submit() && m_options.onSubmit)
            m_options.onSubmit(m_field->text());
    });
    connect(m_controller, &PhoneEmailInputController::changed, this, &PhoneEmailInput::showState);
    // Comes after the connections so that changed() reaches showState(), which hides the empty
    // error label and takes in any text the field already held.
    m_controller->updateText(m_field->text());
}

void PhoneEmailInput::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_options.autofocus) {
        // Cleared on the first show, so later shows leave the focus where it is.
        m_options.autofocus = false;
        m_field->setFocus();
    }
}

void PhoneEmailInput::showState()
{
    const PhoneEmailInputState& state = m_controller->state();
    // Both parts are needed: after an edit there may be an error not yet to be shown, and after an
    // empty submit there is leave to show one but no message.
    const bool shown = state.showError && state.errorMessage;
    m_error->setText(shown ? *state.errorMessage : QString());
    m_error->setVisible(shown);
    m_field->setProperty("error", shown);
}

}  // namespace brelvo
