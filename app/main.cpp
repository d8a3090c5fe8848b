/*
 * Starts the program: answers text-only requests without a window, otherwise builds the main
 * window, applies the command line's options to it and runs the event loop. The order matters:
 * event loop choice, application, language, window, then the options that act on the window.
 */
#include <QApplication>

#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/language_choice.h"
#include "app/main_window.h"
#include "app/monitor/monitor_host.h"
#include "app/results_database.h"
#include "app/rig/rig_window.h"
#include "serial/event_loop_choice.h"

int main(int argc, char* argv[]) {
    int exitCode = 0;
    if (app::AsksForTextOnly(argc, argv)) {  // no display needed
        // Lives only in this block, as Qt allows one application object at a time. The parser
        // leaves its result in exitCode.
        QCoreApplication core(argc, argv);
        app::ParseStartOptions(QCoreApplication::arguments(), exitCode);
        return exitCode;
    }
    // Has to precede QApplication, which creates the event dispatcher as it is built.
    serial::PreferQtsOwnEventLoop();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pmtest"));
    QApplication::setApplicationVersion(QStringLiteral(PMTEST_VERSION));
    QApplication::setWindowIcon(app::AppIcon());
    const std::optional<app::StartOptions> options =
        app::ParseStartOptions(QApplication::arguments(), exitCode);
    // No options means the run ends here, with the code the parser set.
    if (!options)
        return exitCode;
    if (options->language)
        app::ChooseLanguageForRun(*options->language);
    app::MainWindow window(nullptr, nullptr, app::MainWindow::PortStartUp::AfterFirstFrame);
    window.show();
    // The command line's database goes before the remembered one; with neither, no URL is set
    // here.
    if (options->database)
        window.resultsDatabase().setUrl(*options->database, false);
    else if (const QString remembered = app::ResultsDatabase::rememberedUrl();
             !remembered.isEmpty())
        window.resultsDatabase().setUrl(remembered, false);
    if (!options->record.isEmpty())
        window.startRecording(options->record);
    if (options->monitor)
        window.monitor().openMonitor();
    if (!options->rig.isEmpty()) {
        window.openRig();
        // Started once the window has its port: one of the rig's is then asked for, not
        // taken from under the window's start-up.
        if (window.rig().loadRigFile(options->rig))
            window.whenPortsStarted([&window] { window.rig().start(); });
    }
    return QApplication::exec();
}
