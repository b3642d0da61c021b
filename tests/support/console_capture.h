#pragma once

// What a test's code printed: both console streams and Qt's message handler, for tests that
// prove a secret never reaches them.

#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

#include <cstdio>

#include <gtest/gtest.h>

#include <unistd.h>

namespace brelvo::test {

// Everything written to the console (both streams) and to Qt's message handler while it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        m_file.open();
        fflush(stdout);
        fflush(stderr);
        m_out = dup(1);
        m_err = dup(2);
        dup2(m_file.handle(), 1);
        dup2(m_file.handle(), 2);
        s_messages = &m_messages;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            s_messages->append(message);
            fprintf(stderr, "%s\n", qPrintable(message));
        });
    }
    // A test that failed while capturing gets its own failure messages back on the console.
    ~ConsoleCapture()
    {
        const bool capturing = m_out >= 0;
        const QString held = stop();
        if (capturing && ::testing::Test::HasFailure())
            std::fprintf(stdout, "%s\n", qPrintable(held));
    }
    QString stop()
    {
        if (m_out >= 0) {
            qInstallMessageHandler(m_previous);
            fflush(stdout);
            fflush(stderr);
            dup2(m_out, 1);
            dup2(m_err, 2);
            close(m_out);
            close(m_err);
            m_out = m_err = -1;
        }
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll()) + m_messages.join('\n');
    }

private:
    static inline QStringList* s_messages = nullptr;
    QTemporaryFile m_file;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
    int m_out = -1;
    int m_err = -1;
};


}  // namespace brelvo::test
