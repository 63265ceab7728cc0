// The standard streams made ready for what the program says, before anything is said.
#pragma once

// Call first in main. On Linux, a write to a pipe that nobody reads any more fails instead of ending the
// program. On Windows, a program without a console of its own prints in the console it was started from.
void prepareStandardStreams();
