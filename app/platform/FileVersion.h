#pragma once

class QString;

// The version of a library file of this program: the text "A.B.C.D" that
// the build puts in the ELF section named by kFileVersionSection. The file
// is read as bytes; none of its code runs. False when the file is no 64-bit
// ELF file, has no such section or the text is not four numbers.
bool getFileVersion(const QString& path, int& major, int& minor, int& build, int& revision);

extern const char* const kFileVersionSection;   // "zelto_version"
