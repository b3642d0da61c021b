#pragma once

// Recorded print commands as plain text, one command a line, and golden files to hold them to.
// A transcript names every style that is not the default, so a changed size, weight or column
// shows in the diff. BRELVO_UPDATE_GOLDEN=1 rewrites the golden files instead of comparing.

#include "features/print/model/print_command.h"

#include <QList>
#include <QString>

namespace brelvo::test {

QString printTranscript(const QList<PrintCommand>& commands);

// Fails the current test when `transcript` differs from tests/<relativePath>.
void expectGolden(const QString& relativePath, const QString& transcript);

}  // namespace brelvo::test
