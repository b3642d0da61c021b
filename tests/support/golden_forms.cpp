/*
 * Compares the written forms with a golden file, then returns what the file itself holds rather
 * than what was passed in.
 */
#include "golden_forms.h"

#include "print_transcript.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <gtest/gtest.h>

namespace brelvo::test {

QJsonObject expectGoldenForms(const QString& relativePath, const QJsonObject& written)
{
    expectGolden(relativePath, QString::fromUtf8(QJsonDocument(written).toJson(QJsonDocument::Indented)));
    QFile file(QStringLiteral(BRELVO_TESTS_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};  // expectGolden has said so
    QJsonParseError error;
    const QJsonDocument golden = QJsonDocument::fromJson(file.readAll(), &error);
    // Content that isn't a JSON object fails the test without stopping it, and the caller gets an
    // empty object.
    EXPECT_TRUE(golden.isObject()) << relativePath.toStdString() << ": " << error.errorString().toStdString();
    return golden.object();
}

std::string formText(const QJsonValue& form)
{
    // A value that is neither array nor object is shown as an empty object.
    const QJsonDocument document = form.isArray() ? QJsonDocument(form.toArray()) : QJsonDocument(form.toObject());
    return document.toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace brelvo::test
