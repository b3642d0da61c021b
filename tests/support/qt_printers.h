/*
 * Teaches GoogleTest to print QString and QByteArray as quoted text; it finds PrintTo by argument
 * type, so these stay in the global namespace beside Qt's types.
 */
#pragma once

// Readable GoogleTest messages for Qt's types.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << "QByteArray(\"" << bytes.toStdString() << "\")";
}
