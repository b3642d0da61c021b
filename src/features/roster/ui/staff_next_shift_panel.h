#pragma once

// Tells one staff member when they work: their shifts today or their next one, and who else is
// on today. Hidden, taking no room, while the shifts load, when they failed or when there is
// nothing to tell.

#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "core/theme/text_role.h"
#include "features/roster/model/next_shift.h"
#include "features/settings/model/staff.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace brelvo {

class StaffNextShiftPanel : public QFrame {
    Q_OBJECT
public:
    StaffNextShiftPanel(ProviderContainer& container, QString staffId, QWidget* parent = nullptr);

    // The lines shown, in order, for tests and screen readers.
    QStringList lines() const;

private:
    // One line of the panel as it shows.
    struct Line {
        QString text;
        TextRole role;
        TextTone tone = TextTone::inherit;
        std::optional<QFont::Weight> weight{};
        QString key{};  // the text and its turn, for the same text twice
        bool operator==(const Line&) const = default;
    };
    void refresh();

    QString m_staffId;
    QList<Shift> m_upcoming;
    QList<Staff> m_staff;
    QVBoxLayout* m_layout;
    std::unique_ptr<KeyedLooks<QLabel, Line>> m_lines;
    ProviderConsumer m_consumer;   // last: its subscriptions end first
};

}  // namespace brelvo
