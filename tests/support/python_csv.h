/*
 * Writes the bytes to a temporary file, lets python3 parse it and print the rows as JSON, and
 * turns that back into lists of strings.
 */
#pragma once

// A CSV file's rows as Python's own csv module reads them (a leading UTF-8 mark dropped).

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo::test {

inline QList<QStringList> readCsvByPython(const QByteArray& bytes)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("read.csv"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is still buffered, so that Python finds the whole file.
    file.close();
    QProcess python;
    // newline='' leaves line breaks to the csv module, so one inside a quoted field arrives
    // unchanged.
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))\n",
                             file.fileName()});
    // A failed check is recorded but does not stop the function; without usable output the result
    // is an empty list.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        rows << row.toVariant().toStringList();
    return rows;
}

}  // namespace brelvo::test
