#pragma once

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>

namespace testing_support {

// As when a screen reader is listening: the platform's accessibility is on, and every
// accessibility event goes to handler instead of the platform's bus. Off again at the end.
class AssistiveTools {
  public:
    explicit AssistiveTools(QAccessible::UpdateHandler handler) {
        accessibility()->setActive(true);
        QAccessible::installUpdateHandler(handler);
    }
    ~AssistiveTools() {
        QAccessible::installUpdateHandler(nullptr);
        accessibility()->setActive(false);
    }
    AssistiveTools(const AssistiveTools&) = delete;
    AssistiveTools& operator=(const AssistiveTools&) = delete;

  private:
    static QPlatformAccessibility* accessibility() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
};

}  // namespace testing_support
