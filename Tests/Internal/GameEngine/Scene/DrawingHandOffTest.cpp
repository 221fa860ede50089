// The frame handed to the rasteriser in pieces under Xvfb: every scene of the game flushes while
// it draws, and the picture is the same as the one flushed at the end alone.

#include "GameEngine/Scene/DrawingHandOff.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <memory>
#include <vector>

namespace
{
class DrawingHandOffTest : public ModelObjectFixture
{
protected:
    void TearDown() override
    {
        DrawingHandOff::instance().setPieceMicroseconds(1000);
        squares.clear();
        ModelObjectFixture::TearDown();
    }
    std::vector<std::unique_ptr<ModelObject>> squares;
};
}

TEST_F(DrawingHandOffTest, APictureDrawnInPiecesIsThePictureDrawnWhole)
{
    // Overlapping squares at several depths, some blended: the order of the fill matters.
    for (int index = 0; index < 24; ++index)
    {
        ModelObject* object = square(Ogre::Vector3((index % 6 - 2.5f) * 0.9f, (index / 6 - 1.5f) * 0.9f, 6.0f + index % 5));
        object->setAlpha(index % 3 == 0 ? 0.5f : 1.0f);
        squares.emplace_back(object);
    }
    DrawingHandOff& handOff = DrawingHandOff::instance();

    handOff.setPieceMicroseconds(0);
    const uint64_t before = handOff.getFlushCount();
    const Capture whole(camera());
    EXPECT_EQ(handOff.getFlushCount(), before) << "no flush while the pieces are off";

    // A piece of a microsecond: a flush before nearly every object.
    handOff.setPieceMicroseconds(1);
    const Capture inPieces(camera());
    EXPECT_GE(handOff.getFlushCount() - before, squares.size() / 2) << "the scene's manager carries the hand-off";

    ASSERT_EQ(whole.pixels.size(), inPieces.pixels.size());
    EXPECT_TRUE(whole.pixels == inPieces.pixels);
    int drawn = 0;
    for (size_t index = 0; index + 3 < whole.pixels.size(); index += 4)
        drawn += whole.pixels[index + 2] < 200;
    EXPECT_GT(drawn, captureWidth * captureHeight / 10) << "the squares are in view";
}
