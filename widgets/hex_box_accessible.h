#pragma once

namespace widgets {

// Gives assistive tools, once for the program, the frame boxes' text through Qt's
// accessible text interface: text, caret and selection, read-only, as a read-only text
// edit offers them. The name is the label whose buddy the box is.
void InstallHexBoxAccessible();

}  // namespace widgets
