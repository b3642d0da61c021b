#pragma once

// The shelf-ticket size and the label-sheet nudge, kept in the device preferences only.

#include "base/di/notifier_provider.h"
#include "features/labels/model/shelf_ticket.h"

namespace brelvo {

namespace labelPreferenceKeys {
inline const QString widthMm = QStringLiteral("shelfTicket.widthMm");
inline const QString heightMm = QStringLiteral("shelfTicket.heightMm");
inline const QString nudgeRightMm = QStringLiteral("labelSheet.nudgeRightMm");
inline const QString nudgeDownMm = QStringLiteral("labelSheet.nudgeDownMm");
}  // namespace labelPreferenceKeys

// A stored size out of range reads back as the default 70 × 25 as a whole.
class TicketSizeNotifier : public Notifier<TicketSize> {
public:
    // Ignored when out of range or unchanged; otherwise published and stored.
    void set(TicketSize size);

protected:
    TicketSize build(Ref& ref) override;
};

// A stored nudge that is not valid reads back as none.
class LabelNudgeNotifier : public Notifier<LabelNudge> {
public:
    // Ignored when not valid or unchanged; otherwise published and stored.
    void set(LabelNudge nudge);

protected:
    LabelNudge build(Ref& ref) override;
};

inline const NotifierProvider<TicketSizeNotifier> ticketSizeProvider;
inline const NotifierProvider<LabelNudgeNotifier> labelNudgeProvider;

}  // namespace brelvo
