#include "desktop/StartMenuShortcut.h"

#include "platform/AtomicSaveDevice.h"

#include <QFile>
#include <QKeySequence>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace {

const QString kHotkeyKey = QStringLiteral("X-Zelto-Hotkey");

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
    QFile entry(path);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    entry.close();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const int group = lines.indexOf(QStringLiteral("[Desktop Entry]"));
    if (group < 0)
        return false;
    const QString line = kHotkeyKey + QLatin1Char('=') + hotkeyText(modifiers, key);
    int end = group + 1;
    while (end < lines.size() && !lines.at(end).startsWith(QLatin1Char('[')))
        ++end;
    bool replaced = false;
    for (int i = group + 1; i < end; ++i) {
        if (lines.at(i).startsWith(kHotkeyKey + QLatin1Char('='))) {
            lines[i] = line;
            replaced = true;
        }
    }
    if (!replaced) {
        while (end > group + 1 && lines.at(end - 1).trimmed().isEmpty())
            --end;
        lines.insert(end, line);
    }

    return AtomicSaveDevice::save(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}
