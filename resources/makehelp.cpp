// Builds the help database from its text source. Each topic starts with a line
// "@TOPIC <title>", followed by "@CLASS", "@ORDER" and "@PROG" lines; the lines
// after them, up to the next "@TOPIC", are the topic's text.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

namespace {
// One help topic: title comes from its @TOPIC line, cls, order and prog from the @CLASS, @ORDER
// and @PROG lines, and lines collects every other line until the next @TOPIC.
struct Topic {
    QString title, cls, prog;
    int order = 0;
    QStringList lines;
};

// Prints the reason with the tool's name and returns 1, so that main can return it directly as the
// exit code.
int fail(const QString& why) {
    std::fprintf(stderr, "makehelp: %s\n", qPrintable(why));
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exactly two arguments besides the program's own name: the text source and the database to
    // write.
    if (argc != 3)
        return fail(QStringLiteral("usage: makehelp <topics.txt> <BPHELP.MDB>"));
    QFile src(QString::fromLocal8Bit(argv[1]));
    if (!src.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(src.errorString());
    QList<Topic> topics;
    QTextStream in(&src);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // "@TOPIC " is 7 characters, so mid(7) is the rest of the line; "@TOPIC  Enter Bowler "
        // gives the title "Enter Bowler".
        if (line.startsWith(QLatin1String("@TOPIC "))) {
            topics.append(Topic{line.mid(7).trimmed(), {}, {}, 0, {}});
        } else if (topics.isEmpty()) {
            // Lines before the first @TOPIC are dropped, which also guarantees that topics.last()
            // below always has a topic to refer to.
            continue;
        } else if (line.startsWith(QLatin1String("@CLASS "))) {
            topics.last().cls = line.mid(7).trimmed();
        } else if (line.startsWith(QLatin1String("@ORDER "))) {
            // A value that is not a number gives order 0, the same as a topic with no @ORDER line.
            topics.last().order = line.mid(7).trimmed().toInt();
        } else if (line.startsWith(QLatin1String("@PROG "))) {
            // "@PROG " is one character shorter than the other tags, hence mid(6).
            topics.last().prog = line.mid(6).trimmed();
        } else {
            // Every other line goes into the body, including blank lines and lines starting with
            // an unknown @ tag.
            topics.last().lines.append(line);
        }
    }

    const QString out = QString::fromLocal8Bit(argv[2]);
    // The output is rebuilt from scratch; an old file would make CREATE TABLE fail because the
    // table already exists.
    QFile::remove(out);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("h"));
        db.setDatabaseName(out);
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery q(db);
        // NOCASE on topic, class and program makes lookups on those columns ignore letter case.
        if (!q.exec(QStringLiteral(
                "CREATE TABLE BPHELP (HELPTOPIC TEXT COLLATE NOCASE, HELPDETAIL TEXT, "
                "HELPCLASS TEXT COLLATE NOCASE, HELPORDER INTEGER, HELPPROG TEXT COLLATE NOCASE)")))
            return fail(q.lastError().text());
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO BPHELP VALUES (?, ?, ?, ?, ?)"));
        for (const Topic& t : topics) {
            QStringList body = t.lines;
            // Only trailing blank lines are cut; leading and inner blank lines stay part of the
            // text.
            while (!body.isEmpty() && body.last().trimmed().isEmpty())
                body.removeLast();
            q.addBindValue(t.title);
            // The lines are joined with CR LF, whatever line ends the source file had.
            q.addBindValue(body.join(QStringLiteral("\r\n")));
            q.addBindValue(t.cls);
            q.addBindValue(t.order);
            q.addBindValue(t.prog);
            // A failed insert returns before commit, so no topics are committed.
            if (!q.exec())
                return fail(q.lastError().text());
        }
        db.commit();
        db.close();
    }
    // Runs after the block has destroyed db and q, because a connection still in use cannot be
    // removed cleanly.
    QSqlDatabase::removeDatabase(QStringLiteral("h"));
    return 0;
}
