/*
 * Turns a database URL given as text into a DatabaseUrl, or into an error sentence and no value. A
 * sqlite: URL is taken as a bare path; a PostgreSQL one is split by a regular expression first and
 * percent-decoded piece by piece afterwards, and its query options can still override host and
 * port. Each failed check returns at once, so error describes the first problem met; on success it
 * is left untouched.
 */
#include "results/database_url.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace results {
namespace {

// libpq's parameters a URL may pass on; anything else is more likely a typing error.
const QStringList kPassedOptions = {QStringLiteral("sslmode"), QStringLiteral("connect_timeout"),
                                    QStringLiteral("application_name")};
const QString kPasswordInUrl =
    QStringLiteral("the URL holds a password; give it in PGPASSWORD or ~/.pgpass instead");

}  // namespace

QString DatabaseUrl::driver() const {
    return kind == Kind::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

std::optional<DatabaseUrl> ParseDatabaseUrl(const QString& text, QString& error) {
    DatabaseUrl url;
    url.text = text;
    if (text.startsWith(QLatin1String("sqlite:"))) {
        url.kind = DatabaseUrl::Kind::Sqlite;
        // The prefix sqlite: is seven characters long, so sqlite:/tmp/r.db gives /tmp/r.db. The
        // rest is taken literally, without percent-decoding.
        url.path = text.mid(7);
        if (url.path.isEmpty()) {
            error = QStringLiteral("'%1' names no file: sqlite:PATH").arg(text);
            return std::nullopt;
        }
        return url;
    }
    if (!text.startsWith(QLatin1String("postgresql://")) &&
        !text.startsWith(QLatin1String("postgres://"))) {
        error = QStringLiteral("'%1' is neither sqlite:PATH nor postgresql://USER@HOST/DBNAME")
                    .arg(text);
        return std::nullopt;
    }
    static const QRegularExpression shape(
        QStringLiteral("^postgres(?:ql)?://(?:([^@/?]*)@)?([^/?]*)/([^/?]*)(?:\\?(.*))?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch()) {
        error = QStringLiteral("'%1' is not postgresql://USER@HOST[:PORT]/DBNAME").arg(text);
        return std::nullopt;
    }
    const auto decoded = [](const QString& part) {
        return QUrl::fromPercentEncoding(part.toUtf8());
    };
    const QString userInfo = m.captured(1);
    if (userInfo.contains(':')) {
        error = kPasswordInUrl;
        return std::nullopt;
    }
    url.kind = DatabaseUrl::Kind::Postgresql;
    url.user = decoded(userInfo);
    QString hostPort = m.captured(2);
    QString portText;
    if (hostPort.startsWith('[')) {  // [::1]:5432
        const qsizetype close = hostPort.indexOf(']');
        if (close < 0) {
            error = QStringLiteral("'%1' has an unclosed [ in its host").arg(text);
            return std::nullopt;
        }
        portText = hostPort.mid(close + 1);
        // For [::1]:5432, close is 4: portText was cut as :5432 just above, and the host becomes
        // ::1. Cutting the host first would lose the port.
        hostPort = hostPort.mid(1, close - 1);
        if (!portText.isEmpty() && !portText.startsWith(':')) {
            error = QStringLiteral("'%1' has something after its host").arg(text);
            return std::nullopt;
        }
        portText = portText.mid(1);
    } else if (const qsizetype colon = hostPort.lastIndexOf(':'); colon >= 0) {
        portText = hostPort.mid(colon + 1);
        hostPort.truncate(colon);
    }
    url.host = decoded(hostPort);
    // An empty port, as in db or db:, leaves url.port at -1, and ResultsStore::open() then sets
    // none on the connection.
    if (!portText.isEmpty()) {
        bool ok = false;
        url.port = portText.toInt(&ok);
        if (!ok || url.port < 1 || url.port > 65535) {
            error = QStringLiteral("'%1' is not a port from 1 to 65535").arg(portText);
            return std::nullopt;
        }
    }
    url.databaseName = decoded(m.captured(3));
    if (url.databaseName.isEmpty()) {
        error = QStringLiteral("'%1' names no database: postgresql://USER@HOST/DBNAME").arg(text);
        return std::nullopt;
    }
    QStringList options;
    const QUrlQuery query(m.captured(4));
    // Items arrive already percent-decoded, so host=/tmp/pg is used as it stands. It replaces a
    // host given before the slash, and port does the same.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) {
            url.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            url.port = value.toInt(&ok);
            if (!ok || url.port < 1 || url.port > 65535) {
                error = QStringLiteral("'%1' is not a port from 1 to 65535").arg(value);
                return std::nullopt;
            }
        } else if (kPassedOptions.contains(key) && !value.contains(';') && !value.contains(' ')) {
            // A value holding a semicolon or a space does not get here but is refused below, since
            // either could end this option and start another in the joined string.
            options << QStringLiteral("%1=%2").arg(key, value);
        } else if (key == QLatin1String("password")) {
            error = kPasswordInUrl;
            return std::nullopt;
        } else {
            error = QStringLiteral("'%1' is not an option this program passes on (%2)")
                        .arg(key, kPassedOptions.join(QStringLiteral(", ")));
            return std::nullopt;
        }
    }
    url.connectOptions = options.join(';');
    return url;
}

}  // namespace results
