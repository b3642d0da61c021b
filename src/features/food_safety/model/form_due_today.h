#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// A draft somebody started on a form that is due.
struct FormDraftStarted {
    QDateTime startedAt{};
    QString startedBy{};

    bool operator==(const FormDraftStarted&) const = default;
};

// One form due today at the current site.
struct FormDueToday {
    std::optional<int> atHour{};
    QString formId{};
    QString formName{};
    std::optional<FormDraftStarted> inProgress{};
    bool overdue = false;

    bool operator==(const FormDueToday&) const = default;
};

}  // namespace brelvo
