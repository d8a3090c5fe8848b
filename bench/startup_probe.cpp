// Starts a window and exits as soon as it has been painted for the first time: from exec to
// this exit is what a user waits for. Built twice: the tool's window, and a bare QWidget.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#ifdef PROBE_PMTEST
#include "app/app_icon.h"
#include "app/main_window.h"
#endif

namespace {

class QuitOnFirstPaint : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QApplication::quit();
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
#ifdef PROBE_PMTEST
    QApplication::setWindowIcon(app::AppIcon());
    app::MainWindow window;
#else
    QWidget window;
    window.resize(621, 411);
#endif
    QuitOnFirstPaint probe;
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}
