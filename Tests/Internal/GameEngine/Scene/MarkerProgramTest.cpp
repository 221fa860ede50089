// Marker programs on real marker models under Xvfb, and the marker registry: the forced kind,
// default repetitions, state patterns, the endless counter with one marker, programs without
// markers, fade times, the writer read back, short marker lists, and deleteAll emptying the
// owners' lists.

#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/MarkerOwner.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"
#include "Internal/GameEngine/Support/RenderStepClock.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// A "MarkersSet" element with count "Number" and the given number of "MarkerData" children; a
// negative forced kind writes no "ForcedProgram".
std::string markerSet(int number, int children, int forcedKind = -1, float cycle = 1.0f, int speed = 1)
{
    std::string text = "<MarkersSet>";
    if (forcedKind >= 0)
        text += "<ForcedProgram ProgramId=\"" + std::to_string(forcedKind) + "\" CycleDuration=\"" +
                std::to_string(cycle) + "\" TimeMultiplier=\"" + std::to_string(speed) + "\"/>";
    text += number >= 0 ? "<Markers Number=\"" + std::to_string(number) + "\">" : "<Markers>";
    for (int i = 0; i < children; ++i)
        text += "<MarkerData ModelFileName=\"SceneTestSquare.mesh\" LocalPositionX=\"" + std::to_string(i) +
                "\" LocalPositionY=\"0.5\" LocalPositionZ=\"0\"/>";
    return text + "</Markers></MarkersSet>";
}

class MarkerProgramTest : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        owner.reset(square(Ogre::Vector3(0, 0, 10)));
        owner->setAlpha(1.0f);
    }
    void TearDown() override
    {
        programs.clear();
        owner.reset();
        ModelObjectFixture::TearDown();
    }

    MarkerProgram* program(const std::string& setText)
    {
        XmlDocument document;
        document.parse(setText.c_str());
        programs.emplace_back(new MarkerProgram(document.firstChildElement("MarkersSet"), owner.get()));
        return programs.back().get();
    }

    std::unique_ptr<ModelObject> owner;
    std::vector<std::unique_ptr<MarkerProgram>> programs;
};

// Remembers its programs as a component does and forgets them when told.
class ListingOwner : public MarkerOwner
{
public:
    void forgetMarkerPrograms() override { programs.clear(); }
    float getMarkerBodyAlpha() const override { return bodyAlpha; }

    std::vector<MarkerProgram*> programs;
    float bodyAlpha = 0.25f;
};
}

// A forced kind 14 starts at construction with its own speed and after every marker reset, and
// no request for another kind replaces it.
TEST_F(MarkerProgramTest, ForcedKindRunsAndCannotBeReplaced)
{
    MarkerProgram* markers = program(markerSet(3, 3, 14, 0.5f, 3));
    ASSERT_EQ(markers->getMarkers().size(), 3u);
    EXPECT_EQ(markers->getKind(), 14);
    EXPECT_EQ(markers->getSpeed(), 3);
    EXPECT_EQ(markers->getRepetitions(), -1);
    EXPECT_EQ(markers->getStates(), std::vector<int>(3, MarkerProgram::stateOn));
    EXPECT_EQ(markers->getMarkers()[2]->getParent(), owner.get());
    EXPECT_EQ(markers->getMarkers()[2]->getNodePosition(), Ogre::Vector3(2, 0.5f, 0));

    markers->startKind(2, 1.0f);
    markers->start(1.0f, 5, 3, 1);
    EXPECT_EQ(markers->getKind(), 14);
    EXPECT_FLOAT_EQ(markers->getCycleSeconds(), 0.5f);
    markers->reset();
    EXPECT_EQ(markers->getKind(), 0);
    markers->resetMarkers();
    EXPECT_EQ(markers->getKind(), 14);
    markers->startKind(14, 2.0f);
    EXPECT_FLOAT_EQ(markers->getCycleSeconds(), 2.0f);
}

// Kinds 4, 5 and 6 default to no repetitions, so startKind stops them at once; started with a
// count they light the first half, the second half or the middle marker.
TEST_F(MarkerProgramTest, StaticPatternsNeedAnExplicitCount)
{
    struct Case
    {
        int kind;
        int repetitions;
    };
    for (const Case c : {Case{0, 0}, Case{4, 0}, Case{5, 0}, Case{6, 0}, Case{12, 1}, Case{1, -1}, Case{11, -1},
                         Case{20, -1}, Case{21, 0}})
        EXPECT_EQ(MarkerProgram::defaultRepetitions(c.kind), c.repetitions) << c.kind;

    MarkerProgram* markers = program(markerSet(4, 4));
    markers->startKind(4, 1.0f);
    EXPECT_EQ(markers->getKind(), 0);
    EXPECT_EQ(markers->getStates(), std::vector<int>(4, MarkerProgram::stateOff));
    const std::vector<std::pair<int, std::vector<int>>> patterns = {
        {4, {1, 1, 0, 0}}, {5, {0, 0, 1, 1}}, {6, {0, 0, 1, 0}}, {3, {1, 0, 0, 0}}, {13, {1, 1, 1, 1}}, {7, {2, 2, 2, 2}}};
    for (const auto& pattern : patterns)
    {
        markers->start(1.0f, pattern.first, 2, 1);
        EXPECT_EQ(markers->getKind(), pattern.first);
        EXPECT_EQ(markers->getStates(), pattern.second) << pattern.first;
    }
}

