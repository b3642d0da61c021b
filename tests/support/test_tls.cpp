/*
 * Runs the openssl command line tool to make a self-signed certificate and its key, reads both
 * back into Qt's types and offers a client configuration built on the certificate. The work
 * happens in makeIdentity() on the first call of shared(); later calls get the same object. A step
 * that fails ends in a std::runtime_error.
 */
#include "test_tls.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace brelvo::test {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

TestTlsIdentity makeIdentity()
{
    // Deletes both PEM files when the function returns, so they are read into memory before that.
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key, "-out", cert});
    // The wait also returns false when openssl cannot be started.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl could not make the test certificate: "
                                 + openssl.readAllStandardError().toStdString());
    TestTlsIdentity identity{QSslCertificate(readAll(cert), QSsl::Pem), QSslKey(readAll(key), QSsl::Rsa, QSsl::Pem)};
    // Qt reports PEM text it cannot parse as a null object, not as an error.
    if (identity.certificate.isNull() || identity.key.isNull())
        throw std::runtime_error("openssl's test certificate did not load");
    return identity;
}

}  // namespace

const TestTlsIdentity& TestTlsIdentity::shared()
{
    static const TestTlsIdentity identity = makeIdentity();
    return identity;
}

QSslConfiguration TestTlsIdentity::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({certificate});
    return configuration;
}

}  // namespace brelvo::test
