/*
 * Reads a CSV file block by block and cuts it into lines and fields without copying where it can.
 * CsvLines keeps one buffer and hands out views into it; SplitCsv cuts such a view into further
 * views, using the caller's scratch only for quoted fields. OpenWithHeader joins the two for the
 * first line, after which the caller goes on with next and SplitCsv in turn. Fields therefore hold
 * only until the next line is read or the same scratch is used again.
 */
#include "colocation/csv_lines.h"

namespace colocation {

namespace {

constexpr qint64 kBlock = 1 << 20;

}  // namespace

// Only the file is set here; buffer, position and line count keep their initial values, so each
// file gets a fresh CsvLines.
bool CsvLines::open(const QString& path, QString& error) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        error = file_.errorString();
        return false;
    }
    return true;
}

// Cuts at every '\n', quoted or not. For "a,b\r\nc" it returns "a,b", then moves the rest to the
// front, reads until nothing more comes and returns "c".
bool CsvLines::next(std::string_view& line) {
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n', start_);
        if (end >= 0 || (atEnd_ && start_ < buffer_.size())) {
            const qsizetype stop = end >= 0 ? end : buffer_.size();
            line = std::string_view(buffer_.constData() + start_,
                                    static_cast<std::size_t>(stop - start_));
            // After a last line without '\n' this is one past the buffer, so the next call finds
            // nothing left.
            start_ = stop + 1;
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            // The count comes first in the condition, so it rises for every line, empty ones
            // included.
            if (++lineNumber_ == 1 && line.starts_with("\xEF\xBB\xBF")) {
                line.remove_prefix(3);
            }
            return true;
        }
        if (atEnd_) {
            return false;
        }
        // Drops the lines already handed out, which is what ends the life of earlier views; an
        // unfinished line is kept and grows by a block per read.
        buffer_.remove(0, std::min(start_, buffer_.size()));
        start_ = 0;
        const qsizetype kept = buffer_.size();
        buffer_.resize(kept + kBlock);
        const qint64 got = file_.read(buffer_.data() + kept, kBlock);
        if (got < 0) {
            error_ = file_.errorString();
            buffer_.resize(kept);
            return false;
        }
        buffer_.resize(kept + got);
        if (got == 0) {
            atEnd_ = true;
        }
    }
}

bool SplitCsv(std::string_view line, std::vector<std::string_view>& fields, std::string& scratch) {
    fields.clear();
    if (line.find('"') == std::string_view::npos) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = line.find(',', from);
            if (comma == std::string_view::npos) {
                fields.push_back(line.substr(from));
                return true;
            }
            fields.push_back(line.substr(from, comma - from));
            from = comma + 1;
        }
    }
    // Quoted fields go into scratch, which is sized first so that its views stay put.
    scratch.clear();
    // Unquoting never lengthens the text, so scratch cannot reallocate under the views already in
    // fields.
    scratch.reserve(line.size());
    std::size_t i = 0;
    for (;;) {
        // After a trailing comma i equals the size, and the other branch adds an empty last field.
        if (i < line.size() && line[i] == '"') {
            const std::size_t begin = scratch.size();
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    return false;
                }
                if (line[i] == '"') {
                    // A doubled quote stands for one: "a""b" gives a"b.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        scratch.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                scratch.push_back(line[i++]);
            }
            fields.push_back(std::string_view(scratch).substr(begin, scratch.size() - begin));
            const std::size_t comma = line.find(',', i);
            if (comma == std::string_view::npos) {
                return true;
            }
            i = comma + 1;
        } else {
            const std::size_t comma = line.find(',', i);
            if (comma == std::string_view::npos) {
                fields.push_back(line.substr(i));
                return true;
            }
            fields.push_back(line.substr(i, comma - i));
            i = comma + 1;
        }
    }
}

QString HeaderKey(std::string_view name) {
    QString key;
    for (QChar c : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))) {
        // Non-ASCII letters and digits go too: "PM2.5 (µg/m³)" becomes "pm25gm".
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            key += c.toLower();
        }
    }
    return key;
}

std::optional<InputError> OpenWithHeader(CsvLines& lines, const QString& path,
                                         std::vector<std::string_view>& fields,
                                         std::string& scratch) {
    QString reason;
    if (!lines.open(path, reason))
        return InputError{path, 0, reason};
    std::string_view line;
    if (!lines.next(line)) {
        return InputError{
            path, 0, lines.error().isEmpty() ? QStringLiteral("the file is empty") : lines.error()};
    }
    SplitCsv(line, fields, scratch);
    return std::nullopt;
}

}  // namespace colocation
