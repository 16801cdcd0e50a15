#pragma once

class QString;

// The folder of this user's runtime files (the single-instance socket, the
// capture program's record): one that only the user can reach, so that no
// other user can take a name there first or move it away. $XDG_RUNTIME_DIR
// when it is the user's own (a folder, not a link, owned by the user, no
// access for others, in folders no other user may change); else
// "Orvantis/Zelto/runtime" in the user's cache folder, made 0700 and checked
// the same way. Never a fixed name in a shared folder.
class RuntimeFolder
{
public:
    // The folder, or empty (with the reason in `why`) when none is usable.
    static QString path(QString* why = nullptr);

    // True when `folder` is a folder (not a link) owned by `uid` that no
    // one else may read, write or enter, and every folder above it is the
    // user's or root's and closed to others' changes (or sticky); else false
    // with the reason.
    static bool isPrivate(const QString& folder, unsigned uid, QString* why = nullptr);
};
