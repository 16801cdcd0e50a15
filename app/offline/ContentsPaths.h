#pragma once

class QString;

// Where the offline dictionary contents live: the installation folder from
// the machine-wide product key ("AppPath"), else the folder of the running
// program; the archive "contents.zip" and the folder "contents" below it.

QString contentsBaseFolder();
// Fills the archive's path; true when the file exists.
bool getContentsZipPath(QString& path);
// Fills the contents folder's path; true when the folder exists.
bool getContentsFolder(QString& path);
