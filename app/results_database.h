#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "exchange/exchange_tracker.h"
#include "exchange/statistics.h"

namespace results {
class ResultsSink;
}

namespace app {

// The window's results database: while one is set, the window's session is a run whose
// exchanges all go to its exchanges table, in batches, and whose end (the database changed
// or the window closed) writes the session's result. A database out of reach keeps them in
// the local spool until a later run sends them. The URL is remembered (pmtest.ini); --db
// sets it for this session.
class ResultsDatabase : public QObject {
    Q_OBJECT

  public:
    explicit ResultsDatabase(exchange::ExchangeTracker& tracker, QObject* parent = nullptr);
    ~ResultsDatabase() override;

    // Ends the run under way and starts one at url; an empty url turns the database off.
    // False, with message(), when url is not a database's URL.
    bool setUrl(const QString& url, bool remember = true);
    QString url() const;
    // The URL remembered from an earlier session.
    static QString rememberedUrl();
    // Where the results are going, in the window's words.
    QString stateText() const;

  signals:
    // The database could not be reached, refused us or the results could not be kept.
    void message(const QString& text);

  private:
    void onExchange(const exchange::Exchange& exchange);
    void endRun();
    void tellPlace();

    std::unique_ptr<results::ResultsSink> sink_;
    QString url_;
    exchange::Statistics statistics_;
    QString lastPort_;
    int lastAddress_ = 0;
    int toldPlace_ = 0;  // the place last told, as results::SinkOutcome::Place
};

}  // namespace app
