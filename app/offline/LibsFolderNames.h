#pragma once

class QString;

// The naming rule of per-user program folders, as the launcher applies it:
// "libs_" in any case followed by at least one character, "*.tmp" left out;
// numbers compare as numbers ("libs_1000" after "libs_999"), other names as
// text without regard to case.

bool isLibsFolderName(const QString& name);

// <0, 0 or >0 as `a` is older than, the same as or newer than `b`.
int compareLibsFolderNames(const QString& a, const QString& b);
