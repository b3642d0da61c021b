/*
 * Draws a form as a read-only picture and keeps it in step with one provider. `setFormId()`
 * subscribes to `previewFormProvider` for the id, the subscription reports to `show()`, and
 * `show()` turns the reported state into a widget that `setContent()` swaps into the panel. The
 * builder functions return widgets without a parent, and the layout or scroll area that receives
 * them takes ownership. A change of state builds new content instead of updating the old, so
 * nothing in the picture has to be kept in sync with the model.
 */
#include "features/food_safety/ui/forms/form_preview_panel.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/forms/fs_ai_pieces.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace brelvo {

// An empty optional is an ordinary answer meaning that there is no such form. A failure leaves the
// coroutine as an exception instead, and `show()` draws the two differently: the placeholder for
// the first, an error message for the second.
const FutureProviderFamily<std::optional<FoodSafetyForm>, QString> previewFormProvider{
    AutoDispose, [](Ref& ref, const QString& formId) -> QCoro::Task<std::optional<FoodSafetyForm>> {
        co_return co_await ref.read(formServiceProvider).getForm(formId, ref.cancellationToken());
    }};

namespace {

using fsai::label;

// The switch has no `default`, so a compiler can warn when a field type is added without an icon.
// The return after it serves a value outside the listed ones.
PosIcon typeIcon(FieldType type)
{
    switch (type) {
    case FieldType::text: return PosIcon::notes;
    case FieldType::number: return PosIcon::calculate;
    case FieldType::temperature: return PosIcon::thermostat;
    case FieldType::dropdown: return PosIcon::arrowDropDown;
    case FieldType::multiSelect: return PosIcon::doneAll;
    case FieldType::yesNo: return PosIcon::checkCircle;
    case FieldType::checkbox: return PosIcon::checkBox;
    case FieldType::datetime: return PosIcon::history;
    case FieldType::date: return PosIcon::calendarToday;
    case FieldType::image: return PosIcon::photoCamera;
    case FieldType::signature: return PosIcon::edit;
    case FieldType::attachment: return PosIcon::description;
    case FieldType::staffRef: return PosIcon::badge;
    case FieldType::info: return PosIcon::infoOutline;
    case FieldType::repeatableRow: return PosIcon::viewAgenda;
    case FieldType::entryRef: return PosIcon::openInNew;
    }
    return PosIcon::notes;
}

// An icon above a title and a detail, centred.
QWidget* message(PosIcon icon, const QString& title, const QString& detail)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("previewMessage"));
    auto* column = new QVBoxLayout(box);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the middle of the pane.
    column->addStretch(1);
    column->addWidget(new IconView(posIcon(icon, TextTone::muted), 48), 0, Qt::AlignHCenter);
    for (QLabel* line : {label(title, TextRole::titleMedium, TextTone::muted), label(detail, TextRole::bodySmall, TextTone::muted)}) {
        line->setAlignment(Qt::AlignHCenter);
        column->addWidget(line);
    }
    column->addStretch(1);
    return box;
}

