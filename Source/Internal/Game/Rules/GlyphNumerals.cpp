/*
 * Writes a count by taking out the largest weights first; 3000 becomes "=", "<", ":::" and "93",
 * with a line feed after each of the first three groups.
 */
#include "Game/Rules/GlyphNumerals.h"

std::string toGlyphNumeral(int value)
{
    if (value == 0)
        return "0";
    std::string text;
    // The wider type lets the smallest int be negated without overflow.
    long long rest = value;
    if (rest < 0)
    {
        text += '-';
        rest = -rest;
    }
    static const struct
    {
        long long weight;
        char glyph;
    } large[] = {{2304, '='}, {576, '<'}, {144, ';'}, {36, ':'}};
    for (const auto& step : large)
    {
        const long long count = rest / step.weight;
        text.append(static_cast<size_t>(count), step.glyph);
        rest -= count * step.weight;
        // A line feed needs both a written group and a remainder, so 2304 is "=" alone.
        if (count > 0 && rest > 0)
            text += '\n';
    }
    text.append(static_cast<size_t>(rest / 9), '9');
    rest %= 9;
    if (rest != 0)
        text += static_cast<char>('0' + rest);
    return text;
}
