#pragma once

#include <QStringList>
#include <vector>

#include "serial/window_seams.h"

namespace testing_support {

// The window's message boxes, recorded instead of shown.
class RecordingMessages : public serial::MessageSink {
  public:
    void show(const serial::Message& message) override { shown.push_back(message); }
    bool showing() const override { return false; }

    QStringList texts() const {
        QStringList t;
        for (const serial::Message& m : shown)
            t << m.text;
        return t;
    }
    void clear() { shown.clear(); }

    std::vector<serial::Message> shown;
};

}  // namespace testing_support
