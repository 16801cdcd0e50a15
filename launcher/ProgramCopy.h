#pragma once

#include <string>

// Copies the contents of `source` into the existing folder `target`, folders
// recursively, symbolic links as links; fails at the first entry that cannot
// be copied, at an existing target file and at anything other than a file, a
// folder or a link. `error` says what failed.
bool copyTree(const std::string& source, const std::string& target, std::string& error);

// The first start's copy of the installed program folder into
// <installation folder>/libs_001. The copy is made in libs_001.tmp and renamed
// when it is complete, so that libs_001 is never a half copy; a failed copy is
// removed, and so is a leftover libs_001.tmp of a copy that did not finish.
// False when libs_001 exists already, another start is making the copy at this
// moment, or the copy fails; `error` says why.
bool copyProgramFolder(const std::string& installedFolder, const std::string& installationFolder,
                       std::string& copiedFolder, std::string& error);
