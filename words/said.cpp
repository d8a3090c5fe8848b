#include "words/said.h"

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <unordered_map>

namespace words {
namespace {

// Bumped when a translator is installed: every text said before is said anew.
std::atomic<unsigned> generation{0};

struct Key {
    Wording wording;
    const char* context;
    const char* source;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const {
        const std::size_t a = std::hash<const void*>{}(key.context);
        const std::size_t b = std::hash<const void*>{}(key.source);
        return (a * 31 + b) * 2 + (key.wording == Wording::Translated ? 1 : 0);
    }
};

}  // namespace

QString Said(Wording wording, const char* context, const char* source) {
    // A verdict's sentence is made for every exchange: looking a text up among the
    // translators costs more than the rest of the sentence, so each is looked up once.
    thread_local std::unordered_map<Key, QString, KeyHash> said;
    thread_local unsigned saidIn = generation.load();
    if (const unsigned now = generation.load(); now != saidIn) {
        said.clear();
        saidIn = now;
    }
    const auto [it, isNew] = said.try_emplace(Key{wording, context, source});
    if (isNew) {
        it->second = wording == Wording::Translated ? QCoreApplication::translate(context, source)
                                                    : QString::fromUtf8(source);
    }
    return it->second;
}

QString Texts::operator()(const char* source, const QStringList& args) const {
    return Filled(Said(wording_, context_, source), args);
}

void TranslatorsChanged() {
    ++generation;
}

QString Filled(const QString& text, const QStringList& args) {
    QString out;
    out.reserve(text.size() + 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] >= QLatin1Char('1') &&
            text[i + 1] <= QLatin1Char('9')) {
            const qsizetype n = text[i + 1].unicode() - '1';
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace words
