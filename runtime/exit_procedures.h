// Exit procedures: code that runs when the program ends, the last
// installed first.
#pragma once

namespace System {

using ExitProc = void (*)();

// The next exit procedure to run. A unit that chains itself in saves the
// current value, stores its own procedure, and stores the saved value back
// when its procedure runs.
extern ExitProc ExitProcedure;

// Chains p through a heap record so that it runs at termination.
void AddExitProcedure(ExitProc p);

// Runs exit procedures until ExitProcedure is nil; each runs at most once.
void RunExitProcedures();

}  // namespace System
