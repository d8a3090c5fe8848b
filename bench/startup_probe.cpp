// Starts a window and exits as soon as its first frame has been painted and handed to the
// window system: from exec to this exit is what a user waits for. Built three times: the tool's
// window, a bare QWidget, and a bare QWidget with one label of Chinese text (what any window with
// such text pays).
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#ifdef PROBE_PMTEST
#include "app/app_icon.h"
#include "app/main_window.h"
#include "serial/event_loop_choice.h"
#endif

namespace {

// The first expose of the window paints and flushes its first frame; what the window would
// do after it is not waited for.
class ExitAfterFirstFrame : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->event(event);
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
#ifdef PROBE_PMTEST
    serial::PreferQtsOwnEventLoop();  // as the tool's own main does
#endif
    QApplication application(argc, argv);
#ifdef PROBE_PMTEST
    QApplication::setWindowIcon(app::AppIcon());
    app::MainWindow window(nullptr, nullptr, app::MainWindow::PortStartUp::AfterFirstFrame);
#else
    QWidget window;
    window.resize(621, 411);
#ifdef PROBE_LABEL
    QLabel label(QStringLiteral("TK58R21-PM粉尘传感器PM2.5及PM1.0测试软件"), &window);
    label.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
#endif
#endif
    ExitAfterFirstFrame probe;
    window.show();
    window.windowHandle()->installEventFilter(&probe);
    return QApplication::exec();
}
