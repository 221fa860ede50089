// Shapes by name: the built-in keywords and their sizes, Wavefront meshes turned into hulls and
// the generated Bullet shape files, and names or files that give no shape.

#include "GameEngine/Managers/Subsystems/Physics/CollisionShapeFactory.h"

#include <LinearMath/btSerializer.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
class CollisionShapeFactoryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        setCollisionMeshFolder("..//Media//CollisionMeshes//");
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // A folder of our own for hand-written mesh files.
    void useOwnFolder()
    {
        folder = std::filesystem::temp_directory_path() /
                 ("CollisionShapeFactoryTest_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        setCollisionMeshFolder(folder.string() + "/");
    }
    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    std::filesystem::path folder;
};

btVector3 halfExtents(btCollisionShape* shape)
{
    return static_cast<btBoxShape*>(shape)->getHalfExtentsWithMargin();
}

// A cube of half size 1 as a Wavefront file.
const char* const cube = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                         "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 4 7 3\nf 4 8 7\n"
                         "f 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";
}

TEST_F(CollisionShapeFactoryTest, KeywordsGiveTheirShapesAtUnitSize)
{
    const struct
    {
        const char* name;
        int type;
        btVector3 half; // boxes, cylinder
    } keywords[] = {
        {"COMPOUND", COMPOUND_SHAPE_PROXYTYPE, {}},
        {"BOX", BOX_SHAPE_PROXYTYPE, btVector3(0.2f, 0.2f, 1.0f)},
        {"CONE", CONE_SHAPE_PROXYTYPE, {}},
        {"CYLINDER", CYLINDER_SHAPE_PROXYTYPE, btVector3(1, 1, 1)},
        {"SPHEROID", SPHERE_SHAPE_PROXYTYPE, {}},
        {"MULTISPHEROID", MULTI_SPHERE_SHAPE_PROXYTYPE, {}},
        {"CUBOID", BOX_SHAPE_PROXYTYPE, btVector3(1, 1, 1)},
        {"LENSOID", BOX_SHAPE_PROXYTYPE, btVector3(0.7f, 0.35f, 0.7f)},
        {"AMORPHOID", BOX_SHAPE_PROXYTYPE, btVector3(0.6f, 0.6f, 0.8f)},
        {"ALTAROID", BOX_SHAPE_PROXYTYPE, btVector3(1.0f, 2.44f, 1.0f)},
    };
    for (const auto& keyword : keywords)
    {
        std::unique_ptr<btCollisionShape> shape(createCollisionShape(keyword.name));
        ASSERT_TRUE(shape) << keyword.name;
        EXPECT_EQ(shape->getShapeType(), keyword.type) << keyword.name;
        if (keyword.type == BOX_SHAPE_PROXYTYPE)
        {
            EXPECT_LT((halfExtents(shape.get()) - keyword.half).length(), 1e-5f) << keyword.name;
        }
    }
    std::unique_ptr<btCollisionShape> cone(createCollisionShape("CONE"));
    EXPECT_FLOAT_EQ(static_cast<btConeShape*>(cone.get())->getRadius(), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<btConeShape*>(cone.get())->getHeight(), 2.0f);
    EXPECT_EQ(static_cast<btConeShape*>(cone.get())->getConeUpIndex(), 2);
    std::unique_ptr<btCollisionShape> sphere(createCollisionShape("SPHEROID"));
    EXPECT_FLOAT_EQ(static_cast<btSphereShape*>(sphere.get())->getRadius(), 1.0f);

    // The caller scales the result.
    std::unique_ptr<btCollisionShape> box(createCollisionShape("BOX"));
    box->setLocalScaling(btVector3(2, 2, 2));
    EXPECT_LT((halfExtents(box.get()) - btVector3(0.4f, 0.4f, 2.0f)).length(), 1e-5f);
    std::unique_ptr<btCollisionShape> cuboid(createCollisionShape("CUBOID"));
    cuboid->setLocalScaling(btVector3(2, 3, 4));
    EXPECT_LT((halfExtents(cuboid.get()) - btVector3(2, 3, 4)).length(), 1e-5f);
}

TEST_F(CollisionShapeFactoryTest, NamesWithoutAKnownExtensionGiveNoShape)
{
    for (const char* name : {"box", "Box", "", "obj", ".ob", "hull0.mesh", "hull0.objx"})
        EXPECT_EQ(createCollisionShape(name), nullptr) << name;
}

// The hull of a cube of half size 1: its corners pulled in by 0.0004 units.
TEST_F(CollisionShapeFactoryTest, WavefrontMeshBecomesItsConvexHull)
{
    useOwnFolder();
    write("cube.Obj", cube); // the extension is matched in any case; the file name is used as given
    std::unique_ptr<btCollisionShape> shape(createCollisionShape("cube.Obj"));
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
    const btConvexHullShape& hull = *static_cast<btConvexHullShape*>(shape.get());
    ASSERT_GE(hull.getNumPoints(), 8);
    for (int i = 0; i < hull.getNumPoints(); ++i)
    {
        EXPECT_NEAR(hull.getUnscaledPoints()[i].length(), std::sqrt(3.0f) - 0.0004f, 2e-5f) << "every point a corner";
    }
    EXPECT_EQ(hull.getNumPoints(), 8);
    EXPECT_EQ(createCollisionShape("CUBE.OBJ"), nullptr) << "the file name itself is case-sensitive";
}

