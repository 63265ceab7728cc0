// The C library's strtod in the "C" locale, through POSIX's locale objects.
#include "tests/differential/c_decimal.h"

#include <locale.h>
#include <stdlib.h>

double cDecimal(const char *text, char **end)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, end, cLocale);
}
