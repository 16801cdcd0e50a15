#pragma once

// Texts that a deployment may set at build time (-DZELTO_COPYRIGHT_NOTICE=...).
#ifndef ZELTO_COPYRIGHT_NOTICE
#define ZELTO_COPYRIGHT_NOTICE "© 2014 Orvantis"
#endif

namespace ZeltoDeployment {
// The maker's copyright notice with its year, shown under definitions.
constexpr const char* kCopyrightNotice = ZELTO_COPYRIGHT_NOTICE;
}
