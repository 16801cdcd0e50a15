#pragma once

#include <QtGlobal>

class QDateTime;
class QString;

// File and memory helpers shared across the application.
// Any thread may call them; they report failure only through their result.

// Deletes a file or a folder with all its contents, without asking. When
// `permanent` is false the path goes to the desktop trash instead and
// nothing is deleted when there is no trash for it. A symbolic link is
// removed itself, never what it points to. An empty path fails.
bool deletePath(const QString& path, bool permanent);

// The folder that holds add-on application packages ("/opt"); not created.
bool programFilesFolder(QString& path);

// True when the path names anything the file system can report on.
bool fileExists(const QString& path);

// Sets only the last-modification time of an existing file; `localTime` is
// read as local wall-clock time even when it is marked as UTC. An empty path
// counts as success and touches nothing.
bool setFileModificationTime(const QString& path, const QDateTime& localTime);

// Total physical memory in MiB.
bool physicalMemoryMiB(int& mib);

// Set once a content list has arrived from the web service; saved with the
// settings.
void setHasRequestedSettingsCorporate(bool requested);
bool hasRequestedSettingsCorporate();
