#pragma once

class QString;

// The per-user folder that holds settings, state files and the log:
// "Orvantis/Zelto" below the XDG data home.
class DataFolder
{
public:
    // The XDG data home ($XDG_DATA_HOME or ~/.local/share); empty when the
    // system cannot name one.
    static QString localDataRoot();

    // localDataRoot() + "/Orvantis/Zelto"; empty when there is no root.
    static QString defaultPath();

    // The part below the root, "Orvantis/Zelto".
    static QString relativePath();

    // Creates the folder and any missing parent; every folder created here is
    // user-only (0700). Folders that already exist keep their permissions.
    // True when the folder exists afterwards; otherwise `why`, when given,
    // names the folder that could not be made and the system's reason.
    static bool create(const QString& folder, QString* why = nullptr);

    // Makes a folder of the user's (not a link) user-only (0700), for folders
    // an earlier version made readable by all. True when it is so afterwards;
    // otherwise `why`, when given, says what stood in the way.
    static bool makePrivate(const QString& folder, QString* why = nullptr);
};
