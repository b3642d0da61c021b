#pragma once

// How a briefing reads on screen, as data: the heading of its day, each finding's title, icon,
// pill, headline, lines and facts, and the records its lines and card open.

#include "core/theme/status_tone.h"
#include "features/ai/model/briefing.h"

#include <QString>

#include <optional>
#include <vector>

namespace brelvo {

struct FindingKindLook {
    QString title;
    char16_t icon;   // a glyph of the icon font (ai::glyph)
};

struct FindingPill {
    QString text;
    StatusTone tone;
};

struct FindingLineLook {
    QString text;
    std::optional<QString> destination;   // a tappable line opens this route path
};

struct FindingFactLook {
    QString label;    // empty: the value is shown alone, small and muted
    QString value;
};

struct FindingCardLook {
    FindingKindLook kind;
    std::optional<FindingPill> pill;
    std::optional<QString> headline;
    std::vector<FindingLineLook> lines;
    std::vector<FindingFactLook> facts;
    std::optional<QString> destination;   // the whole card opens this
};

// "For Monday 14 December"; empty when `covers` is not a date.
QString briefingHeading(const QString& covers);

FindingKindLook findingKindLook(const QString& type);
// Findings of the horizon `now` only, and not for low ones.
std::optional<FindingPill> findingPill(const Finding& finding);
// The route path a record opens; none for an unknown kind or an empty id.
std::optional<QString> destinationFor(const FindingRef& ref);
// The ref the whole card opens: a finding without lines with one ref that opens somewhere.
std::optional<FindingRef> cardRefFor(const Finding& finding);
// The refs beside the lines, when there are exactly as many as lines.
std::optional<QList<FindingRef>> lineRefsFor(const Finding& finding);
// "price_creep" → "Price creep"; "Finding" when nothing is left.
QString titleFromType(const QString& type);
// "lastSoldAt" → "last sold at", "on_hand" → "on hand".
QString humanise(const QString& key);

FindingCardLook findingCardLook(const Finding& finding);

}  // namespace brelvo