// Kind 3 runs its light up the row and back: up while the counter (mod 2 (n - 1)) is at most n / 2.
// Kind 1 runs round; kind 2 blinks; a counted program stops after its cycles.
TEST_F(MarkerProgramTest, CycleEndsMoveThePattern)
{
    MarkerProgram* markers = program(markerSet(4, 4));
    markers->start(0.1f, 3, -1, 1);
    const int lit[] = {1, 2, 3, 2, 1, 0, 1, 2};
    for (int expected : lit)
    {
        markers->update(0.1f);
        const std::vector<int>& states = markers->getStates();
        EXPECT_EQ(std::find(states.begin(), states.end(), 1) - states.begin(), expected);
        EXPECT_EQ(std::count(states.begin(), states.end(), 1), 1);
    }

    markers->start(0.1f, 2, 3, 1);
    markers->update(0.05f);
    EXPECT_EQ(markers->getStates()[0], 0); // inside the cycle nothing changes
    markers->update(0.05f);
    EXPECT_EQ(markers->getStates(), std::vector<int>(4, 1));
    markers->update(0.1f);
    EXPECT_EQ(markers->getStates(), std::vector<int>(4, 0));
    EXPECT_EQ(markers->getKind(), 2);
    markers->update(0.1f);
    EXPECT_EQ(markers->getKind(), 0); // three repetitions: three cycles (the counter runs -1, 0, 1, 2)

    // Kind 12 with its one default repetition fades its markers out once and stops.
    markers->startKind(12, 0.5f);
    markers->update(0.25f);
    EXPECT_NEAR(markers->getMarkers()[0]->getAlpha(), 0.5f, 1e-5f);
    markers->update(0.25f);
    EXPECT_FLOAT_EQ(markers->getMarkers()[0]->getAlpha(), 0.0f);
    EXPECT_EQ(markers->getKind(), 0);

    markers->start(0.1f, 1, -1, 1);
    const std::vector<int> first = markers->getStates();
    markers->update(0.1f);
    std::vector<int> expected = first;
    std::rotate(expected.rbegin(), expected.rbegin() + 1, expected.rend());
    EXPECT_EQ(markers->getStates(), expected);
}

// With one marker the endless counter runs modulo 2, and the ring kinds do not divide by n - 1 = 0.
TEST_F(MarkerProgramTest, OneMarker)
{
    MarkerProgram* markers = program(markerSet(1, 1));
    markers->start(0.1f, 2, -1, 1);
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i)
    {
        markers->update(0.1f);
        counts.push_back(markers->getCycleCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 0, 1, 0}));

    for (int kind : {9, 20, 17, 3, 1})
    {
        SCOPED_TRACE(kind);
        markers->start(0.5f, kind, -1, 1);
        for (int i = 0; i < 40; ++i)
            markers->update(0.05f);
        EXPECT_TRUE(std::isfinite(markers->getMarkerScale(0)));
        EXPECT_TRUE(std::isfinite(markers->getMarkers()[0]->getAlpha()));
        EXPECT_EQ(markers->getKind(), kind);
    }
}

// A set without markers (none listed, no count, or no "Markers" at all) starts nothing, whatever
// the kind: no kind would have a marker to light.
TEST_F(MarkerProgramTest, WithoutMarkersNothingStarts)
{
    for (const std::string& text : {markerSet(0, 2), markerSet(-1, 2), std::string("<MarkersSet/>"), markerSet(0, 0, 9)})
    {
        SCOPED_TRACE(text);
        MarkerProgram* markers = program(text);
        EXPECT_TRUE(markers->getMarkers().empty());
        for (int kind = 1; kind <= MarkerProgram::highestKind; ++kind)
        {
            markers->start(0.1f, kind, -1, 1);
            markers->update(0.1f);
            EXPECT_EQ(markers->getKind(), 0) << kind;
        }
    }
    // A count above the list ends at its last child.
    EXPECT_EQ(program(markerSet(5, 2))->getMarkers().size(), 2u);
}

