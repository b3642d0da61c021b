#pragma once

// What the reporting chat shows: the questions, the answers with the rows behind them, and the
// failures that can be asked again.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// A query's rows with the order of their columns, which the rows themselves lose.
struct ReportingRows {
    QStringList columns;
    QList<QJsonObject> rows;

    bool operator==(const ReportingRows&) const = default;
};

struct ReportingChatEntry {
    bool isUser = false;
    QString text;                               // question, Markdown answer or error sentence
    std::optional<ReportingRows> rows{};        // answers only
    bool truncated = false;                     // the turn stopped at its iteration cap
    bool isError = false;
    std::optional<QString> retryText{};         // on an error: the question to ask again

    static ReportingChatEntry user(QString text) { return {true, std::move(text)}; }
    static ReportingChatEntry assistant(QString text, std::optional<ReportingRows> rows = std::nullopt,
                                        bool truncated = false, bool isError = false,
                                        std::optional<QString> retryText = std::nullopt)
    {
        return {false, std::move(text), std::move(rows), truncated, isError, std::move(retryText)};
    }

    bool operator==(const ReportingChatEntry&) const = default;
};

struct ReportingChatState {
    QList<ReportingChatEntry> entries;
    bool isSending = false;

    ReportingChatState copyWith(QList<ReportingChatEntry> nextEntries, std::optional<bool> nextSending = std::nullopt) const
    {
        return {std::move(nextEntries), nextSending.value_or(isSending)};
    }

    bool operator==(const ReportingChatState&) const = default;
};

}  // namespace brelvo
