#pragma once

#include <QCommandLineParser>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "colocation/reference_reader.h"
#include "command.h"
#include "database_options.h"
#include "evaluate/evaluator.h"
#include "exchange_output.h"

namespace pmcli {

struct EvaluateOptions {
    QStringList records;
    QString referenceFile;    // a reference export, or
    QString referenceSensor;  // PORT@ADDRESS: a unit of the records
    colocation::ReferenceReading referenceReading;
    evaluate::EvaluatorSettings settings;
    QString targetsFile;
    QHash<QString, QString> labels;  // PORT@ADDRESS -> label, from --rig
    Format format = Format::Text;
    QString reportPath;                       // --report FILE.pdf
    std::optional<DatabaseOptions> database;  // --db: the figures kept there too
};

// Writes the evaluation somewhere beside the output (the PDF report): nothing when written,
// else the reason, which makes the run exit 3.
using EvaluationWriter =
    std::function<std::optional<QString>(const evaluate::Evaluation&, const QString& path)>;

// evaluate: reads the records and the reference in one pass each, prints the figures beside
// their targets. Exit 0 when every target is met, 1 when one is not, 3 for unreadable input.
class EvaluateCommand : public Command {
    Q_OBJECT

  public:
    explicit EvaluateCommand(EvaluateOptions options, QObject* parent = nullptr)
        : Command(parent), options_(std::move(options)) {}
    // Called with the evaluation when --report names a file.
    void setReportWriter(EvaluationWriter writer) { reportWriter_ = std::move(writer); }
    void start() override;
    void stop(int) override {}

  private:
    int run();
    // The evaluation's figures into --db; the exit code once their fate is known.
    int keep(int code);

    std::optional<evaluate::Evaluation> evaluation_;

    EvaluateOptions options_;
    EvaluationWriter reportWriter_;
};

void AddEvaluateOptions(QCommandLineParser& parser);
// The options checked; nothing with the bad option named in error.
std::optional<EvaluateOptions> ReadEvaluateOptions(const QCommandLineParser& parser,
                                                   QString& error);

}  // namespace pmcli