TEST_F(CollisionShapeFactoryTest, GeneratedMeshesLoad)
{
    for (const char* name : {"asteroid0.obj", "block0.obj", "hull0.obj"})
    {
        std::unique_ptr<btCollisionShape> shape(createCollisionShape(name));
        ASSERT_TRUE(shape) << name;
        EXPECT_EQ(shape->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE) << name;
    }
    std::unique_ptr<btCollisionShape> block(createCollisionShape("block0.bcs"));
    ASSERT_TRUE(block);
    ASSERT_EQ(block->getShapeType(), BOX_SHAPE_PROXYTYPE);
    EXPECT_LT((halfExtents(block.get()) - btVector3(1.0f, 0.5f, 1.5f)).length(), 1e-5f);

    std::unique_ptr<btCollisionShape> hull(createCollisionShape("hull0.bcs"));
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
    btVector3 low, high;
    hull->getAabb(btTransform::getIdentity(), low, high);
    EXPECT_NEAR(high.z() - low.z(), 2.4f, 0.2f);

    std::unique_ptr<btCollisionShape> twin(createCollisionShape("twin0.bcs"));
    ASSERT_TRUE(twin);
    ASSERT_EQ(twin->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    btCompoundShape& compound = *static_cast<btCompoundShape*>(twin.get());
    ASSERT_EQ(compound.getNumChildShapes(), 2);
    EXPECT_EQ(compound.getChildShape(0)->getShapeType(), BOX_SHAPE_PROXYTYPE);
    EXPECT_EQ(compound.getChildShape(1)->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
    EXPECT_FLOAT_EQ(compound.getChildTransform(0).getOrigin().x(), -1.5f);
    EXPECT_FLOAT_EQ(compound.getChildTransform(1).getOrigin().x(), 1.5f);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        delete compound.getChildShape(i);

    EXPECT_EQ(createCollisionShape("empty.bcs"), nullptr) << "a file without shapes";
}

TEST_F(CollisionShapeFactoryTest, MissingOrBrokenMeshFilesGiveNoShape)
{
    useOwnFolder();
    std::ifstream generated("..//Media//CollisionMeshes//twin0.bcs", std::ios::binary);
    const std::string twin((std::istreambuf_iterator<char>(generated)), {});
    ASSERT_GT(twin.size(), 100u);
    write("half.bcs", twin.substr(0, twin.size() / 2));
    write("empty.obj", "");
    write("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    write("faraway.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n");
    write("junk.bcs", "BULLET junk after the header");
    write("short.bcs", "BUL");
    write("text.bcs", "not a bullet file at all, just text");
    // Bytes above 127 (each a word to the library reader) and faces of more than 32 corners
    // overran its stack.
    std::string cubeWithHighBytes = cube;
    cubeWithHighBytes.insert(cubeWithHighBytes.find("f 4 8 7") + 6, std::string(40, '\xaf'));
    write("highbytes.obj", cubeWithHighBytes);
    std::string wideFace = std::string(cube) + "f";
    for (int corner = 1; corner <= 40; ++corner)
        wideFace += " " + std::to_string(corner % 8 + 1);
    write("wideface.obj", wideFace + "\n");
    for (const char* name : {"missing.obj", "missing.bcs", "half.bcs", "empty.obj", "points.obj", "faraway.obj", "junk.bcs",
                             "short.bcs", "text.bcs", "highbytes.obj", "wideface.obj"})
        EXPECT_EQ(createCollisionShape(name), nullptr) << name;
    // The input with which the fuzzer found it.
    setCollisionMeshFolder(std::string(GAME_SOURCE_DIR) + "/Tests/Fuzz/corpus-shapes/");
    EXPECT_EQ(createCollisionShape("MeshLineOfHighBytes.obj"), nullptr);
}

TEST_F(CollisionShapeFactoryTest, NestedCompoundsBecomeOneCompoundOfTheirLeaves)
{
    // A file whose first shape is a compound holding a compound (two boxes) and a sphere: the
    // caller gets one compound whose direct children are every leaf once, placed and scaled as
    // the nesting placed them, and owns each of them.
    useOwnFolder();
    btBoxShape left(btVector3(1, 1, 1)), right(btVector3(0.5f, 0.5f, 0.5f));
    btSphereShape ball(2.0f);
    btCompoundShape inner, outer;
    inner.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-1, 0, 0)), &left);
    inner.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(1, 0, 0)), &right);
    outer.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 5, 0)), &inner);
    outer.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 3)), &ball);
    btDefaultSerializer serializer;
    serializer.startSerialization();
    outer.serializeSingleShape(&serializer);
    serializer.finishSerialization();
    write("nested.bcs", std::string(reinterpret_cast<const char*>(serializer.getBufferPointer()),
                                    static_cast<size_t>(serializer.getCurrentBufferSize())));

    std::unique_ptr<btCollisionShape> nested(loadBulletShapeFile("nested.bcs", btVector3(2, 2, 2)));
    ASSERT_TRUE(nested);
    ASSERT_TRUE(nested->isCompound());
    btCompoundShape& flat = *static_cast<btCompoundShape*>(nested.get());
    ASSERT_EQ(flat.getNumChildShapes(), 3);
    int boxes = 0;
    for (int i = 0; i < flat.getNumChildShapes(); ++i)
    {
        const btCollisionShape* child = flat.getChildShape(i);
        const btVector3 origin = flat.getChildTransform(i).getOrigin();
        EXPECT_FALSE(child->isCompound());
        if (child->getShapeType() == BOX_SHAPE_PROXYTYPE)
        {
            ++boxes;
            EXPECT_FLOAT_EQ(std::fabs(origin.x()), 2.0f);
            EXPECT_FLOAT_EQ(origin.y(), 10.0f);
        }
        else
            EXPECT_FLOAT_EQ(origin.z(), 6.0f);
        delete flat.getChildShape(i);
    }
    EXPECT_EQ(boxes, 2);

}
