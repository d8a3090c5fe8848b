/*
 * Lets assistive tools read a HexBox and select in it. Qt asks the registered factory for an
 * interface to a widget, and for a HexBox gets an object that answers each question from the box
 * itself. It keeps no copy of text or selection, so its answers follow the box as it is now.
 * Selections go through the box's select(), with offsets from outside first brought into the
 * text's range.
 */
#include "widgets/hex_box_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

#include "widgets/hex_box.h"

namespace widgets {
namespace {

class HexBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit HexBoxAccessible(HexBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast is needed because the result is an untyped pointer: the text interface is the
        // second base, and its address differs from that of the whole object.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return box()->toPlainText();
        // An empty description falls through to the base class's answer.
        if (t == QAccessible::Description) {
            if (const QString described = box()->description(); !described.isEmpty())
                return described;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The role is that of an editable text, so the state has to say that the text can be
        // selected but not changed.
        s.readOnly = true;
        s.editable = false;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // Offsets are given in text order whichever way the user selected: anchor 7 and position 3
        // give 3 to 7. With no selection, or another index, both stay 0.
        if (selectionIndex == 0 && selectionCount() == 1) {
            *startOffset = std::min(box()->anchor(), box()->position());
            *endOffset = std::max(box()->anchor(), box()->position());
        }
    }
    int selectionCount() const override { return box()->anchor() != box()->position() ? 1 : 0; }
    // One selection at most, as in a text edit.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    // Brings the anchor to the caret, so the selection goes and the caret stays.
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            box()->select(box()->position(), box()->position());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            box()->select(clamped(startOffset), clamped(endOffset));
    }

    int cursorPosition() const override { return box()->position(); }
    void setCursorPosition(int position) override {
        box()->select(clamped(position), clamped(position));
    }

    QString text(int startOffset, int endOffset) const override {
        // In a text of 5 characters, 3 to 99 gives the last two; an end before the start gives an
        // empty string, not a negative length, which mid() would take as the whole rest.
        const int from = clamped(startOffset);
        return box()->toPlainText().mid(from, std::max(clamped(endOffset) - from, 0));
    }
    int characterCount() const override { return static_cast<int>(box()->toPlainText().size()); }

    QRect characterRect(int offset) const override {
        const QRect rect = box()->characterRect(offset);
        if (rect.isNull())
            return {};
        // The box answers in its own coordinates, while tools expect those of the screen.
        return QRect(box()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint at = box()->mapFromGlobal(point);
        // A point on the frame or outside the box has no offset, though positionAt() would name
        // the nearest one.
        if (!box()->contentsRect().contains(at))
            return -1;
        return box()->positionAt(at);
    }

    // The box shows the text's end, where it does not show it all; it does not scroll.
    void scrollToSubstring(int, int) override {}

    // Plain text: one run of the same attributes, and none to tell.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        // The offset just past the last character is accepted, since the caret can stand there.
        if (offset < 0 || offset > characterCount()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

  private:
    HexBox* box() const { return static_cast<HexBox*>(widget()); }
    // The upper bound is the count itself, not the last index, so that the caret can be put after
    // the last character.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

QAccessibleInterface* AccessibleHexBox(const QString& key, QObject* object) {
    // Qt asks with the class name and then with those of its base classes, so a class derived from
    // HexBox is served too. Null leaves the object to other factories.
    if (key == QLatin1String(HexBox::staticMetaObject.className()) && object->isWidgetType())
        return new HexBoxAccessible(static_cast<HexBox*>(object));
    return nullptr;
}

}  // namespace

void InstallHexBoxAccessible() {
    // The static's initializer runs on the first call only, so many boxes install one factory. The
    // comma gives it a value, as installFactory() returns none.
    static const bool installed = (QAccessible::installFactory(AccessibleHexBox), true);
    Q_UNUSED(installed);
}

}  // namespace widgets
