#pragma once

#include <initializer_list>

// A developer's limits (TestingSettings) over the shipped ones: each listed
// field the developer set to a positive value takes that value; the others,
// left at 0, keep the shipped one.
namespace LimitOverrides {

template <typename Limits>
Limits apply(Limits limits, const Limits& overridden, std::initializer_list<int Limits::*> fields)
{
    for (int Limits::*field : fields) {
        if (overridden.*field > 0)
            limits.*field = overridden.*field;
    }
    return limits;
}

} // namespace LimitOverrides
