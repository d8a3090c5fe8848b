#pragma once

#include <QString>

// What the handlers need of the window beyond its controls: the status indicator and the
// message boxes. The window implements both; tests can read what would have been shown.
namespace form {

enum class StatusImage { imgNotConnected, ImgYellow, imgConnected };

class StatusIndicator {
  public:
    virtual ~StatusIndicator() = default;
    virtual void bringToFront(StatusImage image) = 0;
};

struct Message {
    Message(QString text_, QString title_ = {}, bool warning_ = false)
        : text(std::move(text_)), title(std::move(title_)), warning(warning_) {}

    QString text;
    // Empty: the application's title.
    QString title;
    bool warning = false;
};

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // The form's own messages. Modal: returns when the user has closed the box.
    virtual void show(const Message& message) = 0;
    // True while a box of show() is open (its event loop runs timer ticks and serial events).
    virtual bool showing() const = 0;
    // Every other message (the record, the monitor's pictures): over the window, but returns at
    // once and holds nothing, so polling goes on beneath it. Not counted by showing().
    virtual void notify(const Message& message) = 0;
};

}  // namespace form
