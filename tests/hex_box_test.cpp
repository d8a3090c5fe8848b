// The window's frame boxes: what a user selects with the mouse or the keyboard is what the
// clipboard gets, and the boxes show the handlers' text unchanged.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "form/hex_box.h"
#include "support/window_fixture.h"

using testing_support::WindowFixture;

namespace {

const QString kReply = QStringLiteral(" 01 03 08 00 7B 00 C8 01 0E 02 58 DF A5");

// Where the character at index i of the box's first line starts.
QPoint CharacterAt(const form::HexBox& box, int i) {
    const QFontMetrics metrics(box.font());
    return box.contentsRect().topLeft() +
           QPoint(4 + metrics.horizontalAdvance(box.toPlainText().left(i)),
                  4 + metrics.height() / 2);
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
        auto* box = f.get<form::HexBox>("txtState");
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
        auto* box = f.get<form::HexBox>("txtCommand");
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

    // The request on the wire is nine bytes: the box shows its last byte, and its tooltip
    // the whole frame.
    void theSentFramesEndIsInSight() {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.click("comDoOnce");
        auto* box = f.get<form::HexBox>("txtCommand");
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
        auto* reply = f.get<form::HexBox>("txtState");
        reply->setPlainText(kReply);
        QVERIFY(reply->showsAllText());
        QCOMPARE(reply->characterRect(0).topLeft(), reply->contentsRect().topLeft() + QPoint(4, 4));
    }
};

QTEST_MAIN(HexBoxTest)
#include "hex_box_test.moc"
