// Writes the man page from its source, with the OPTIONS section made from the
// program's own list of options, so the page and --help always agree.
#include "app/CommandLine.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: makeman SOURCE OUTPUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "makeman: cannot read %s\n", argv[1]);
        return 1;
    }
    QString page = QString::fromUtf8(in.readAll());
    if (!page.contains(QLatin1String("@OPTIONS@\n"))) {
        std::fprintf(stderr, "makeman: %s has no @OPTIONS@ line\n", argv[1]);
        return 1;
    }
    page.replace(QLatin1String("@OPTIONS@\n"), manPageOptions());
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        out.write(page.toUtf8()) < 0) {
        std::fprintf(stderr, "makeman: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
