#pragma once

// Today's forms: those due now and those that fall due later today at the current site.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// A draft somebody is filling in: when it was last saved and who started it.
struct DraftInProgress {
    QDateTime at{};
    QString by{};

    bool operator==(const DraftInProgress&) const = default;
};

// One form due now.
struct FormDueToday {
    std::optional<int> atHour{};   // always none for a form due now
    QString formId{};
    QString formName{};
    std::optional<DraftInProgress> inProgress{};
    bool overdue = false;

    bool operator==(const FormDueToday&) const = default;
};

// One form that falls due later today, at `atHour`; never overdue.
struct FormDueLaterToday {
    int atHour = 0;
    QString formId{};
    QString formName{};
    std::optional<DraftInProgress> inProgress{};

    bool operator==(const FormDueLaterToday&) const = default;
};

struct TodaysForms {
    QList<FormDueToday> dueNow{};
    QList<FormDueLaterToday> laterToday{};

    bool operator==(const TodaysForms&) const = default;
};

}  // namespace brelvo
