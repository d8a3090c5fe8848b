/*
 * Builds a main window whose message boxes are recorded, and lets a test drive and read it through
 * the object names of its controls. createWindow() must run before any other method, since they
 * all go through the window pointer. A name that fits no control ends the test run with qFatal
 * instead of returning null.
 */
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "app/monitor/monitor_host.h"
#include "app/status_picture.h"
#include "recording_messages.h"
#include "widgets/hex_box.h"

namespace testing_support {

// A real window with recorded message boxes, and its controls by name.
struct WindowAccess {
    void createWindow(app::MainWindow::PortStartUp ports = app::MainWindow::PortStartUp::AtOnce) {
        window = std::make_unique<app::MainWindow>(&messages, nullptr, ports);
    }

    template <typename T>
    T* get(const char* name) const {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr)
            qFatal("no control %s", name);
        return widget;
    }
    QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }
    // Tries a line edit, then a HexBox, then a label; only the last lookup is fatal.
    QString text(const char* name) const {
        if (auto* e = window->findChild<QLineEdit*>(name))
            return e->text();
        if (auto* p = window->findChild<widgets::HexBox*>(name))
            return p->toPlainText();
        return get<QLabel>(name)->text();
    }
    void setText(const char* name, const QString& value) { edit(name)->setText(value); }
    void click(const char* name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    // A user's pick of an entry of a list.
    void pick(const char* combo, int index) {
        QComboBox* box = get<QComboBox>(combo);
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated, which Qt keeps for a user's choice, so it is
        // emitted here, even when the index was already current.
        emit box->activated(index);
    }
    form::StatusImage front() const { return window->statusIndicator().front(); }
    const form::FormState& state() const { return window->state(); }
    serial::SerialPort& port() const { return window->MSComm1(); }
    exchange::ExchangeTracker& tracker() const { return window->monitor().tracker(); }
    const exchange::Statistics& statistics() const { return window->monitor().statistics(); }

    // Declared before window, which holds a pointer to it, so that it is destroyed after the
    // window.
    RecordingMessages messages;
    std::unique_ptr<app::MainWindow> window;
};

// Bytes 0x01 and 0xAB give "01 AB".
inline QByteArray Hex(const QByteArray& a) {
    return a.toHex(' ').toUpper();
}

}  // namespace testing_support
