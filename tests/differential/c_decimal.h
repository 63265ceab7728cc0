// The C library's strtod in the "C" locale, whatever locale the process has chosen.
#pragma once

// As strtod, in the "C" locale.
double cDecimal(const char *text, char **end);
