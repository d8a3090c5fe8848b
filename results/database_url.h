#pragma once

#include <QString>
#include <optional>

namespace results {

// Where results go: sqlite:PATH, or postgresql://USER@HOST[:PORT]/DBNAME[?sslmode=...].
// HOST may be a Unix socket folder, percent-encoded (%2Ftmp%2Fpg) or as ?host=/tmp/pg. The
// password never appears here: libpq takes it from PGPASSWORD or ~/.pgpass itself, so it is
// never printed, logged or spooled; a URL that carries one is refused.
struct DatabaseUrl {
    enum class Kind { Sqlite, Postgresql };
    Kind kind = Kind::Sqlite;
    QString path;  // sqlite: the file
    QString user;
    QString host;  // a name, an address or a socket folder; empty: libpq's default
    int port = -1;
    QString databaseName;
    // Passed through to libpq as they came (sslmode, connect_timeout).
    QString connectOptions;
    // The URL as given, which holds no secret: the spool files its runs under it.
    QString text;

    QString driver() const;
};

// The URL, or nothing with error saying what is wrong with it.
std::optional<DatabaseUrl> ParseDatabaseUrl(const QString& text, QString& error);

}  // namespace results
