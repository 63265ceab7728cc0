// The C library's strtod in the "C" locale, through the Windows C library's locale objects.
#include "tests/differential/c_decimal.h"

#include <locale.h>
#include <stdlib.h>

double cDecimal(const char *text, char **end)
{
    static const _locale_t cLocale = _create_locale(LC_ALL, "C");
    return _strtod_l(text, end, cLocale);
}
