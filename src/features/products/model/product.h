#pragma once

#include "features/products/model/consumption.h"
#include "features/products/model/product_option.h"
#include "features/products/model/product_type.h"
#include "features/products/model/product_variant.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brelvo {

// One shop's values of a product the account shares.
struct ProductSiteEntry {
    std::optional<double> price{};
    std::optional<QString> categoryId{};   // in this shop's site record
    bool visibleToCustomer = false;
    std::optional<int> sortWeb{};
    QStringList webImgKeys{};
    std::optional<QList<Consumption>> consumes{};   // none: the product's recipe applies

    QJsonObject toJson() const;
    static ProductSiteEntry fromJson(const QJsonObject& json);
    QString toString() const;

    bool operator==(const ProductSiteEntry&) const = default;
};

// A catalogue product. A value: changes are copies (`copyWith`); only `sites` is ever set on a
// fresh copy, by sharing.
struct Product {
    QString id{};   // "SYS#…": a built-in product
    QString name{};
    std::optional<QString> description{};
    std::optional<QString> categoryId{};
    std::optional<double> price{};   // including tax; none: no price set
    std::optional<double> costPrice{};
    std::optional<QString> barcode{};
    std::optional<QString> lastEdit{};   // stamp of the last cloud write, kept as read
    std::optional<ProductType> type{};
    QList<ProductOption> options{};   // in display order
    QStringList imageKeys{};          // first: the primary photo
    QStringList webImgKeys{};
    std::optional<QString> thumbB64{};
    std::optional<QString> webName{};
    std::optional<QString> webDescription{};
    bool visibleToCustomer = false;
    std::optional<int> sortWeb{};
    QList<Consumption> consumes{};
    // None: private to one shop. Present, even empty: shared by the account.
    std::optional<QMap<QString, ProductSiteEntry>> sites{};
    QList<VariantDim> variantDims{};
    QList<ProductVariant> variants{};
    std::optional<Course> course{};

    bool hasSizes() const;
    QStringList carriedSiteIds() const;

    // Fields that may be none are given as functions, so that a caller can clear them. `id`,
    // `lastEdit` and `sites` never change.
    struct Changes {
        std::optional<QString> name{};
        std::function<std::optional<QString>()> description{};
        std::function<std::optional<QString>()> categoryId{};
        std::function<std::optional<double>()> price{};
        std::function<std::optional<double>()> costPrice{};
        std::function<std::optional<QString>()> barcode{};
        std::function<std::optional<ProductType>()> type{};
        std::optional<QList<ProductOption>> options{};
        std::optional<QStringList> imageKeys{};
        std::optional<QStringList> webImgKeys{};
        std::function<std::optional<QString>()> thumbB64{};
        std::function<std::optional<QString>()> webName{};
        std::function<std::optional<QString>()> webDescription{};
        std::optional<bool> visibleToCustomer{};
        std::function<std::optional<int>()> sortWeb{};
        std::optional<QList<Consumption>> consumes{};
        std::optional<QList<VariantDim>> variantDims{};
        std::optional<QList<ProductVariant>> variants{};
        std::function<std::optional<Course>()> course{};
    };
    Product copyWith(const Changes& changes) const;

    QJsonObject toJson() const;
    // Throws FormatException on a missing id or name or a field of the wrong kind.
    static Product fromJson(const QJsonObject& json);
    // The product in `toJson`'s compact text, read without parsing it into objects first; none
    // when the text is anything but that plain form, for `fromJson` to read or refuse.
    static std::optional<Product> fromCompactJson(QByteArrayView text);
    QString toString() const;

    bool operator==(const Product&) const = default;
};

}  // namespace brelvo
