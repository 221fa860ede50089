/*
 * Spells an integer in glyphs by taking out the largest weights first.
 */
#include "Game/World/Elements/GlyphNumeral.h"

// For 100, two 36s give "::" and leave 28, so the line ends; three 9s and a 1 follow as "9991". An
// exact 72 is "::" without a line break.
std::string toGlyphNumeral(int value)
{
    if (value == 0)
        return "0";
    std::string text;
    // Counted in a wider type so that the lowest integer turns positive too.
    long long rest = value;
    if (rest < 0)
    {
        text += '-';
        rest = -rest;
    }
    const long long weights[] = {2304, 576, 144, 36};
    const char glyphs[] = {'=', '<', ';', ':'};
    for (int index = 0; index < 4; ++index)
    {
        const long long count = rest / weights[index];
        text.append(static_cast<size_t>(count), glyphs[index]);
        rest -= count * weights[index];
        if (count > 0 && rest > 0)
            text += '\n';
    }
    text.append(static_cast<size_t>(rest / 9), '9');
    rest %= 9;
    if (rest != 0)
        text += static_cast<char>('0' + rest);
    return text;
}
