// Random texts for the event runs: pieces of every kind of code unit, glued up to a length.
#include "tests/random_events/random_texts.h"

#include <array>
#include <string_view>

namespace {

// Glues short pieces into UTF-16 texts, valid or not, and renders such texts readably. randomText
// and megabyteText loop over appendPiece, which turns a Piece into one to three code units, until
// the wanted size is reached. Every draw comes from the caller's Random, so the texts depend on
// its state and on the order of the draws; adding, dropping or moving a draw changes all that
// follows.
enum class Piece {
    Digits,
    NumberSigns,
    Grade,
    Letters,
    Ascii,
    Control,
    Format,
    FullWidth,
    OtherDigits,
    HighSurrogate,
    LowSurrogate,
    Pair,
    Combining,
    Blank,
    Special,
    AnyUnit,
};
// Counts on AnyUnit being the last enumerator; a piece added after it would never be drawn.
constexpr int pieceCount = static_cast<int>(Piece::AnyUnit) + 1;

// Real keys stand beside near misses such as "A-", "SA" and " 0", so both outcomes of a lookup
// come up.
constexpr std::array<std::u16string_view, 24> grades{
    u"A+", u"A", u"B+", u"B", u"B-", u"C+", u"C",  u"D", u"F",  u"a+", u"a",   u"b+",
    u"b-", u"c", u"d",  u"f", u"A-", u"W",  u"SA", u"0", u"00", u" 0", u"3.5", u"4.",
};

// Direction marks and embeddings, joiners, the byte-order mark and the soft hyphen.
constexpr std::array<char16_t, 18> formatUnits{
    0x200E, 0x200F, 0x061C, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066,
    0x2067, 0x2068, 0x2069, 0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0x00AD,
};

// Blanks that are not U+0020, line breaks among them.
constexpr std::array<char16_t, 9> blankUnits{0x0009, 0x000A, 0x000D, 0x00A0, 0x0085, 0x2028, 0x2029, 0x3000, 0x2007};

constexpr std::array<char16_t, 6> specialUnits{0xFFFD, 0xFFFE, 0xFFFF, 0xFDD0, 0xE000, 0xF8FF};

// Keeps only the low 16 bits, so values must not exceed 0xFFFF. Characters above that go through
// surrogatePair.
QChar unit(int value)
{
    return QChar(static_cast<char16_t>(value));
}

// Each piece must append at least one unit. A new enumerator without a case here would add
// nothing, and randomText would loop for ever when it builds a text from that kind alone.
void appendPiece(Random &random, QString &text, Piece piece)
{
    switch (piece) {
    case Piece::Digits:
        text += unit(uniform(random, '0', '9'));
        break;
    case Piece::NumberSigns:
        text += QChar(pick(random, std::array{u'.', u'+', u'-', u' '}));
        break;
    case Piece::Grade: {
        const std::u16string_view grade = pick(random, grades);
        text += QStringView(grade.data(), static_cast<qsizetype>(grade.size()));
        break;
    }
    case Piece::Letters:
        text += unit(chance(random, 0.5) ? uniform(random, 'A', 'Z') : uniform(random, 'a', 'z'));
        break;
    case Piece::Ascii:
        text += unit(uniform(random, 0x20, 0x7E));
        break;
    case Piece::Control:
        // The range is chosen first, so 0x7F comes up in a third of the control pieces instead of
        // being lost among the other codes.
        switch (uniform(random, 0, 2)) {
        case 0:
            text += unit(uniform(random, 0x00, 0x1F));
            break;
        case 1:
            text += unit(0x7F);
            break;
        default:
            text += unit(uniform(random, 0x80, 0x9F));
            break;
        }
        break;
    case Piece::Format:
        text += unit(pick(random, formatUnits));
        break;
    case Piece::FullWidth: {
        // Full-width digits, full stop, plus and minus.
        const int which = uniform(random, 0, 12);
        // Draws 0 to 9 become digits and 10 to 12 index the signs: 7 gives 0xFF17, 11 gives
        // signs[1], which is 0xFF0B.
        constexpr std::array signs{0xFF0E, 0xFF0B, 0xFF0D};
        text += unit(which < 10 ? 0xFF10 + which : signs[static_cast<std::size_t>(which - 10)]);
        break;
    }
    case Piece::OtherDigits: {
        // Arabic-Indic, extended Arabic-Indic, Devanagari and Thai digits.
        const int zero = pick(random, std::array{0x0660, 0x06F0, 0x0966, 0x0E50});
        // The ten digits of each script follow its zero without a gap, so 0x0966 + 5 is 0x096B.
        text += unit(zero + uniform(random, 0, 9));
        break;
    }
    case Piece::HighSurrogate:
        // Normally a lone half, though a low half drawn next completes a character.
        text += unit(uniform(random, 0xD800, 0xDBFF));
        break;
    case Piece::LowSurrogate:
        text += unit(uniform(random, 0xDC00, 0xDFFF));
        break;
    case Piece::Pair:
        text += surrogatePair(random);
        break;
    case Piece::Combining:
        text += unit(uniform(random, 0x0300, 0x036F));
        break;
    case Piece::Blank:
        text += chance(random, 0.5) ? QChar(u' ') : unit(pick(random, blankUnits));
        break;
    case Piece::Special:
        text += unit(pick(random, specialUnits));
        break;
    case Piece::AnyUnit:
        text += unit(uniform(random, 0, 0xFFFF));
        break;
    }
}

Piece randomPiece(Random &random)
{
    return static_cast<Piece>(uniform(random, 0, pieceCount - 1));
}

} // namespace

