#pragma once

// A certificate for 127.0.0.1 made by openssl when a test first asks, and a client TLS
// configuration that trusts it and nothing else.

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace brelvo::test {

struct TestTlsIdentity {
    QSslCertificate certificate;
    QSslKey key;

    // Made once per test program.
    static const TestTlsIdentity& shared();
    // Trusts only this certificate.
    QSslConfiguration clientConfiguration() const;
};

}  // namespace brelvo::test
