#pragma once

#include "command.h"
#include "database_options.h"

namespace pmcli {

// db sync: sends the runs the spool keeps for --db, each once; exit 3 when the database
// cannot take them (they stay in the spool).
class DbSyncCommand : public Command {
    Q_OBJECT

  public:
    explicit DbSyncCommand(results::DatabaseUrl url, QObject* parent = nullptr);
    void start() override;
    void stop(int signalNumber) override;

  private:
    results::DatabaseUrl url_;
};

}  // namespace pmcli
