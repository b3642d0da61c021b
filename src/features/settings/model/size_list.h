#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace brelvo {

// A saved list of size or colour values that products pick their variants from.
struct SizeList {
    QString name;
    QStringList values;

    QJsonObject toMap() const { return {{"name", name}, {"values", QJsonArray::fromStringList(values)}}; }

    bool operator==(const SizeList&) const = default;
};

}  // namespace brelvo
