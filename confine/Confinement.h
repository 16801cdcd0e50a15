#pragma once

// A helper program that runs what may crash or run away (a PAC script, an
// image from outside, a store that may be damaged) confines itself with
// these before it starts on its input.
namespace Confinement {

// A whole decimal number with nothing around it and no sign.
bool parseCount(const char* text, unsigned long long& value);

// The program dies with its caller, leaves no core file, and ends by
// itself a while after its time limit should its caller be gone.
void tieToCaller(unsigned long long timeLimitMs);

// Leaves `bytes` more address space than is in use now (0: no limit):
// an allocation past it fails. Nothing under the address sanitizer, which
// reserves terabytes of address space for itself.
void limitAddressSpace(unsigned long long bytes);

} // namespace Confinement
