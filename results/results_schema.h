#pragma once

#include <QSqlDatabase>
#include <QString>

namespace results {

// The version of the tables this program writes, kept in the one-row table schema_version.
constexpr int kSchemaVersion = 1;

enum class SchemaFault { None, Newer, Failed };

// Creates the tables in an empty database and migrates an older schema, in one transaction
// that other programs connecting at once wait for. A newer schema is refused (Newer): an
// older program must not write into tables it does not know.
SchemaFault PrepareSchema(QSqlDatabase& db, QString& error);

}  // namespace results
