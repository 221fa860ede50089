/*
 * Holds the fixed item tables and the arithmetic for awards, message ids, areas, stages and
 * gauges. The functions keep no changing state, so a result depends only on the arguments. Kinds
 * outside the table give an empty file name, text -1 or value 0.
 */
#include "Game/World/Items/ItemRules.h"

#include <algorithm>

namespace
{
struct KindEntry
{
    const char* file;
    int text;
};

// The position in the table is the kind number, so entries must not be reordered, and a new kind
// needs both an entry here and a larger kindCount.
const KindEntry kinds[ItemRules::kindCount] = {
    {"ItemMarker.xml", 290},        {"ItemMarkerAlternative.xml", 291}, {"ItemWeaponUp.xml", 292},
    {"ItemThisauros.xml", 293},     {"ItemSoulVial.xml", 294},          {"ItemArmourUp.xml", 295},
    {"ItemBonus.xml", 296},         {"ItemGas.xml", 297},               {"ItemGasBottleLeft.xml", 298},
    {"ItemGasBottleRight.xml", 299}, {"ItemExtraBonus.xml", 300},       {"ItemExtraBonusTrial.xml", 300},
    {"ItemExtraBonusSimple.xml", 300}, {"ItemKey.xml", 302},             {"ItemMessage.xml", 303},
    {"ItemAddon1.xml", 304},        {"ItemAddOn1Pack1.xml", 305},       {"ItemAddOn1Pack2.xml", 306},
    {"ItemOmega.xml", 414}};

bool validKind(int kind)
{
    return kind >= 0 && kind < ItemRules::kindCount;
}
}

namespace ItemRules
{
const char* fileName(int kind)
{
    return validKind(kind) ? kinds[kind].file : "";
}

int textId(int kind)
{
    return validKind(kind) ? kinds[kind].text : -1;
}

int64_t standardAward(int32_t mode, int64_t columnsReached)
{
    // Multiplied before the integer division: in mode 1, 4 columns give 5 * 100 / 2 = 250.
    return mode == 1 ? (columnsReached + 1) * 100 / 2 : 1000;
}

// Mode 1 counts columns, other modes count cycles. A count of 2 gives 90 for kind 10 and 150 for
// kind 11; kind 12 gives 60 in mode 1 and a flat 100 otherwise.
int64_t extraBonusValue(int kind, int32_t mode, int64_t columnsReached, int64_t cycles)
{
    const int64_t count = mode == 1 ? columnsReached : cycles;
    switch (kind)
    {
    case 10:
        return (count + 1) * 300 / 10;
    case 11:
        return (count + 1) * 100 / 2;
    case 12:
        return mode == 1 ? (columnsReached + 1) * 100 / 5 : 100;
    default:
        return 0;
    }
}

int messageTextId(int requested)
{
    if (requested == -1)
        return -1;
    // Clamping comes first, so the result stays within 0..999: 4137 gives 137, 12 gives 0 and 6000
    // gives 999.
    return std::clamp(requested, 4000, 4999) % 4000;
}

float messageFocusSize(int textId)
{
    if (textId == 137)
        return 70.0f;
    if (textId >= 262 && textId <= 265)
        return 40.0f;
    return 0.0f;
}

// Starts one area before the current one and steps once per alternative, passing over area 0 on
// the way round. With 4 areas, current area 2 and 3 alternatives it goes 1, 2, 3, 1.
int nextArea(int alternatives, int areaCount, int currentArea)
{
    int area = std::max(currentArea - 1, 0);
    // Without areas there is nothing to step through (the modulo would divide by zero).
    if (areaCount <= 0)
        return 0;
    for (int step = 0; step < alternatives; ++step)
    {
        area = (area + 1) % areaCount;
        // The modulo keeps the index valid when there is only one area: 1 % 1 is 0.
        if (area == 0)
            area = 1 % areaCount;
    }
    return area;
}

// Matches exact counts, so 3 collected gives -1 and the caller keeps the stage reached at 2.
int thisaurosStage(int collected)
{
    if (collected == 4)
        return 2;
    if (collected == 2)
        return 1;
    return -1;
}

int gaugePercent(float counter)
{
    // Truncated toward zero and kept within 0..100: an overdrawn counter reads 0, never "-1".
    return std::clamp(static_cast<int>(counter * 100.0f), 0, 100);
}

const std::vector<std::string>& thisaurosNames()
{
    static const std::vector<std::string> names{"ORYX", "VELUM", "KIRRA", "THALO", "ZEPH", "MIRAN",
                                                "OSKEL", "LUMA", "TERRA", "AUVEN", "QUILL", "NOVRA"};
    return names;
}

// Same order as thisaurosNames, since the item manager pairs the two by index.
const std::vector<std::string>& thisaurosTexts()
{
    static const std::vector<std::string> texts{
        "Oryx\nthe horn of dawn",      "Velum\nthe veil of stars",   "Kirra\nthe singing shard",
        "Thalo\nthe deep-sea pearl",   "Zeph\nthe west wind's seed", "Miran\nthe mirror stone",
        "Oskel\nthe bone of the void", "Luma\nthe lantern glass",   "Terra\nthe sleeping seed",
        "Auven\nthe golden feather",   "Quill\nthe comet's pen",     "Novra\nthe new light"};
    return texts;
}
}
