/*
 * Chooses the application object from the raw arguments and supplies the function that writes an
 * evaluation as a PDF. Drawing needs a QApplication, so MakeApplication() must have seen the
 * report option before the writer can succeed.
 */
#include "pdf_report_writer.h"

#include <QApplication>
#include <cstring>

#include "report/pdf_report.h"

namespace pmcli {
namespace {

bool DrawsReport(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "evaluate") != 0)
        return false;
    for (int i = 2; i < argc; ++i) {
        // Both spellings count: the option alone, or joined to its value, where 9 is the length of
        // "--report=".
        if (std::strcmp(argv[i], "--report") == 0 || std::strncmp(argv[i], "--report=", 9) == 0)
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    if (!DrawsReport(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // Must be set before the QApplication is constructed, which picks its platform then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

EvaluationWriter PdfReportWriter() {
    return
        [](const evaluate::Evaluation& evaluation, const QString& path) -> std::optional<QString> {
            if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
                return QStringLiteral("cannot draw without a QApplication");
            const QString reason = report::WritePdfReport(evaluation, path);
            // An empty reason means success and becomes nullopt.
            return reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
        };
}

}  // namespace pmcli
