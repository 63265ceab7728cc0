// The grading-scale table's pixels as the tests read them: black pixels, lines black from edge to edge, and the
// lines that rules of a given thickness cover. Shared by the image files' test and the window's scaled test.
#pragma once

#include <QImage>
#include <QList>

inline bool isBlack(const QImage &image, int x, int y)
{
    return image.pixel(x, y) == 0xff000000;
}

// The columns (Qt::Vertical) or the rows (Qt::Horizontal) that are black from edge to edge.
inline QList<int> solidLines(const QImage &image, Qt::Orientation orientation)
{
    const bool columns = orientation == Qt::Vertical;
    const int lines = columns ? image.width() : image.height();
    const int length = columns ? image.height() : image.width();
    QList<int> solid;
    for (int line = 0; line < lines; ++line) {
        int i = 0;
        while (i < length && (columns ? isBlack(image, line, i) : isBlack(image, i, line))) {
            ++i;
        }
        if (i == length) {
            solid.append(line);
        }
    }
    return solid;
}

// The lines covered by rules `thickness` lines thick, one starting at each of `starts`.
template <typename Starts>
QList<int> ruleLines(const Starts &starts, int thickness)
{
    QList<int> lines;
    for (const int start : starts) {
        for (int i = 0; i < thickness; ++i) {
            lines.append(start + i);
        }
    }
    return lines;
}