// Both ends are included, and low must not exceed high.
int uniform(Random &random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool chance(Random &random, double probability)
{
    return std::bernoulli_distribution(probability)(random);
}

// Out of 100 draws, 0 to 69 give a short text, 70 to 94 a medium one and 95 to 99 a long one. The
// result is never 0, nor between 41 and 99.
int randomLength(Random &random)
{
    const int band = uniform(random, 0, 99);
    if (band < 70) {
        return uniform(random, 1, 6);
    }
    if (band < 95) {
        return uniform(random, 7, 40);
    }
    return uniform(random, 100, 5000);
}

// The length is a minimum, since the last piece is added whole: asked for one unit, a first piece
// "3.5" gives three. Zero or less gives an empty text.
QString randomText(Random &random, int length)
{
    QString text;
    text.reserve(length + 4);
    // Half the texts look like what a student types: digits, signs and grades; the rest mix everything.
    const bool plain = chance(random, 0.5);
    const Piece only = randomPiece(random);
    // A fifth of the texts that are not plain repeat a single kind, about a tenth of all texts.
    // This is not drawn for plain ones.
    const bool oneKind = !plain && chance(random, 0.2);
    while (text.size() < length) {
        Piece piece = oneKind ? only : randomPiece(random);
        if (plain) {
            // Replaces the piece just drawn, which still used up a random number. Digits are
            // listed twice, so they make up half the pieces.
            piece = pick(random, std::array{Piece::Digits, Piece::Digits, Piece::NumberSigns, Piece::Grade});
        }
        appendPiece(random, text, piece);
    }
    return text;
}

// All three candidates are drawn before one is picked. Each range starts at or above 0x10000, as a
// split into halves requires: 0x1F600 becomes D83D DE00.
QString surrogatePair(Random &random)
{
    // Emoji, mathematical digits, or anywhere in the supplementary planes.
    const auto code =
        static_cast<char32_t>(pick(random,
                                   std::array{uniform(random, 0x1F600, 0x1F64F), uniform(random, 0x1D7CE, 0x1D7FF),
                                              uniform(random, 0x10000, 0x10FFFF)}));
    const QChar pair[2] = {QChar::highSurrogate(code), QChar::lowSurrogate(code)};
    return QString(pair, 2);
}

QString megabyteText(Random &random)
{
    QString text;
    constexpr qsizetype size = qsizetype{1} << 20;
    text.reserve(size + 4);
    while (text.size() < size) {
        appendPiece(random, text, randomPiece(random));
    }
    // The last piece may run over the size. The cut can split a surrogate pair and leave a lone
    // half at the end, which these texts may contain anyway.
    text.truncate(size);
    return text;
}

QString shownText(const QString &text)
{
    constexpr qsizetype shownUnits = 24;
    QString shown = QStringLiteral("\"");
    for (qsizetype i = 0; i < std::min(text.size(), shownUnits); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'"') {
            shown += QChar(c);
        } else {
            shown += QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QChar(u'0'));
        }
    }
    shown += u'"';
    // The total is given only when units were left out, so a text of exactly 24 units has no
    // suffix.
    if (text.size() > shownUnits) {
        shown += QStringLiteral("... (%1 units)").arg(text.size());
    }
    return shown;
}
