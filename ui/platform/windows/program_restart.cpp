// The program started afresh on Windows: never asked for, as only X11's font DPI makes a scale to bound (ScaleBounds).
#include "ui/platform/program_restart.h"

void restartProgram(char *const[]) {}
