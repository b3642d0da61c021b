#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <memory>

namespace brelvo {

// The one source of randomness: record ids, back-off jitter, animation seeds. The application
// runs on the system's secure generator; tests give a seeded or scripted one.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    virtual quint32 nextUInt32() = 0;

    double nextDouble();                 // uniform in [0, 1)
    quint32 nextInt(quint32 bound);      // uniform in [0, bound), without modulo bias; 0 for bound 0
    QByteArray bytes(qsizetype count);

    static RandomSource& secure();
};

class SecureRandomSource : public RandomSource {
public:
    quint32 nextUInt32() override { return QRandomGenerator::system()->generate(); }
};

// Repeatable: the same seed gives the same sequence.
class SeededRandomSource : public RandomSource {
public:
    explicit SeededRandomSource(quint32 seed) : m_generator(seed) {}
    quint32 nextUInt32() override { return m_generator.generate(); }

private:
    QRandomGenerator m_generator;
};

}  // namespace brelvo
