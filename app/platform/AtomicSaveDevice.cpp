/*
 * Puts a QIODevice face on AtomicSave: open() starts the save, writes go straight to it, and
 * commit() or cancelWriting() ends it and closes the device. Failure texts are copied from the
 * save object into the device's error string. The static save() does the whole job without a
 * device.
 */
#include "platform/AtomicSaveDevice.h"

#include <QByteArray>
#include <QFile>
#include <QString>

AtomicSaveDevice::AtomicSaveDevice(const QString& path, int mode)
    : m_save(new AtomicSave(QFile::encodeName(path).toStdString(), mode))
{
}

AtomicSaveDevice::~AtomicSaveDevice() = default;

bool AtomicSaveDevice::open(OpenMode mode)
{
    if ((mode & ReadOnly) || !(mode & WriteOnly) || (mode & Append) || isOpen()) {
        setErrorString(QStringLiteral("only a new file can be written"));
        return false;
    }
    if (!m_save->open()) {
        takeError();
        return false;
    }
    return QIODevice::open(mode | Unbuffered);
}

qint64 AtomicSaveDevice::readData(char*, qint64)
{
    return -1;
}

qint64 AtomicSaveDevice::writeData(const char* data, qint64 size)
{
    // The sign is tested first: a negative size cast to size_t would become a huge length.
    if (size < 0 || !m_save->write(data, static_cast<std::size_t>(size))) {
        takeError();
        return -1;
    }
    return size;
}

bool AtomicSaveDevice::commit()
{
    // A device that is not open fails here without reaching the save, so a second commit() returns
    // false.
    const bool saved = isOpen() && m_save->commit();
    if (!saved)
        takeError();
    QIODevice::close();
    return saved;
}

void AtomicSaveDevice::cancelWriting()
{
    m_save->cancel();
    QIODevice::close();
}

AtomicSave::Step AtomicSaveDevice::failedStep() const
{
    return m_save->failedStep();
}

void AtomicSaveDevice::takeError()
{
    const std::string text = m_save->errorText();
    // With no text from the save, the device keeps the error string it had.
    if (!text.empty())
        setErrorString(QString::fromLocal8Bit(text.c_str()));
}

bool AtomicSaveDevice::save(const QString& path, const QByteArray& bytes, int mode, QString* error)
{
    std::string text;
    const bool saved = AtomicSave::save(QFile::encodeName(path).toStdString(), bytes.toStdString(), mode, &text);
    if (!saved && error)
        *error = QString::fromLocal8Bit(text.c_str());
    return saved;
}
