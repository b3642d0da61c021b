#pragma once

// What a record's page shows of its reads: the record, or why it is not there yet, and its list
// of entries. A re-read keeps what was last read on screen, and so does a failure after one.

#include "base/di/async_value.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "utils/log_categories.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace brelvo {

// How a page tells a failed read: its fixed lead followed by the error's text ("Error: "), or,
// where it has no such lead, one sentence for staff with `lead` as the fallback.
struct ReadFailureWords {
    ReadFailureWords(QString sentenceLead) : lead(std::move(sentenceLead)) {}
    static ReadFailureWords afterLead(QString lead)
    {
        ReadFailureWords words(std::move(lead));
        words.followedByError = true;
        return words;
    }
    QString of(const std::exception_ptr& failure) const
    {
        return followedByError ? failureAfterLead(lead, failure) : staffSentence(failure, lead, lcCustomers());
    }

    QString lead;
    bool followedByError = false;
};

template <typename Record>
struct RecordPageView {
    enum class Body { loading, error, missing, record };
    Body body = Body::loading;
    QString message{};  // "Loading…", the failure's sentence or `missingText`; empty beside a record
    std::optional<Record> record{};

    static RecordPageView of(const AsyncValue<std::optional<Record>>& read, const ReadFailureWords& failure,
                             const QString& missingText = {})
    {
        RecordPageView view;
        if (const std::optional<Record>* loaded = read.latestValue()) {
            view.body = *loaded ? Body::record : Body::missing;
            view.record = *loaded;
            if (!*loaded)
                view.message = missingText;
        } else if (read.hasError()) {
            view.body = Body::error;
            view.message = failure.of(read.error());
        } else {
            view.message = QStringLiteral("Loading…");
        }
        return view;
    }
    bool operator==(const RecordPageView&) const = default;
};

// A record's entries (its payments, its ledger): `emptyText` when there are none, `loadingText`
// until the first read.
template <typename Entry>
struct RecordEntriesView {
    enum class Body { loading, error, empty, entries };
    Body body = Body::loading;
    QString message{};
    QList<Entry> entries{};

    static RecordEntriesView of(const AsyncValue<QList<Entry>>& read, const ReadFailureWords& failure,
                                const QString& emptyText, const QString& loadingText = {})
    {
        RecordEntriesView view;
        if (const QList<Entry>* loaded = read.latestValue()) {
            view.entries = *loaded;
            view.body = loaded->isEmpty() ? Body::empty : Body::entries;
            if (loaded->isEmpty())
                view.message = emptyText;
        } else if (read.hasError()) {
            view.body = Body::error;
            view.message = failure.of(read.error());
        } else {
            view.message = loadingText;
        }
        return view;
    }
    bool operator==(const RecordEntriesView&) const = default;
};

}  // namespace brelvo
