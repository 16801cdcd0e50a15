#pragma once

#include <string>

// The per-user installation identifier, the value ZD_CURID of the current
// user's key Software/Orvantis/Zelto; it names the installation folder.
//
// Reads the stored value, or creates, stores and returns a new UUID text
// ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case) when there is none.
// An existing value is never replaced. False when there is no usable
// identifier: the key cannot be opened, the value is not a text, is longer
// than 511 characters, or is not a single folder name. `problem` then says
// why; it also notes a new identifier that could not be stored (true: the new
// identifier is used for this start).
bool getInstallationId(std::string& id, std::string& problem);
