#pragma once

// Stock said out loud, as dictation wrote it down, read by the language model into quantities of
// the shop's stock items: what is on the shelf (counting) or what went in the bin (wastage).
// Words the model could not place come back, so the person sees what was missed. Nothing changes
// here: the say-stock sheet shows the result for checking.

#include "base/di/provider.h"
#include "features/ai/model/tool_spec.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_movement.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class LlmProvider;

struct SpokenStock {
    StockItem item;
    double qty = 0;   // in the item's base units, every spoken part added up
    QString heard;    // the parts' heard words, joined with ", "
    std::optional<MovementReason> reason{};
    bool keep = true;

    bool operator==(const SpokenStock&) const = default;
};

struct SpokenStockResult {
    QList<SpokenStock> lines;
    QStringList notFound;

    bool operator==(const SpokenStockResult&) const = default;
};

class StockVoiceReader {
public:
    static inline const QString kSurface = QStringLiteral("stockVoice");
    static inline const QString kToolName = QStringLiteral("stock.write");
    static constexpr qsizetype maxCandidates = 150;

    explicit StockVoiceReader(LlmProvider& model) : m_model(model) {}

    // `items` are those the person may mean; `wastage` reads what was thrown out, with reasons.
    // The model's failures pass on unchanged.
    QCoro::Task<SpokenStockResult> read(QString said, QList<StockItem> items, bool wastage);

    static QString userText(const QString& said, const QList<StockItem>& candidates);
    static QString systemPrompt(bool wastage);

private:
    LlmProvider& m_model;
};

// The items offered to the model: all of them up to 150, else those whose names share the most
// words with what was said.
QList<StockItem> stockCandidates(const QString& said, const QList<StockItem>& items);
ToolSpec stockWriteTool(bool wastage);
// Reads the tool's input against the candidates. Throws FormatException on a value of the wrong
// type.
SpokenStockResult spokenFrom(const QJsonObject& input, const QList<StockItem>& candidates);
// A spoken quantity in base units: by the item's own units, else by the first pack the unit
// names; none when neither fits.
std::optional<double> baseFor(const StockItem& item, const std::optional<QString>& unit, double qty);

extern const Provider<StockVoiceReader> stockVoiceReaderProvider;

}  // namespace brelvo
