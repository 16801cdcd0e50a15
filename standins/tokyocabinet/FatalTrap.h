#pragma once

#include <type_traits>

// Tokyo Cabinet ends the process (exit(1), after "out of memory") when a
// damaged file makes it ask for an impossible amount of memory, and some
// damaged files make it read outside its memory (SIGSEGV, SIGBUS) or divide
// by zero (SIGFPE). The module's calls into it run under a trap instead: the
// fatal call or the faulting instruction jumps back out of Tokyo Cabinet,
// the call reports a failure and the database is given up. Code run under
// the trap must hold nothing with a destructor.
namespace FatalTrap {

// Installs the trap (once): as Tokyo Cabinet's fatal-error function, and as
// the handler of SIGSEGV, SIGBUS and SIGFPE. A fatal error outside a
// trapped call still ends the process; a fault outside one goes to the
// handler that was there before (the program's own crash handling, else the
// default).
void install();

// Runs call(context); false when Tokyo Cabinet met a fatal error in it.
bool run(void (*call)(void*), void* context);

template <typename Call>
bool guarded(Call&& call)
{
    using Plain = typename std::remove_reference<Call>::type;
    return run([](void* context) { (*static_cast<Plain*>(context))(); }, &call);
}

}  // namespace FatalTrap