// A marker switched on reaches full alpha in 0.25 s of frame time at speed 1 (half that at speed
// 2) and goes out in 0.5 s, times the parent's alpha; a stopped game clock freezes it.
TEST_F(MarkerProgramTest, MarkersFadeInAndOut)
{
    RenderStepClock stepClock(0.05f);
    MarkerProgram* markers = program(markerSet(1, 1));
    const ModelObject* marker = markers->getMarkers()[0];
    markers->setAllMarkers(MarkerProgram::stateOn);
    for (int i = 0; i < 4; ++i)
        markers->step();
    EXPECT_NEAR(marker->getAlpha(), 0.8f, 1e-5f);
    markers->step();
    EXPECT_FLOAT_EQ(marker->getAlpha(), 1.0f);
    markers->setAllMarkers(MarkerProgram::stateOff);
    for (int i = 0; i < 5; ++i)
        markers->step();
    EXPECT_NEAR(marker->getAlpha(), 0.5f, 1e-5f);
    for (int i = 0; i < 5; ++i)
        markers->step();
    EXPECT_FLOAT_EQ(marker->getAlpha(), 0.0f);

    markers->start(100.0f, 14, -1, 2); // lit, turning only at cycle ends
    markers->step();
    markers->step();
    EXPECT_NEAR(marker->getAlpha(), 0.8f, 1e-5f);
    stepClock->timeScale = 0.0f;
    markers->step();
    EXPECT_NEAR(marker->getAlpha(), 0.8f, 1e-5f);
    stepClock->timeScale = 1.0f;
    stepClock->renderStep = false; // a pass without a frame
    markers->step();
    EXPECT_NEAR(marker->getAlpha(), 0.8f, 1e-5f);
    stepClock->renderStep = true;
    owner->setAlpha(0.5f);
    markers->step();
    EXPECT_NEAR(marker->getAlpha(), 0.5f, 1e-5f);

    markers->setAlpha(0.4f); // a lit marker takes the value itself
    EXPECT_NEAR(marker->getAlpha(), 0.4f, 1e-5f);
}

// The writer puts "ForcedProgram" and "Markers" under the set element, where the reader finds them.
TEST_F(MarkerProgramTest, WrittenSetReadsBack)
{
    MarkerProgram* original = program(markerSet(2, 2, 9, 0.75f, 2));
    XmlElement set("MarkersSet");
    original->saveData(&set);
    ASSERT_NE(set.firstChildElement("ForcedProgram"), nullptr);
    ASSERT_NE(set.firstChildElement("Markers"), nullptr);
    programs.emplace_back(new MarkerProgram(&set, owner.get()));
    const MarkerProgram* copy = programs.back().get();
    EXPECT_EQ(copy->getForcedKind(), 9);
    EXPECT_FLOAT_EQ(copy->getForcedCycleSeconds(), 0.75f);
    EXPECT_EQ(copy->getForcedSpeed(), 2);
    EXPECT_EQ(copy->getKind(), 9);
    EXPECT_EQ(copy->getModelNames(), original->getModelNames());
    EXPECT_EQ(copy->getLocalPositions(), original->getLocalPositions());
    EXPECT_EQ(copy->getMarkers().size(), 2u);
}

// Kind 20's rings take the body alpha of the element the markers belong to.
TEST_F(MarkerProgramTest, BodyRingsFollowTheOwnersBodyAlpha)
{
    ListingOwner listing;
    MarkerProgram* markers = program(markerSet(3, 3));
    markers->setListOwner(&listing);
    markers->start(1.0f, 20, -1, 1);
    markers->update(0.05f);
    for (const ModelObject* marker : markers->getMarkers())
        EXPECT_FLOAT_EQ(marker->getAlpha(), 0.25f);
    markers->start(1.0f, 9, -1, 1);
    markers->update(0.05f);
    EXPECT_NEAR(markers->getMarkerScale(1), 1.025f + 0.015f, 1e-5f); // spaced 0.05 / (n - 1), grown 0.3 x dt
}

// deleteAll deletes every program, leaves null entries, and has the owners forget their lists, so
// no owner keeps a pointer to a deleted program; remove takes one program out.
TEST_F(MarkerProgramTest, RegistryDeletesProgramsAndEmptiesTheOwnersLists)
{
    MarkerRegistry registry;
    ListingOwner first;
    ListingOwner second;
    const std::string text = markerSet(1, 1);
    XmlDocument document;
    document.parse(text.c_str());
    XmlElement* set = document.firstChildElement("MarkersSet");
    for (ListingOwner* listing : {&first, &first, &second})
    {
        MarkerProgram* made = new MarkerProgram(set, owner.get());
        registry.add(made, listing);
        listing->programs.push_back(made);
    }
    registry.add(new MarkerProgram(set, owner.get())); // nobody lists it

    MarkerProgram* taken = first.programs[1];
    EXPECT_TRUE(registry.remove(taken));
    first.programs.pop_back();
    EXPECT_FALSE(registry.remove(taken));
    ASSERT_EQ(registry.markers.size(), 3u);
    EXPECT_EQ(registry.markers[1], second.programs[0]);

    registry.deleteAll();
    EXPECT_EQ(registry.markers, std::vector<MarkerProgram*>(3, nullptr));
    EXPECT_TRUE(first.programs.empty());
    EXPECT_TRUE(second.programs.empty());
    EXPECT_EQ(registry.add(new MarkerProgram(set, owner.get()), &second), 3u);
}
