#pragma once

#include <QStringList>
#include <vector>

#include "form/window_seams.h"

namespace testing_support {

// The window's message boxes, recorded instead of shown.
class RecordingMessages : public form::MessageBoxes {
  public:
    void show(const form::Message& message) override { shown.push_back(message); }
    bool showing() const override { return false; }
    // Recorded among the others, and also apart.
    void notify(const form::Message& message) override {
        shown.push_back(message);
        notices.push_back(message);
    }

    QStringList texts() const {
        QStringList t;
        for (const form::Message& m : shown)
            t << m.text;
        return t;
    }
    void clear() {
        shown.clear();
        notices.clear();
    }

    std::vector<form::Message> shown;
    std::vector<form::Message> notices;
};

}  // namespace testing_support
