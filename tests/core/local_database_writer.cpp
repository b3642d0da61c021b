// Writes one record into the database of the directory it is given, says so, and waits to be
// killed: the test that starts it checks that an acknowledged write outlives the process.

#include "core/storage/document_database.h"

#include <QDir>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    auto database = brelvo::DocumentDatabase::open(QDir(QString::fromLocal8Bit(argv[1])).filePath("brelvo-local.db"));
    database->put(brelvo::mainStore, QString::fromLocal8Bit(argv[2]), QJsonObject{{"total", 12.5}, {"lines", 3}});
    std::puts("put");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
