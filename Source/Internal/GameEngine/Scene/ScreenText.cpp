/*
 * Assembles a multi-line label from constants stored backwards and turns it into reading order
 * with a single reversal. The season-taking buildEditionLabels joins the pieces last-shown first,
 * widens them and reverses the whole; the other overload supplies the season from the clock. The
 * reversal works in place on 16-bit units.
 */
#include "GameEngine/Scene/ScreenText.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

namespace
{
// Every label is kept with its characters in reverse order.
const char* const storedLabelA = "740.0.1";                                    // 7
const char* const storedLabelB = "74 oidutS";                                   // 9
const char* const storedSeparator = "\n- noitide dne-tnorf -\n";                // 23
const char* const storedSeasonTitle0 = " reduol sgnis krad eht :thgin swollaH"; // 37
const char* const storedSeasonTitle2 = " wons ni gnir slatsyrc eht :retniwdiM"; // 37

Ogre::UTFString wide(const std::string& text)
{
    Ogre::UTFString out;
    // The unsigned type keeps bytes above 127 from sign-extending; each byte becomes one
    // character, so multi-byte UTF-8 would be split.
    for (unsigned char c : text)
        out.push_back(static_cast<Ogre::UTFString::unicode_char>(c));
    return out;
}
}

Ogre::UTFString concatenateText(const Ogre::UTFString& first, const Ogre::UTFString& second)
{
    Ogre::UTFString joined(first.asWStr());
    joined.append(second.asWStr());
    return joined;
}

void reverseWideRange(Ogre::UTFString::iterator first, Ogre::UTFString::iterator last)
{
    if (first == last)
        return;
    for (;;)
    {
        // last starts one past the end, so it steps back before it is read. With three units this
        // check ends the loop at the middle one; with four, the check after ++first does.
        --last;
        if (first == last)
            return;
        const Ogre::UTFString::code_point unit = *first;
        *first = *last;
        *last = unit;
        ++first;
        if (first == last)
            return;
    }
}

void reverseWideText(Ogre::UTFString& text)
{
    reverseWideRange(text.begin(), text.end());
}

std::string& loadStoredLabelA(std::string& out)
{
    out = storedLabelA;
    return out;
}

std::string& loadStoredLabelB(std::string& out)
{
    out = storedLabelB;
    return out;
}

void buildEditionLabels(Ogre::UTFString& out, int season)
{
    std::string version;
    loadStoredLabelA(version);
    std::string label = version;
    // Joined while still reversed: the whole is turned around once at the end.
    if (season == 0)
        label = std::string(storedSeasonTitle0) + version;
    else if (season == 2)
        label = std::string(storedSeasonTitle2) + version;
    std::string second;
    loadStoredLabelB(second);
    out = wide(label + storedSeparator + second + " ");
    // Appended last so that the reversal puts it first.
    out.push_back(static_cast<Ogre::UTFString::unicode_char>(0x00A9));
    reverseWideText(out);
}

void buildEditionLabels(Ogre::UTFString& out)
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock, -1 matches neither season, so no title is added.
    buildEditionLabels(out, clock ? clock->season : -1);
}
