#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "colocation/input_error.h"

// A CSV file read line by line in large blocks, and a line split into its fields.
namespace colocation {

class CsvLines {
  public:
    // False with the system's reason in error when the file cannot be opened.
    bool open(const QString& path, QString& error);
    // The next line without its line end (and without a byte-order mark on the first line);
    // false at the end or on a read error (see error()). The view holds until the next call.
    bool next(std::string_view& line);
    qint64 lineNumber() const { return lineNumber_; }
    QString error() const { return error_; }

  private:
    QFile file_;
    QByteArray buffer_;
    qsizetype start_ = 0;
    bool atEnd_ = false;
    qint64 lineNumber_ = 0;
    QString error_;
};

// Splits at commas; a field in double quotes may hold commas and doubled quotes, which it
// gives back unquoted in scratch. False when a quote is not closed.
bool SplitCsv(std::string_view line, std::vector<std::string_view>& fields, std::string& scratch);

// A header name for matching: lower case, letters and digits only ("PM2.5 (µg/m³)" -> "pm25gm3").
QString HeaderKey(std::string_view name);

// Opens path and splits its first line, the header, into fields; the error names the file
// when it cannot be opened or holds no line.
std::optional<InputError> OpenWithHeader(CsvLines& lines, const QString& path,
                                         std::vector<std::string_view>& fields,
                                         std::string& scratch);

}  // namespace colocation
