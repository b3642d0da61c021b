#pragma once

// The forms a record is stored in (cloud items as DynamoDB JSON, device rows as their JSON), held
// to a golden file under tests/ that the version before a change wrote. Each file is one JSON
// object of named forms. BRELVO_UPDATE_GOLDEN=1 rewrites the files instead of comparing.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <string>

namespace brelvo::test {

// Fails the current test when `written` differs from tests/<relativePath>, and gives the file's
// forms, so the test can read each one and write it back.
QJsonObject expectGoldenForms(const QString& relativePath, const QJsonObject& written);

// A form as indented JSON, so that a failed comparison shows the attribute that differs.
std::string formText(const QJsonValue& form);

}  // namespace brelvo::test
