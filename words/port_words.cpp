/*
 * Puts port failures and port entries into sentences for the user. PortFailureText() picks the
 * sentence by the kind of failure and leaves the longer cases to helpers, which share its Texts
 * object and so its wording. The Chinese literals are also the keys by which translations are
 * found, so a changed literal needs its translation changed with it.
 */
#include "words/port_words.h"

#include <QCoreApplication>
#include <cstring>

namespace words {
namespace {

// Has to equal the context written in each QT_TRANSLATE_NOOP: that macro only marks a literal for
// extraction under its context, while the lookup uses this one.
constexpr const char* kContext = "Port";

QString Held(const Texts& say, const serial::PortFailure& f) {
    if (f.holders.isEmpty())
        return say(QT_TRANSLATE_NOOP("Port", "%1 正被其他程序占用（无法查看是哪个程序）"),
                   {f.device});
    QStringList names;
    // Each holder becomes a name with its process number, and the names are then joined by a
    // separator that is itself translated, as lists are punctuated differently in each language.
    for (const serial::Holder& h : f.holders)
        names << say(QT_TRANSLATE_NOOP("Port", "%1（进程号 %2）"),
                     {h.program.isEmpty() ? say(QT_TRANSLATE_NOOP("Port", "未知程序")) : h.program,
                      QString::number(h.pid)});
    return say(QT_TRANSLATE_NOOP("Port", "%1 正被其他程序占用：%2"),
               {f.device, names.join(say(QT_TRANSLATE_NOOP("Port", "、")))});
}

QString PermissionDenied(const Texts& say, const serial::PortFailure& f) {
    // Shown in octal, as chmod takes it: 432 becomes "660".
    const QString mode = QString::number(f.mode, 8);
    // Asked first: someone already in the group gains nothing from the advice to join it, only
    // from a new login.
    if (f.memberSinceLogin)
        return say(QT_TRANSLATE_NOOP("Port", "没有权限打开 %1：已在 %2 组中，请重新登录后再试"),
                   {f.device, f.group});
    // Joining the group helps only where the group may read and write the node.
    const bool groupMayUse = (f.mode & 060) == 060 && f.group != QStringLiteral("root");
    // 060 stands for the group's read and write bits, and both are needed: 0660 passes, while 0640
    // leaves only 040 and gets the plain report of owner, group and mode. The root group is left
    // out, so nobody is told to join it.
    if (groupMayUse)
        return say(QT_TRANSLATE_NOOP("Port",
                                     "没有权限打开 %1，请把用户加入 %2 组：sudo adduser $USER "
                                     "%2，然后重新登录"),
                   {f.device, f.group, f.owner, mode});
    return say(QT_TRANSLATE_NOOP("Port", "没有权限打开 %1（属主 %2，组 %3，权限 %4）"),
               {f.device, f.owner, f.group, mode});
}

QString Other(const Texts& say, const serial::PortFailure& f) {
    // The failure's own detail goes before the system's message for the error number; the number
    // is added whenever there is one, whichever text was used.
    QString why = f.detail;
    if (why.isEmpty() && f.systemError != 0)
        why = QString::fromLocal8Bit(std::strerror(f.systemError));
    QString line = say(QT_TRANSLATE_NOOP("Port", "无法打开 %1：%2"), {f.device, why});
    if (f.systemError != 0)
        line += say(QT_TRANSLATE_NOOP("Port", "（errno %1）"), {QString::number(f.systemError)});
    return line;
}

}  // namespace

QString PortFailureText(const serial::PortFailure& f, Wording wording) {
    using serial::FailureKind;
    const Texts say(wording, kContext);
    switch (f.kind) {
        case FailureKind::None:
            return {};
        case FailureKind::NoDevice:
            // This kind is named by its COM number, not by a device path as the others are.
            return say(QT_TRANSLATE_NOOP("Port", "COM%1 没有对应的设备"),
                       {QString::number(f.commPort)});
        case FailureKind::Missing:
            return say(QT_TRANSLATE_NOOP("Port", "设备 %1 不存在"), {f.device});
        case FailureKind::PermissionDenied:
            return PermissionDenied(say, f);
        case FailureKind::Held:
            return Held(say, f);
        case FailureKind::NotSerial:
            return say(QT_TRANSLATE_NOOP("Port", "%1 不是串口"), {f.device});
        case FailureKind::HungUp:
            return say(QT_TRANSLATE_NOOP("Port", "%1 线路已挂断（适配器被拔出）"), {f.device});
        case FailureKind::Other:
            return Other(say, f);
    }
    // Reached only by a value that has no case above.
    return {};
}

QString ReconnectedText(int commPort, const QString& device, Wording wording) {
    return Texts(wording, kContext)(QT_TRANSLATE_NOOP("Port", "COM%1 已重新连接：%2"),
                                    {QString::number(commPort), device});
}

QString PortEntryDescription(const serial::PortEntry& entry, Wording wording) {
    const Texts say(wording, kContext);
    // Only a listed entry is described by where it was given; any other keeps the description it
    // came with.
    if (!entry.listed)
        return entry.description;
    if (entry.givenFirst)
        return say(QT_TRANSLATE_NOOP("Port", "命令行指定"));
    // The variable's name is passed as an argument, so it stays out of the text to translate.
    return say(QT_TRANSLATE_NOOP("Port", "由 %1 指定"), {QStringLiteral("PMTEST_PORTS")});
}

QString DescribePort(const std::optional<serial::PortEntry>& entry, Wording wording) {
    const Texts say(wording, kContext);
    if (!entry)
        return say(QT_TRANSLATE_NOOP("Port", "无设备"));
    // Only the parts that are known are joined: a present port starts with its path, as in
    // "/dev/ttyUSB0 · USB Serial"; an unplugged one leaves the path out and ends with the word for
    // unplugged.
    QStringList parts;
    if (entry->present)
        parts << entry->path;
    if (const QString description = PortEntryDescription(*entry, wording); !description.isEmpty())
        parts << description;
    if (!entry->serialNumber.isEmpty())
        parts << say(QT_TRANSLATE_NOOP("Port", "序列号 %1"), {entry->serialNumber});
    if (!entry->present)
        parts << say(QT_TRANSLATE_NOOP("Port", "已拔出"));
    return parts.join(QStringLiteral(" · "));
}

}  // namespace words
