// The Ostrevin logo: a crest with an open book above the name.
#pragma once

#include <QImage>
#include <QString>

// Draws the logo at `scale` device pixels per pixel (1, or 2 for High-DPI screens).
QImage drawLogo(int scale, const QString &serifFamily);
