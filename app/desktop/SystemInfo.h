#pragma once

class QString;

// Facts about the running system for analytics.

// "PRETTY_NAME" of /etc/os-release; false when it cannot be read.
bool osVersionString(QString& text);

// The file version of the installed program's library ("libs/libzelto.so"
// beside the launcher) as "A.B.C.D"; false when it has none.
bool installerVersion(QString& text);

// The launcher's own folder (the folder of the running program file).
QString launcherFolder();
