// The window's frame boxes: what a user selects with the mouse or the keyboard is what the
// clipboard gets, and the boxes show the handlers' text unchanged.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "support/assistive_tools.h"
#include "support/sim_window_fixture.h"
#include "support/standard_sensor.h"
#include "support/window_fixture.h"
#include "widgets/hex_box.h"

using testing_support::SimWindowFixture;
using testing_support::WindowFixture;

namespace {

const QString kReply = QStringLiteral(" 01 03 08 00 7B 00 C8 01 0E 02 58 DF A5");

// Where the character at index i of the box's first line starts.
QPoint CharacterAt(const widgets::HexBox& box, int i) {
    const QFontMetrics metrics(box.font());
    return box.contentsRect().topLeft() +
           QPoint(4 + metrics.horizontalAdvance(box.toPlainText().left(i)),
                  4 + metrics.height() / 2);
}

// The text events that reach assistive tools, by the object they are about.
QList<std::pair<QObject*, QAccessible::Event>> textEvents;

void RecordTextEvent(QAccessibleEvent* event) {
    switch (event->type()) {
        case QAccessible::TextUpdated:
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
            textEvents.append({event->object(), event->type()});
            break;
        default:
            break;
    }
}

qsizetype TextEventsOf(const QObject* object) {
    return std::count_if(textEvents.cbegin(), textEvents.cend(),
                         [object](const auto& e) { return e.first == object; });
}

enum Gesture { SelectAllKeys, DragOverTwoBytes, DoubleClickOneByte, ClickOnly };

}  // namespace

class HexBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void selectionIsWhatIsCopied_data() {
        QTest::addColumn<int>("gesture");
        QTest::addColumn<QString>("copied");
        QTest::newRow("Ctrl+A") << int(SelectAllKeys) << kReply;
        QTest::newRow("drag over the first two bytes") << int(DragOverTwoBytes) << " 01 03";
        QTest::newRow("double-click a byte") << int(DoubleClickOneByte) << "03";
        QTest::newRow("a click selects nothing") << int(ClickOnly) << "before";
    }
    void selectionIsWhatIsCopied() {
        QFETCH(int, gesture);
        QFETCH(QString, copied);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto* box = f.get<widgets::HexBox>("txtState");
        box->setPlainText(kReply);
        QApplication::clipboard()->setText("before");
        switch (gesture) {
            case SelectAllKeys:
                QTest::mouseClick(box, Qt::LeftButton, {}, CharacterAt(*box, 2));
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                break;
            case DragOverTwoBytes:
                QTest::mousePress(box, Qt::LeftButton, {}, CharacterAt(*box, 0));
                QTest::mouseMove(box, CharacterAt(*box, 6));
                QTest::mouseRelease(box, Qt::LeftButton, {}, CharacterAt(*box, 6));
                break;
            case DoubleClickOneByte:
                QTest::mouseDClick(box, Qt::LeftButton, {}, CharacterAt(*box, 4));
                break;
            case ClickOnly:
                QTest::mouseClick(box, Qt::LeftButton, {}, CharacterAt(*box, 4));
                break;
        }
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), copied);
        QCOMPARE(f.text("txtState"), kReply);
    }

    // The handlers' text is kept as given; the user's keys change nothing, a new text drops
    // the old selection, and assistive tools read the text.
    void typingChangesNothingAndANewTextClearsTheSelection() {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto* box = f.get<widgets::HexBox>("txtCommand");
        box->setPlainText("01 03 00 00 00 04 44 09 ");
        box->setFocus();
        QTest::keyClicks(box, "x");
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(f.text("txtCommand"), QString("01 03 00 00 00 04 44 09 "));
        box->selectAll();
        QCOMPARE(box->selectedText(), QString("01 03 00 00 00 04 44 09 "));
        box->setPlainText("01 03 0B 00 00 01 ");
        QCOMPARE(box->selectedText(), QString());
        QCOMPARE(f.text("txtCommand"), QString("01 03 0B 00 00 01 "));
        // Assistive tools read the same text, and a box they cannot type into.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Value), QString("01 03 0B 00 00 01 "));
        QVERIFY(accessible->state().readOnly);
    }

    // A screen reader reads each box's frame through the text interface, under the label a
    // person sees beside it, and hears of each new frame once.
    void assistiveToolsReadTheFrames() {
        textEvents.clear();
        const testing_support::AssistiveTools listening(RecordTextEvent);
        {
            SimWindowFixture f(testing_support::StandardSensor());
            f.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
            auto* sent = f.get<widgets::HexBox>("txtCommand");
            auto* received = f.get<widgets::HexBox>("txtState");
            f.click("comDoOnce");
            QTRY_COMPARE(f.text("txtState"), kReply);
            const QString request = f.text("txtCommand");
            f.click("cmdReadAdd");
            QVERIFY(f.text("txtCommand") != request);
            QTRY_VERIFY(f.text("txtState") != kReply);
            QTRY_VERIFY(!f.tracker().exchangeOpen());
            const struct {
                widgets::HexBox* box;
                QString name;
                qsizetype frames;
            } boxes[] = {
                {sent, "串口发送数据", 2},
                // The address request empties the box before its reply comes.
                {received, "串口接收数据", 3},
            };
            for (const auto& [box, name, frames] : boxes) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
                QVERIFY(accessible);
                QCOMPARE(accessible->text(QAccessible::Name), name);
                QAccessibleTextInterface* text = accessible->textInterface();
                QVERIFY(text);
                QCOMPARE(text->characterCount(), box->toPlainText().size());
                QCOMPARE(text->text(0, text->characterCount()), box->toPlainText());
                // One event a text shown: not one a byte, nor one a paint.
                QCOMPARE(TextEventsOf(box), frames);
                // The caret and the selection are the box's own.
                text->setSelection(0, 1, 3);
                QCOMPARE(text->selectionCount(), 1);
                QCOMPARE(box->selectedText(), box->toPlainText().mid(1, 2));
                int start = -1;
                int end = -1;
                text->selection(0, &start, &end);
                QCOMPARE(std::pair(start, end), std::pair(1, 3));
                QCOMPARE(text->cursorPosition(), 3);
                text->removeSelection(0);
                QCOMPARE(text->selectionCount(), 0);
                // Where a character is on the screen, and which is at a point.
                const int last = text->characterCount() - 2;
                const QRect rect = text->characterRect(last);
                QVERIFY(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()).contains(rect.center()));
                QCOMPARE(text->offsetAtPoint(rect.center() - QPoint(rect.width() / 4, 0)), last);
            }
        }
    }

    // The request on the wire is nine bytes: the box shows its last byte, and its tooltip
    // the whole frame.
    void theSentFramesEndIsInSight() {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.click("comDoOnce");
        auto* box = f.get<widgets::HexBox>("txtCommand");
        const QString frame = "01 03 00 00 00 04 44 09 00 ";
        QCOMPARE(box->toPlainText(), frame);
        const QRect inside = box->contentsRect();
        const int lastByte = static_cast<int>(frame.size()) - 3;
        for (int i : {lastByte, lastByte + 1}) {
            const QRect character = box->characterRect(i);
            QVERIFY2(character.left() >= inside.left() && character.right() <= inside.right() &&
                         character.top() >= inside.top() && character.top() < inside.bottom(),
                     qPrintable(QString("character %1 at %2,%3 lies outside %4 x %5")
                                    .arg(i)
                                    .arg(character.x())
                                    .arg(character.y())
                                    .arg(inside.width())
                                    .arg(inside.height())));
        }
        QVERIFY(!box->showsAllText());
        QHelpEvent help(QEvent::ToolTip, inside.center(), box->mapToGlobal(inside.center()));
        QApplication::sendEvent(box, &help);
        QTRY_COMPARE(QToolTip::text(), frame.trimmed());
        // A reply that fits wholly shows from its start, as before.
        auto* reply = f.get<widgets::HexBox>("txtState");
        reply->setPlainText(kReply);
        QVERIFY(reply->showsAllText());
        QCOMPARE(reply->characterRect(0).topLeft(), reply->contentsRect().topLeft() + QPoint(4, 4));
    }
};

QTEST_MAIN(HexBoxTest)
#include "hex_box_test.moc"
