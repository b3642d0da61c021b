#pragma once

#include "features/products/model/consumption.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// One option of a product: a single choice, a group of choices (it has `options`) or an
// amount entry (one of the two sentinel prices).
struct ProductOption {
    // Staff type the amount at the till; the negative one makes the typed amount negative.
    static constexpr double editorValuePositive = 999999999.99;
    static constexpr double editorValueNegative = -999999999.99;

    QString id{};
    QString name{};
    std::optional<QString> webName{};   // the name customers see online
    std::optional<double> price{};
    int sortOrder = 0;
    QList<ProductOption> options{};     // its choices; empty for a single choice
    bool showOnline = true;
    QList<Consumption> consumes{};      // extra stock used when chosen
    bool mustChoose = false;

    bool isEditorValModifier() const;
    bool userInputExpectedAsNegative() const { return isEditorValModifier() && *price < 0; }
    bool isSingleValModifier() const { return options.isEmpty(); }
    bool isMultiValModifier() const { return !options.isEmpty(); }

    // A field left out keeps its value; `clearWebName` and `clearPrice` drop the web name and the
    // price whatever `webName` and `price` say.
    struct Changes {
        std::optional<QString> name{};
        std::optional<QString> webName{};
        bool clearWebName = false;
        std::optional<double> price{};
        bool clearPrice = false;
        std::optional<int> sortOrder{};
        std::optional<QList<ProductOption>> options{};
        std::optional<bool> showOnline{};
        std::optional<QList<Consumption>> consumes{};
        std::optional<bool> mustChoose{};
    };
    ProductOption copyWith(const Changes& changes) const;

    QJsonObject toJson() const;
    // Throws FormatException on a missing id or name or a field of the wrong kind.
    static ProductOption fromJson(const QJsonObject& json);
    QString toString() const;

    // Written out: a defaulted one cannot compare the list of its own type.
    bool operator==(const ProductOption& other) const;
};

}  // namespace brelvo
