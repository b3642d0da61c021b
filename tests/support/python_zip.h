/*
 * Has outside programs read a zip archive that a test holds in memory. Both readers first put the
 * bytes into a temporary file through writeTemporary(). readZipByPython() gets the members back as
 * JSON and fills a ZipRead for each, while zipInfo() returns the listing as plain text. The
 * temporary directory is removed when they return, so only the values read survive.
 */
#pragma once

// A zip archive as Python's own zipfile module reads it, and zipinfo's listing of it.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo::test {

// readZipByPython fills this by position, so the order of the fields matters.
struct ZipRead {
    QString name;
    QByteArray bytes;
    bool utf8Flag = false;   // general purpose bit 11: the name is UTF-8
    bool deflated = false;
    // Python sends this as a plain number, so 0644 arrives as 420; compare it with an octal
    // literal.
    int permissions = 0;     // the Unix mode's permission bits
    QString modified;        // "YYYY-MM-DD HH:MM:SS" as stored
};

// The file is closed when this returns, so a reader sees all the bytes. The path is good only
// while the caller keeps `dir`.
inline QString writeTemporary(const QTemporaryDir& dir, const QByteArray& bytes)
{
    QFile file(dir.filePath("read.zip"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

inline QList<ZipRead> readZipByPython(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, bytes);
    QProcess python;
    // testzip() checks the members' checksums, and a failed assert ends Python with a non-zero
    // exit code and its trace on the error output. The Unix mode is in the upper 16 bits of
    // external_attr, and the mask drops the file type: 0o100644 becomes 0o644. The contents travel
    // as base64 because JSON cannot hold raw bytes.
    python.start("python3", {"-c",
                             "import base64, json, sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                             "    assert z.testzip() is None\n"
                             "    print(json.dumps([{'name': i.filename, 'utf8': bool(i.flag_bits & 0x800),\n"
                             "        'deflated': i.compress_type == zipfile.ZIP_DEFLATED,\n"
                             "        'mode': (i.external_attr >> 16) & 0o777,\n"
                             "        'time': '%04d-%02d-%02d %02d:%02d:%02d' % i.date_time,\n"
                             "        'bytes': base64.b64encode(z.read(i)).decode()} for i in z.infolist()]))\n",
                             path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<ZipRead> members;
    // Members keep the order of the archive's directory, and two of the same name stay two
    // entries.
    for (const QJsonValue& value : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        const QJsonObject m = value.toObject();
        members.append({m.value("name").toString(), QByteArray::fromBase64(m.value("bytes").toString().toLatin1()),
                        m.value("utf8").toBool(), m.value("deflated").toBool(), m.value("mode").toInt(),
                        m.value("time").toString()});
    }
    return members;
}

// The listing is not parsed, so a test has to search the text itself. The zipinfo program must be
// on the path.
inline QString zipInfo(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, bytes);
    QProcess zipinfo;
    zipinfo.start("zipinfo", {path});
    EXPECT_TRUE(zipinfo.waitForFinished(30000));
    EXPECT_EQ(zipinfo.exitCode(), 0) << zipinfo.readAllStandardError().toStdString();
    return QString::fromUtf8(zipinfo.readAllStandardOutput());
}

}  // namespace brelvo::test
