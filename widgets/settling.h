#pragma once

namespace widgets {

// A widget that an exchange may change and change back: the reply box, emptied by the request
// and filled again by its reply; the status disc, yellow until the reply brings green back.
// Given a frame, it reports each change there instead of repainting; just before the frame is
// painted it settles: it asks for a repaint only if it would now look different from its last
// paint. Its state (text, image in front) changes at once all the same.
class Settling {
  public:
    // True when the widget asked for a repaint.
    virtual bool settle() = 0;

  protected:
    ~Settling() = default;
};

// What paints the window's changes together, a frame at a time.
class SettlingFrame {
  public:
    virtual void changed(Settling& widget) = 0;

  protected:
    ~SettlingFrame() = default;
};

}  // namespace widgets
