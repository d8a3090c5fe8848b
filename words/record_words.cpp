/*
 * Turns a RecordFailure into one sentence, chosen by a single switch over its fault. The path
 * fills %1 in each sentence, and the system's reason fills %2 for the faults that pass one; the
 * rest carry their explanation in the text itself.
 */
#include "words/record_words.h"

#include <QCoreApplication>

namespace words {

QString RecordFailureText(const RecordFailure& f, Wording wording) {
    // This context must equal the one in the macros below: the macro only marks a text for
    // lupdate, while the lookup uses this one. On a mismatch Qt finds no translation and shows the
    // source text.
    const Texts say(wording, "Record");
    switch (f.fault) {
        case RecordFault::None:
            return {};
        case RecordFault::Open:
            return say(QT_TRANSLATE_NOOP("Record", "无法打开记录文件 %1：%2"), {f.path, f.reason});
        case RecordFault::Lock:
            return say(QT_TRANSLATE_NOOP("Record", "无法锁定记录文件 %1：%2"), {f.path, f.reason});
        case RecordFault::Read:
            return say(QT_TRANSLATE_NOOP("Record", "无法读取记录文件 %1：%2"), {f.path, f.reason});
        case RecordFault::RepairLastRow:
            return say(QT_TRANSLATE_NOOP("Record", "无法修复记录文件 %1 的最后一行：%2"),
                       {f.path, f.reason});
        case RecordFault::Write:
            return say(QT_TRANSLATE_NOOP("Record", "无法写入记录文件 %1：%2"), {f.path, f.reason});
        case RecordFault::NotRegular:
            return say(QT_TRANSLATE_NOOP("Record",
                                         "无法打开记录文件 %1：它不是普通文件，只能记录到普通文件"),
                       {f.path});
        case RecordFault::OtherHeader:
            return say(
                QT_TRANSLATE_NOOP("Record", "记录文件 %1 已有另一种表头，不会改动它，也不记录"),
                {f.path});
        case RecordFault::NotOpen:
            return say(QT_TRANSLATE_NOOP("Record", "记录文件 %1 没有打开"), {f.path});
        case RecordFault::Deleted:
            return say(QT_TRANSLATE_NOOP("Record", "无法写入记录文件 %1：文件已被删除"), {f.path});
        case RecordFault::Moved:
            return say(
                QT_TRANSLATE_NOOP(
                    "Record",
                    "无法写入记录文件 %1：这个路径已不是正在记录的文件（被改名、移走或替换）"),
                {f.path});
    }
    // With no default above, a compiler can warn of a fault left without a case; such a value ends
    // here as an empty string.
    return {};
}

}  // namespace words
