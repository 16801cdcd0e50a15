#pragma once

// The language codes live with the language (languageCode,
// languageCodeIndex, languageFromCode); this name stays for older includes.
#include "core/Language.h"