// Built in one go from the section and keeps no reference to it, so a changed section needs a new
// card.
class SectionCard : public fsai::SurfaceCard {
public:
    explicit SectionCard(const FormSection& section)
    {
        setObjectName(QStringLiteral("previewSection"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(8);
        auto* heading = new QHBoxLayout;
        // A section without a title is headed "Section". The stretch of 1 gives the title the
        // spare width and so pushes "optional" to the right edge.
        heading->addWidget(label(section.title.isEmpty() ? QStringLiteral("Section") : section.title, TextRole::titleMedium,
                                 TextTone::ink, QFont::Bold),
                           1);
        if (section.optional)
            heading->addWidget(label(QStringLiteral("optional"), TextRole::bodySmall, TextTone::muted));
        column->addLayout(heading);
        if (section.helpText && !section.helpText->isEmpty())
            column->addWidget(label(*section.helpText, TextRole::bodySmall, TextTone::muted));
        if (section.elements.isEmpty())
            column->addWidget(label(QStringLiteral("(no fields)"), TextRole::bodySmall, TextTone::muted));
        for (const FormElement& element : section.elements)
            column->addWidget(row(element));
    }

private:
    // Icon on the left, label and help text in the middle, type on the right. Icon and type are
    // aligned to the top so that they stay level with the label when the texts run over several
    // lines.
    static QWidget* row(const FormElement& element)
    {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("previewElement"));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto* icon = new IconView(posIcon(typeIcon(element.type), TextTone::muted), 18);
        icon->setProperty("decorative", true);
        layout->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // The label is drawn as rich text for the sake of the coloured star, so the form's own
        // words are escaped first. Otherwise the "<" in a label such as "Temp <b" could be read as
        // the start of a tag.
        QLabel* name = label(element.label.toHtmlEscaped() +
                                 (element.required ? QStringLiteral("<span style=\"color:%1\"> *</span>") : QString()),
                             TextRole::bodyMedium, TextTone::ink);
        name->setObjectName(QStringLiteral("previewElementLabel"));
        name->setTextFormat(Qt::RichText);
        if (element.required)
            name->setText(name->text().arg(PosTokensContext::of(name).danger.name()));
        texts->addWidget(name);
        if (element.helpText && !element.helpText->isEmpty())
            texts->addWidget(label(*element.helpText, TextRole::bodySmall, TextTone::muted));
        layout->addLayout(texts, 1);
        QLabel* type = label(previewTypeLabel(element), TextRole::bodySmall, TextTone::muted);
        type->setObjectName(QStringLiteral("previewElementType"));
        // The type stays on one line; the texts beside it hold the stretch and take the width that
        // is left.
        type->setWordWrap(false);
        layout->addWidget(type, 0, Qt::AlignTop);
        return line;
    }
};

QWidget* formPreview(const FoodSafetyForm& form)
{
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("formPreview"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, and the content resized to the viewport, long texts have to wrap to
    // stay readable.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    QLabel* name = label(form.name, TextRole::headlineSmall, TextTone::ink);
    name->setObjectName(QStringLiteral("previewFormName"));
    column->addWidget(name);
    if (form.description && !form.description->isEmpty())
        column->addWidget(label(*form.description, TextRole::bodyMedium, TextTone::muted));
    if (form.sections.isEmpty())
        column->addWidget(message(PosIcon::viewAgenda, QStringLiteral("No fields yet"),
                                  QStringLiteral("Ask the assistant to add sections and fields.")));
    for (const FormSection& section : form.sections)
        column->addWidget(new SectionCard(section));
    column->addStretch(1);
    area->setWidget(content);
    // `QScrollArea::setWidget()` switches the content's background fill on, so both fills are
    // turned off after that call. Done earlier, the content's would come back.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

QWidget* placeholder()
{
    return message(PosIcon::autoAwesome, QStringLiteral("Your form will appear here"),
                   QStringLiteral("Describe the form you need in the chat and watch it build."));
}

}  // namespace

QString previewTypeLabel(const FormElement& element)
{
    // A dropdown with three options gives "dropdown (3)" if its stored name is "dropdown". With an
    // absent or empty option list the bare name is returned, so "(0)" does not appear.
    const QString name = storedName(element.type);
    if ((element.type == FieldType::dropdown || element.type == FieldType::multiSelect) && element.options &&
        !element.options->isEmpty())
        return name + QStringLiteral(" (%1)").arg(element.options->size());
    return name;
}

FormPreviewPanel::FormPreviewPanel(ProviderContainer& container, std::optional<QString> formId, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("formPreviewPanel"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Without an id `setFormId()` returns early, because null equals the initial `m_formId`, and
    // no content is set. The check below then puts in the placeholder, and it does the same if the
    // new watch has not reported yet.
    setFormId(std::move(formId));
    if (!m_content)
        setContent(placeholder());
}

void FormPreviewPanel::setFormId(std::optional<QString> formId)
{
    // Setting the id that is already watched changes nothing, so the subscription and the picture
    // survive repeated calls.
    if (formId == m_formId && (m_consumer || !formId))
        return;
    // `formId` is moved from here; the code below has to read `m_formId`.
    m_formId = std::move(formId);
    m_consumer.reset();
    if (!m_formId) {
        setContent(placeholder());
        return;
    }
    m_consumer.emplace(m_container);
    m_consumer->watch(previewFormProvider(*m_formId),
                      [this](const AsyncValue<std::optional<FoodSafetyForm>>& value) { show(value); });
}

void FormPreviewPanel::show(const AsyncValue<std::optional<FoodSafetyForm>>& value)
{
    // A reload keeps the form shown until the new one arrives.
    if (value.isLoading() && value.latestValue() && m_content)
        return;
    // The pointer says whether a value has arrived, the optional inside it whether the form
    // exists. The value is tested before the error, so an error that still carries an earlier form
    // leaves that form on show.
    if (const std::optional<FoodSafetyForm>* form = value.latestValue()) {
        setContent(*form ? formPreview(**form) : placeholder());
        return;
    }
    if (value.hasError()) {
        setContent(message(PosIcon::errorOutline, QStringLiteral("Could not load the form"),
                           staffSentence(value.error(), QStringLiteral("Try again in a moment."), lcFoodSafety())));
        return;
    }
    auto* loading = new QWidget;
    auto* centre = new QVBoxLayout(loading);
    centre->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    setContent(loading);
}

// Takes ownership of `content`, which must be a new, non-null widget: the previous one is
// scheduled for deletion here.
void FormPreviewPanel::setContent(QWidget* content)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Deletion waits for the event loop, so a swap that is triggered from within the old
        // content does not destroy it under its own call.
        m_content->deleteLater();
    }
    m_content = content;
    m_layout->addWidget(content);
}

}  // namespace brelvo
