/*
 * Records a hot key in the user's menu entry by reading the whole file, changing or adding one
 * line in its main group and saving it again. The two numbers given by the caller become modifier
 * and key codes first, then portable text. The other lines keep their content and order, and an
 * entry that is missing, unreadable or without the main group is not written at all.
 */
#include "desktop/StartMenuShortcut.h"

#include "OwnFileReader.h"
#include "log/AppLog.h"
#include "platform/AtomicSaveDevice.h"

#include <QFile>
#include <QKeySequence>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <string>

namespace {

const QString kHotkeyKey = QStringLiteral("X-Zelto-Hotkey");
// A menu entry is a few lines.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

// Modifiers 1 and key 28, for example: choice 1 gives code 5, Shift and Alt; index 28 gives 0x70 +
// 2 = 0x72, which maps to Qt::Key_F1 + 2. The text is "Alt+Shift+F3".
QString hotkeyText(int modifiers, int key)
{
    int sequence = 0;
    switch (hotKeyModifiers(modifiers)) {
    case 5:
        sequence = Qt::SHIFT | Qt::ALT;
        break;
    case 3:
        sequence = Qt::SHIFT | Qt::CTRL;
        break;
    default:
        sequence = Qt::CTRL | Qt::ALT;
        break;
    }
    const quint8 virtualKey = hotKeyVirtualKey(key);
    if (virtualKey >= 0x70 && virtualKey <= 0x7B)
        sequence |= Qt::Key_F1 + (virtualKey - 0x70);
    else
        sequence |= virtualKey;   // letters share their codes with Qt::Key_A..Key_Z
    return QKeySequence(sequence).toString(QKeySequence::PortableText);
}

} // namespace

quint8 hotKeyVirtualKey(int index)
{
    if (index >= 26 && index <= 37)
        return static_cast<quint8>(0x70 + (index - 26));
    // Index 0 gives 'A' (0x41) and 25 gives 'Z' (0x5A).
    return static_cast<quint8>(('A' + index) & 0xFF);
}

quint8 hotKeyModifiers(int choice)
{
    switch (choice) {
    case 1:
        return 5;   // Shift + Alt
    case 2:
        return 3;   // Shift + Control
    default:
        return 6;   // Control + Alt
    }
}

QString startMenuShortcutPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/applications/zelto.desktop");
}

bool setStartMenuShortcutHotkey(int modifiers, int key)
{
    const QString path = startMenuShortcutPath();
    // Read like every own file: without blocking, a regular file only, and
    // never through a link, which the save below would replace.
    std::string bytes;
    std::string why;
    const OwnFileReader::Status read =
        OwnFileReader::read(QFile::encodeName(path).toStdString(), bytes, kMaxEntryBytes, false, &why);
    if (read != OwnFileReader::Status::Read) {
        // A missing entry is an ordinary case and stays silent; any other failed read is logged
        // with its reason.
        if (read != OwnFileReader::Status::Missing)
            AppLog::instance()->system()->warn(
                QStringLiteral("The menu entry %1 is left as it is (%2)").arg(path, QString::fromStdString(why)));
        return false;
    }
    QStringList lines = QString::fromUtf8(QByteArray::fromStdString(bytes)).split(QLatin1Char('\n'));
    // Splitting "a\nb\n" leaves an empty third item. It is dropped because the save adds the final
    // newline back; otherwise each update would lengthen the file by a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const int group = lines.indexOf(QStringLiteral("[Desktop Entry]"));
    if (group < 0)
        return false;
    const QString line = kHotkeyKey + QLatin1Char('=') + hotkeyText(modifiers, key);
    int end = group + 1;
    // The group runs to the next line that starts with '[' or to the end of the file, so a key of
    // the same name in a later group is not touched.
    while (end < lines.size() && !lines.at(end).startsWith(QLatin1Char('[')))
        ++end;
    bool replaced = false;
    for (int i = group + 1; i < end; ++i) {
        if (lines.at(i).startsWith(kHotkeyKey + QLatin1Char('='))) {
            // The loop goes on after a match, so duplicates of the key all get the new value and
            // cannot disagree.
            lines[i] = line;
            replaced = true;
        }
    }
    if (!replaced) {
        // Steps back over blank lines at the group's end, so the new key joins the other keys and
        // the gap before the next group remains.
        while (end > group + 1 && lines.at(end - 1).trimmed().isEmpty())
            --end;
        lines.insert(end, line);
    }

    return AtomicSaveDevice::save(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}
