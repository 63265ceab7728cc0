// The program started afresh in place of this process.
#pragma once

// Runs the program itself again with `arguments` (as main got them, null-terminated) in this process's place, with
// the environment as it is now; returns only where that fails.
void restartProgram(char *const arguments[]);
