// The screens' text tools: joining texts, turning stored texts around, and the edition label
// built from the labels kept reversed.

#include "GameEngine/Scene/ScreenText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(ScreenTextTest, ConcatenateJoinsWithoutChangingEitherText)
{
    // One text is built from narrow and the other from wide characters, with an accent, so the
    // join covers both sources.
    const Ogre::UTFString first("Difficulty:\n");
    const Ogre::UTFString second(L"Ultimate \u00e9");
    EXPECT_EQ(concatenateText(first, second), Ogre::UTFString(L"Difficulty:\nUltimate \u00e9"));
    EXPECT_EQ(first, Ogre::UTFString("Difficulty:\n"));
    // An empty text on either side leaves the other as it is.
    EXPECT_EQ(concatenateText(Ogre::UTFString(), second), second);
    EXPECT_EQ(concatenateText(first, Ogre::UTFString()), first);
}

TEST(ScreenTextTest, ReversingTurnsEveryUnitAroundAndTwiceGivesTheTextBack)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* reversed;
    };
    // The lengths cover nothing to swap, an even count and an odd count whose middle unit stays
    // put.
    for (const Case& c : {Case{L"", L""}, Case{L"a", L"a"}, Case{L"ab", L"ba"}, Case{L"abc", L"cba"},
                          Case{L"7.0.1 \u00a9", L"\u00a9 1.0.7"}})
    {
        Ogre::UTFString text(c.text);
        reverseWideText(text);
        EXPECT_EQ(text, Ogre::UTFString(c.reversed));
        reverseWideText(text);
        EXPECT_EQ(text, Ogre::UTFString(c.text));
    }
}

TEST(ScreenTextTest, TheEditionLabelReadsInOrderWithTheSeasonsTitleLast)
{
    std::string version;
    std::string second;
    // The labels are stored back to front, so they are read through reverse iterators here,
    // independently of reverseWideText.
    ASSERT_EQ(loadStoredLabelA(version).size(), 7u);
    ASSERT_EQ(loadStoredLabelB(second).size(), 9u);
    const std::string versionRead(version.rbegin(), version.rend());
    const std::string secondRead(second.rbegin(), second.rend());

    Ogre::UTFString plain;
    // Season -1 adds no title, which makes this text the base for the seasonal ones.
    buildEditionLabels(plain, -1);
    const std::string plainText = plain.asUTF8();
    EXPECT_EQ(plain[0], static_cast<Ogre::UTFString::code_point>(0x00A9));
    EXPECT_EQ(plainText.find(secondRead), 3u); // the sign (two bytes in UTF-8), a blank
    // The last match lies exactly its own length from the end, so the text ends with the version
    // label.
    EXPECT_EQ(plainText.size() - plainText.rfind(versionRead), versionRead.size());
    // Two line breaks make three lines.
    EXPECT_EQ(std::count(plainText.begin(), plainText.end(), '\n'), 2);

    for (int season : {0, 2})
    {
        Ogre::UTFString seasonal;
        buildEditionLabels(seasonal, season);
        // The season's 37-character title follows the version label.
        EXPECT_EQ(seasonal.size(), plain.size() + 37);
        // Both sides are UTF-8, so the byte length is a valid cut; a season may only append.
        EXPECT_EQ(seasonal.asUTF8().substr(0, plainText.size()), plainText);
    }
}
