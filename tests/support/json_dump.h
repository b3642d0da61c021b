/*
 * Writes a value depth first into one string, each scalar ending its own line and each container
 * opening with its element count. The one-argument overload starts the recursion with an empty
 * string. An object {"a":[1]} comes out as "map of 1", then "a: list of 1" indented by two spaces,
 * then "[0] int 1" indented by four.
 */
#pragma once

// A JSON value as indented text that names each value's kind, integers apart from doubles, so a
// golden file of decoded values shows a number read as another kind or with another value.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brelvo::test {

inline void dumpJson(const QJsonValue& value, QString& out, int depth = 0)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    switch (value.type()) {
    case QJsonValue::Null: out += QStringLiteral("null\n"); return;
    case QJsonValue::Undefined: out += QStringLiteral("undefined\n"); return;
    case QJsonValue::Bool: out += value.toBool() ? QStringLiteral("true\n") : QStringLiteral("false\n"); return;
    case QJsonValue::String: out += QLatin1Char('"') + value.toString() + QStringLiteral("\"\n"); return;
    case QJsonValue::Double:
        // Integers and doubles both report Double, so the variant's type tells them apart. Doubles
        // get 17 significant digits, enough to keep any two distinct: 0.1 prints as
        // 0.10000000000000001.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            out += QStringLiteral("int ") + QString::number(value.toInteger()) + QLatin1Char('\n');
        else
            out += QStringLiteral("double ") + QString::number(value.toDouble(), 'g', 17) + QLatin1Char('\n');
        return;
    case QJsonValue::Array: {
        const QJsonArray list = value.toArray();
        out += QStringLiteral("list of %1\n").arg(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            out += indent + QStringLiteral("  [%1] ").arg(i);
            dumpJson(list.at(i), out, depth + 1);
        }
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject map = value.toObject();
        out += QStringLiteral("map of %1\n").arg(map.size());
        // QJsonObject iterates in key order, so the dump does not depend on insertion order.
        for (auto it = map.begin(); it != map.end(); ++it) {
            out += indent + QStringLiteral("  ") + it.key() + QStringLiteral(": ");
            dumpJson(it.value(), out, depth + 1);
        }
        return;
    }
    }
}

inline QString dumpJson(const QJsonValue& value)
{
    QString out;
    dumpJson(value, out);
    return out;
}

}  // namespace brelvo::test
