// Starts a window and exits as soon as it has been painted for the first time: from exec to
// this exit is what a user waits for. Built three times: the tool's window, a bare QWidget,
// and a bare QWidget with one label of Chinese text (what any window with such text pays).
#include <QApplication>
#include <QEvent>
#include <QLabel>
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
#ifdef PROBE_LABEL
    QLabel label(QStringLiteral("TK58R21-PM粉尘传感器PM2.5及PM1.0测试软件"), &window);
    label.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
#endif
#endif
    QuitOnFirstPaint probe;
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}
