#include "data/ServerSource.h"

#include "data/SqlDialect.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace ServerSource {

namespace {
QString prefix() {
    return QString::fromLatin1(kPrefix);
}

bool isSchemaName(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
    return re.match(s).hasMatch();
}

QString quoted(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}
} // namespace

bool isServerSource(const QString& name) {
    return name.startsWith(prefix(), Qt::CaseInsensitive);
}

QString sourceFor(const QString& connection, const QString& shopFile) {
    QString schema = shopFile.section(QLatin1Char('.'), 0, 0).toLower();
    if (!isSchemaName(schema))
        schema = QStringLiteral("bpdata");
    return prefix() + schema + QLatin1Char(':') + connection.trimmed();
}

bool parse(const QString& source, Target* target) {
    if (!isServerSource(source))
        return false;
    const QString rest = source.mid(prefix().size());
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    Target t{rest.left(colon), rest.mid(colon + 1).trimmed()};
    if (!isSchemaName(t.schema) || t.connection.isEmpty())
        return false;
    *target = t;
    return true;
}

bool parseConnection(const QString& connection, QList<QPair<QString, QString>>* pairs,
                     QString* problem) {
    pairs->clear();
    const QString s = connection.trimmed();
    if (s.contains(QStringLiteral("://"))) {
        *problem = QStringLiteral("Write the connection as keyword=value pairs, for example "
                                  "host=shop-pc dbname=orbpro user=counter.");
        return false;
    }
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipSpace = [&] {
        while (i < n && s[i].isSpace())
            ++i;
    };
    for (skipSpace(); i < n; skipSpace()) {
        const qsizetype keyStart = i;
        while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_')))
            ++i;
        const QString key = s.mid(keyStart, i - keyStart);
        skipSpace();
        if (key.isEmpty() || i >= n || s[i] != QLatin1Char('=')) {
            *problem = QStringLiteral("The connection string is not of the form keyword=value.");
            return false;
        }
        ++i;
        skipSpace();
        QString value;
        if (i < n && s[i] == QLatin1Char('\'')) {
            bool closed = false;
            for (++i; i < n; ++i) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n) {
                    value += s[++i];
                } else if (s[i] == QLatin1Char('\'')) {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += s[i];
                }
            }
            if (!closed) {
                *problem = QStringLiteral("The connection string has an unclosed quote.");
                return false;
            }
        } else {
            while (i < n && !s[i].isSpace()) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += s[i++];
            }
        }
        pairs->append({key.toLower(), value});
    }
    if (pairs->isEmpty()) {
        *problem = QStringLiteral("The connection string is empty.");
        return false;
    }
    return true;
}

QString connectionProblem(const QString& connection) {
    QList<QPair<QString, QString>> pairs;
    QString problem;
    if (!parseConnection(connection, &pairs, &problem))
        return problem;
    for (const auto& [key, value] : pairs)
        if (key == QLatin1String("password"))
            return QStringLiteral("The connection string must not hold a password.  Put it in the "
                                  "password file (~/.pgpass) instead.");
    return {};
}

QSqlDatabase addDatabase(const QString& connectionName, const QString& source) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    Target target;
    QList<QPair<QString, QString>> pairs;
    QString problem;
    // A malformed source or a password leaves the handle unset: it cannot open.
    if (!parse(source, &target) || !connectionProblem(target.connection).isEmpty() ||
        !parseConnection(target.connection, &pairs, &problem))
        return db;
    // The server's notices (a table already there, a schema not yet there)
    // are not for the user.
    QString serverOptions = QStringLiteral("-c search_path=%1,public -c lock_timeout=%2 -c "
                                           "client_min_messages=warning")
                                .arg(target.schema)
                                .arg(SqlDialect::kBusyTimeoutMs);
    QStringList options;
    bool timeoutGiven = false;
    for (const auto& [key, value] : pairs) {
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("port") && value.toInt() > 0)
            db.setPort(value.toInt());
        else if (key == QLatin1String("options"))
            serverOptions = value + QLatin1Char(' ') + serverOptions;
        else {
            timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
            options << key + QLatin1Char('=') + quoted(value);
        }
    }
    // A server that does not answer is reported, never waited on for good.
    if (!timeoutGiven)
        options << QStringLiteral("connect_timeout=10");
    // Named with the process, so a server's list of sessions tells stations apart.
    options << QStringLiteral("application_name=orbpro-%1").arg(QCoreApplication::applicationPid())
            << QStringLiteral("options=") + quoted(serverOptions);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return db;
}

bool isServer(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
}

} // namespace ServerSource
