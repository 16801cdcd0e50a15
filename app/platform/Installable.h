#pragma once

#include <utility>

// The seam through which tests stand in for a service the program reaches
// as Interface::instance(): Interface derives from Installable<Interface>,
// and its instance() answers installedOr(the program's own object).
template <class Interface>
class Installable
{
public:
    // Installs an object (not owned); null restores the program's. Returns
    // the one installed before.
    static Interface* install(Interface* replacement) { return std::exchange(installed(), replacement); }

protected:
    static Interface* installedOr(Interface* program)
    {
        Interface* current = installed();
        return current ? current : program;
    }

private:
    static Interface*& installed()
    {
        static Interface* object = nullptr;
        return object;
    }
};
