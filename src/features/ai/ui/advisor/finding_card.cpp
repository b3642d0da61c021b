#include "features/ai/ui/advisor/finding_card.h"

#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/tap_area.h"
#include "features/ai/ui/advisor/finding_look.h"

#include <QBoxLayout>
#include <QLabel>

namespace brelvo {

namespace {

std::function<void()> opener(const std::optional<QString>& destination, const FindingCard::Open& open)
{
    if (!destination || !open)
        return {};
    return [open, path = *destination] { open(path); };
}

QWidget* lineRow(const FindingLineLook& line, const FindingCard::Open& open)
{
    const QString text = QStringLiteral("\u2022  ") + line.text;
    if (!line.destination) {
        QLabel* label = ai::wrappedLabel(text, TextRole::bodyMedium, TextTone::ink);
        label->setObjectName(QStringLiteral("findingLine"));
        return label;
    }
    auto* row = new TapArea(opener(line.destination, open));
    row->setObjectName(QStringLiteral("findingLineLink"));
    row->setProperty("destination", *line.destination);
    row->setMinimumHeight(48);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* label = ai::wrappedLabel(text, TextRole::bodyMedium, TextTone::accent);
    layout->addWidget(label, 1);
    layout->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::accent), 20));
    return row;
}

}  // namespace

FindingCard::FindingCard(const Finding& finding, Open open, QWidget* parent)
    : SurfaceCard(opener(findingCardLook(finding).destination, open), parent)
{
    const FindingCardLook look = findingCardLook(finding);
    setObjectName(QStringLiteral("findingCard"));
    if (look.destination)
        setProperty("destination", *look.destination);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconView(ai::glyphIcon(look.kind.icon, TextTone::muted), 22));
    QLabel* title = ai::wrappedLabel(look.kind.title, TextRole::titleMedium, TextTone::ink);
    title->setObjectName(QStringLiteral("findingTitle"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    header->addWidget(title, 1);
    if (look.pill) {
        auto* pill = new StatusPill(look.pill->tone, look.pill->text);
        pill->setObjectName(QStringLiteral("findingPill"));
        header->addWidget(pill, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    if (look.headline) {
        QLabel* headline = ai::wrappedLabel(*look.headline, TextRole::bodyLarge, TextTone::ink);
        headline->setObjectName(QStringLiteral("findingHeadline"));
        column->addWidget(headline);
    }
    for (const FindingLineLook& line : look.lines)
        column->addWidget(lineRow(line, open));
    if (!look.facts.empty()) {
        auto* facts = new QWidget;
        auto* flow = new FlowLayout(16, 4, facts);
        for (const FindingFactLook& fact : look.facts) {
            auto* item = new QWidget;
            item->setObjectName(QStringLiteral("findingFact"));
            auto* row = new QHBoxLayout(item);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            if (fact.label.isEmpty()) {
                QLabel* alone = ai::wrappedLabel(fact.value, TextRole::bodySmall, TextTone::muted);
                alone->setWordWrap(false);
                row->addWidget(alone);
            } else {
                QLabel* label = ai::wrappedLabel(fact.label, TextRole::bodyMedium, TextTone::muted);
                QLabel* value = ai::wrappedLabel(fact.value, TextRole::bodyMedium, TextTone::ink);
                setTextRole(value, TextRole::bodyMedium, TextTone::ink, QFont::DemiBold);
                label->setWordWrap(false);
                value->setWordWrap(false);
                row->addWidget(label);
                row->addWidget(value);
            }
            flow->addWidget(item);
        }
        column->addWidget(facts);
    }
}

}  // namespace brelvo
