// Shapes by name: the built-in keywords and their sizes, Wavefront meshes turned into hulls and
// the generated Bullet shape files, and names or files that give no shape.

#include "GameEngine/Managers/Subsystems/Physics/CollisionShapeFactory.h"

#include "GameEngine/Managers/Subsystems/Physics/BulletFileCheck.h"
#include "Support/TestPaths.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <LinearMath/btSerializer.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
// The mesh folder is one setting shared by the whole program, so a test that points it elsewhere
// would change what later tests load. The fixture hands out a private folder on request and puts
// the setting back after each test.
class CollisionShapeFactoryTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has ended the test early, so neither the changed folder setting nor
    // the files on disk outlast the test.
    void TearDown() override
    {
        // This relative path depends on the working directory of the test run. GeneratedMeshesLoad
        // sets no folder itself and loads from here.
        setCollisionMeshFolder("..//Media//CollisionMeshes//");
        // Tests that never call useOwnFolder leave the path empty and have nothing to delete.
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // A folder of our own for hand-written mesh files.
    void useOwnFolder()
    {
        // The running test's name is part of the path, so two tests of this fixture never write
        // into each other's files.
        folder = temporaryPath(std::string("CollisionShapeFactoryTest_") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // The path gets a closing slash, as the other folders set in these tests have.
        setCollisionMeshFolder(folder.string() + "/");
    }
    // Call useOwnFolder first: with an empty folder the name alone would be a path in the working
    // directory. A file of the same name is replaced, which the tests use to change a mesh between
    // two loads.
    void write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps zero bytes and line ends as given. The unnamed stream closes at the
        // end of this statement, so the bytes are on disk before the factory opens the file.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    // Empty until useOwnFolder is called; TearDown takes a filled path as the sign that there is
    // something to remove.
    std::filesystem::path folder;
};

// The cast is unchecked, so callers compare the shape type with BOX_SHAPE_PROXYTYPE first, or know
// it from the keyword. Bullet stores a box's scaled size less its margin; adding the margin back
// gives the full half size, with local scaling included.
btVector3 halfExtents(btCollisionShape* shape)
{
    return static_cast<btBoxShape*>(shape)->getHalfExtentsWithMargin();
}

// The bytes of one shape as Bullet's serializer writes them.
std::string serialized(btCollisionShape& shape, const char* name = nullptr)
{
    btDefaultSerializer serializer;
    // The order matters: start writes the file header, the shape adds its chunks, and finish
    // appends the type description and joins everything into one buffer.
    serializer.startSerialization();
    // The name has to be registered before the shape is written, because the shape looks up its
    // own address among the registered names while it serializes itself.
    if (name)
        serializer.registerNameForPointer(&shape, name);
    shape.serializeSingleShape(&serializer);
    serializer.finishSerialization();
    // The buffer belongs to the serializer and goes with it, so the bytes are copied. The length
    // is passed along because the data contains zero bytes.
    return std::string(reinterpret_cast<const char*>(serializer.getBufferPointer()),
                       static_cast<size_t>(serializer.getCurrentBufferSize()));
}

// Small Bullet files written by hand: a header, chunks and a type description.
template <typename T>
std::string bytesOf(T value)
{
    // The argument's type sets the number of bytes written, which is why callers cast counts and
    // sizes to int32_t or int16_t. Bytes come out in the machine's own order.
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// A chunk is a 24-byte header (code 4, data length 4, old pointer 8, struct index 4, element count
// 4) and then the data. The length counts the data alone: two vectors of 16 bytes give a length of
// 32 and a chunk of 56 bytes.
std::string chunk(const char* code, const std::string& data, uint64_t oldPointer, int32_t structIndex, int32_t count)
{
    return std::string(code, 4) + bytesOf(static_cast<int32_t>(data.size())) + bytesOf(oldPointer) +
           bytesOf(structIndex) + bytesOf(count) + data;
}

// The type tables of a Bullet file, which refer to each other by index. The defaults are
// consistent, so a test can spoil one entry and know that this entry is the reason for a refusal.
struct Description
{
    // A leading star makes a field a pointer and brackets multiply it: "m_floats[4]" with the type
    // float takes 4 x 4 = 16 bytes.
    std::vector<std::string> names{"*first", "*last", "m_floats[4]"};
    std::vector<std::string> types{"void", "float", "ListBase", "btVector3FloatData"};
    // One byte size per entry of types, in the same order. ListBase has 16 because it holds two
    // 8-byte pointers.
    std::vector<int16_t> lengths{0, 4, 16, 16};
    // Per struct: its type, then a type and a name index per field.
    std::vector<std::vector<int16_t>> structs{{2, 0, 0, 0, 1}, {3, 1, 2}};
    // When false, the sections follow each other without the zero bytes that bring them to a
    // multiple of 4.
    bool aligned = true;
};

// Lays the tables out as four tagged sections: names, types, lengths and structs. The lengths
// carry no count since there is one per type, and the structs come last and need no padding.
std::string describe(const Description& d)
{
    auto padded = [&d](std::string text) {
        // Padding counts from the section's own start, its 4-byte count included. The default
        // names take 25 bytes, 29 with the count, and are filled up to 32.
        while (d.aligned && text.size() % 4 != 0)
            text += '\0';
        return text;
    };
    std::string names, types, lengths, structs;
    for (const std::string& name : d.names)
        names += name + '\0';
    for (const std::string& type : d.types)
        types += type + '\0';
    for (int16_t length : d.lengths)
        lengths += bytesOf(length);
    for (const std::vector<int16_t>& s : d.structs)
    {
        // After the leading type index the entries come in pairs, so {2, 0, 0, 0, 1} has (5 - 1) /
        // 2 = 2 fields and {3, 1, 2} has one.
        structs += bytesOf(s[0]) + bytesOf(static_cast<int16_t>((s.size() - 1) / 2));
        for (size_t i = 1; i < s.size(); ++i)
            structs += bytesOf(s[i]);
    }
    return "SDNANAME" + padded(bytesOf(static_cast<int32_t>(d.names.size())) + names) + "TYPE" +
           padded(bytesOf(static_cast<int32_t>(d.types.size())) + types) + "TLEN" + padded(lengths) + "STRC" +
           bytesOf(static_cast<int32_t>(d.structs.size())) + structs;
}

// The 12-byte header says single precision (f), 8-byte pointers (-), little-endian (v) and version
// 324. The type description follows the other chunks as the last one.
std::string bulletFile(const std::string& chunks, const Description& d = {})
{
    return "BULLETf-v324" + chunks + chunk("DNA1", describe(d), 1, 0, 1);
}

// Two vectors of the struct the description gives as its second one.
const std::string vectors = chunk("ARAY", std::string(32, '\0'), 2, 1, 2);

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
        // Only a box may go through halfExtents, whose cast would misread any other kind.
        if (keyword.type == BOX_SHAPE_PROXYTYPE)
        {
            EXPECT_LT((halfExtents(shape.get()) - keyword.half).length(), 1e-5f) << keyword.name;
        }
    }
    std::unique_ptr<btCollisionShape> cone(createCollisionShape("CONE"));
    EXPECT_FLOAT_EQ(static_cast<btConeShape*>(cone.get())->getRadius(), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<btConeShape*>(cone.get())->getHeight(), 2.0f);
    // Index 2 is the Z axis: the cone points along Z, not along Y as Bullet's plain btConeShape
    // does.
    EXPECT_EQ(static_cast<btConeShape*>(cone.get())->getConeUpIndex(), 2);
    std::unique_ptr<btCollisionShape> sphere(createCollisionShape("SPHEROID"));
    EXPECT_FLOAT_EQ(static_cast<btSphereShape*>(sphere.get())->getRadius(), 1.0f);

    // The caller scales the result.
    std::unique_ptr<btCollisionShape> box(createCollisionShape("BOX"));
    box->setLocalScaling(btVector3(2, 2, 2));
    EXPECT_LT((halfExtents(box.get()) - btVector3(0.4f, 0.4f, 2.0f)).length(), 1e-5f);
    std::unique_ptr<btCollisionShape> cuboid(createCollisionShape("CUBOID"));
    // Three different factors would reveal axes that were swapped or scaled together.
    cuboid->setLocalScaling(btVector3(2, 3, 4));
    EXPECT_LT((halfExtents(cuboid.get()) - btVector3(2, 3, 4)).length(), 1e-5f);
}

TEST_F(CollisionShapeFactoryTest, NamesWithoutAKnownExtensionGiveNoShape)
{
    // Keywords must match in upper case, and an extension needs its dot and its exact letters:
    // "obj" lacks the dot, ".ob" is too short and "hull0.objx" too long.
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
        // A corner lies sqrt(3), about 1.73205, from the centre. The tolerance is a twentieth of
        // the 0.0004 pulled in, so a hull left at its full size fails here too.
        EXPECT_NEAR(hull.getUnscaledPoints()[i].length(), std::sqrt(3.0f) - 0.0004f, 2e-5f) << "every point a corner";
    }
    EXPECT_EQ(hull.getNumPoints(), 8);
    EXPECT_EQ(createCollisionShape("CUBE.OBJ"), nullptr) << "the file name itself is case-sensitive";
}

// A mesh's hull is built once per file content: each caller still gets a shape of its own, and a
// file written again gives the hull of what it now holds.
TEST_F(CollisionShapeFactoryTest, AMeshReadAgainGivesAShapeOfItsOwnAndFollowsTheFile)
{
    useOwnFolder();
    write("cube.obj", cube);
    std::unique_ptr<btCollisionShape> first(createCollisionShape("cube.obj"));
    std::unique_ptr<btCollisionShape> second(createCollisionShape("cube.obj"));
    ASSERT_TRUE(first && second);
    // Both pointers are owned by a unique_ptr, so a shared shape would be deleted twice.
    ASSERT_NE(first.get(), second.get());
    first->setLocalScaling(btVector3(3, 3, 3));
    const auto& a = *static_cast<btConvexHullShape*>(first.get());
    const auto& b = *static_cast<btConvexHullShape*>(second.get());
    ASSERT_EQ(a.getNumPoints(), b.getNumPoints());
    for (int i = 0; i < a.getNumPoints(); ++i)
        EXPECT_EQ(a.getUnscaledPoints()[i], b.getUnscaledPoints()[i]);
    EXPECT_EQ(b.getLocalScaling(), btVector3(1, 1, 1)) << "scaling one shape leaves the other";

    // The same cube at twice the size: every coordinate 2 in place of 1.
    const std::string doubled = "v -2 -2 -2\nv 2 -2 -2\nv 2 2 -2\nv -2 2 -2\nv -2 -2 2\nv 2 -2 2\nv 2 2 2\n"
                                "v -2 2 2\n" +
                                std::string(std::strstr(cube, "f "));
    // The name stays the same and only the content changes, so a hull remembered by file name
    // alone would show up as the old size.
    write("cube.obj", doubled);
    std::unique_ptr<btCollisionShape> grown(createCollisionShape("cube.obj"));
    ASSERT_TRUE(grown);
    const auto& g = *static_cast<btConvexHullShape*>(grown.get());
    ASSERT_EQ(g.getNumPoints(), 8);
    // The corners move in by a fixed distance that does not grow with the mesh: 3.4641 - 0.0004
    // here.
    EXPECT_NEAR(g.getUnscaledPoints()[0].length(), 2.0f * std::sqrt(3.0f) - 0.0004f, 2e-5f);

    write("cube.obj", "v 0 0 0\n");
    EXPECT_EQ(createCollisionShape("cube.obj"), nullptr) << "a file that no longer holds a mesh gives no shape";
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
    // Bullet's bounds include the collision margin on both sides, so the height is compared
    // loosely, from 2.2 to 2.6.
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
    // A btCompoundShape does not delete its children, and the unique_ptr frees only the compound
    // itself.
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        delete compound.getChildShape(i);

    EXPECT_EQ(createCollisionShape("empty.bcs"), nullptr) << "a file without shapes";
}

TEST_F(CollisionShapeFactoryTest, MissingOrBrokenMeshFilesGiveNoShape)
{
    useOwnFolder();
    // Opened by its own path because the mesh folder now points to the test's folder.
    std::ifstream generated("..//Media//CollisionMeshes//twin0.bcs", std::ios::binary);
    const std::string twin((std::istreambuf_iterator<char>(generated)), {});
    // Without this, an unreadable source would give an empty half.bcs, and the test would pass
    // without trying a cut-off file.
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
    // The corners run 2 to 8, then 1, and round again, so each index names an existing vertex and
    // only the number of corners is unusual.
    for (int corner = 1; corner <= 40; ++corner)
        wideFace += " " + std::to_string(corner % 8 + 1);
    write("wideface.obj", wideFace + "\n");
    // The same face across the end of the first 4096 bytes the check reads at a time.
    std::string padded = std::string(cube) + "#";
    // Fills the comment line to 4090 bytes and ends it with a line break, so the wide face starts
    // at offset 4091 and runs over the 4096 boundary.
    padded += std::string(4090 - padded.size() % 4096, 'x') + "\n";
    write("widefaceacrossblocks.obj", padded + wideFace.substr(std::string(cube).size()) + "\n");
    for (const char* name : {"missing.obj", "missing.bcs", "half.bcs", "empty.obj", "points.obj", "faraway.obj", "junk.bcs",
                             "short.bcs", "text.bcs", "highbytes.obj", "wideface.obj", "widefaceacrossblocks.obj"})
        EXPECT_EQ(createCollisionShape(name), nullptr) << name;
    // The input with which the fuzzer found it.
    setCollisionMeshFolder(std::string(testPath(GAME_SOURCE_DIR)) + "/Tests/Fuzz/corpus-shapes/");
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

    // Scaling by 2 applies to the placements as well: the boxes at (-1, 5, 0) and (1, 5, 0) move
    // to x = -2 and 2 with y = 10, and the ball from z = 3 to 6.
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
        // The compound keeps plain pointers to its children, so deleting one here does not disturb
        // the later passes.
        delete flat.getChildShape(i);
    }
    EXPECT_EQ(boxes, 2);

}

TEST_F(CollisionShapeFactoryTest, BulletFileLayoutIsCheckedBeforeBulletReadsIt)
{
    const std::string sound = bulletFile(vectors);
    const std::string nameRunsOn = "BULLETf-v324" + chunk("DNA1", "SDNANAME" + bytesOf(int32_t(1)) + "*first", 1, 0, 1);
    Description unaligned;
    unaligned.names = {"*first", "*last", "m_floats[4]", "x"};
    unaligned.aligned = false;
    Description typePastTable, namePastTable, negativeType, fourBytePointers, longFields, holdsItself, otherStruct,
        shortFloat;
    // Each line below breaks one rule of the default tables: there are four types, so index 9
    // points past them, and three names, so index 3 is the first one too many.
    typePastTable.structs[1][0] = 9;
    namePastTable.structs[1][2] = 3;
    negativeType.structs[1][1] = -1;
    // Entry 2 is ListBase, and 8 bytes for its two pointers means pointers of 4 bytes each.
    fourBytePointers.lengths[2] = 8;
    // Five floats need 20 bytes, more than the 16 the struct is given.
    longFields.names[2] = "m_floats[5]";
    holdsItself.names.push_back("m_self");
    // Type 3 is the struct itself, and "m_self" has no star, so the struct would contain itself by
    // value and have no finite size.
    holdsItself.structs[1] = {3, 3, 3};
    otherStruct.types[3] = "btRigidBodyFloatData";
    shortFloat.lengths[1] = 2;
    std::string nameCountPastEnd = bulletFile(vectors);
    // The name count is the four bytes right after "SDNANAME"; it now claims 1000 names where the
    // table holds three.
    nameCountPastEnd.replace(nameCountPastEnd.find("SDNANAME") + 8, 4, bytesOf(int32_t(1000)));
    // 4 + 28 bytes keep the array at its proper 32, so the text "DNA1" among the data is all that
    // differs from the accepted file.
    std::string blockNameInData = bulletFile(chunk("ARAY", std::string("DNA1") + std::string(28, '\0'), 2, 1, 2));

    const struct
    {
        const char* what;
        std::string bytes;
        bool sound;
    } cases[] = {
        {"a description and an array", sound, true},
        {"the description alone", bulletFile(""), true},
        {"a cut-off file", sound.substr(0, sound.size() - 1), false},
        {"big-endian", "BULLETf-V324" + sound.substr(12), false},
        {"4-byte pointers", "BULLETf_v324" + sound.substr(12), false},
        {"no description", "BULLETf-v324" + vectors, false},
        {"a name without its terminator", nameRunsOn, false},
        {"a name count past the end", nameCountPastEnd, false},
        {"sections not 4-byte aligned", bulletFile(vectors, unaligned), false},
        {"a struct type past the types", bulletFile(vectors, typePastTable), false},
        {"a field name past the names", bulletFile(vectors, namePastTable), false},
        {"a negative field type", bulletFile(vectors, negativeType), false},
        {"4-byte pointers in the description", bulletFile(vectors, fourBytePointers), false},
        {"fields longer than their struct", bulletFile(vectors, longFields), false},
        {"a struct holding itself", bulletFile(vectors, holdsItself), false},
        {"a float of two bytes", bulletFile(vectors, shortFloat), false},
        {"a struct no shape is written with", bulletFile(vectors, otherStruct), false},
        {"a chunk struct index past the structs", bulletFile(chunk("ARAY", std::string(32, '\0'), 2, 2, 2)), false},
        {"a negative element count", bulletFile(chunk("ARAY", std::string(32, '\0'), 2, 1, -1)), false},
        {"more elements than the chunk holds", bulletFile(chunk("ARAY", std::string(32, '\0'), 2, 1, 3)), false},
        {"a chunk code of other data", bulletFile(chunk("RBDY", std::string(32, '\0'), 2, 1, 2)), false},
        {"a null old pointer", bulletFile(chunk("ARAY", std::string(32, '\0'), 0, 1, 2)), false},
        {"an old pointer twice", bulletFile(vectors + vectors), false},
        {"the description's name inside data", blockNameInData, false},
    };
    for (const auto& c : cases)
    {
        BulletFileCheck check;
        EXPECT_EQ(check.checkLayout(c.bytes.data(), c.bytes.size()), c.sound) << c.what << ": " << check.problem();
        // The check must give a reason exactly when it refuses a file.
        EXPECT_EQ(check.problem().empty(), c.sound) << c.what;
    }
}

TEST_F(CollisionShapeFactoryTest, BulletFilesOfEveryReadShapeKindLoad)
{
    useOwnFolder();
    const btVector3 centres[2] = {btVector3(0, 0, 0), btVector3(1, 0, 0)};
    const btScalar radii[2] = {0.5f, 0.25f};
    const btVector3 points[4] = {btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 0, 1)};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    shapes.emplace_back(new btSphereShape(0.5f));
    shapes.emplace_back(new btCapsuleShape(0.5f, 2.0f));
    shapes.emplace_back(new btCylinderShapeX(btVector3(1, 2, 3)));
    shapes.emplace_back(new btConeShape(1.0f, 2.0f));
    shapes.emplace_back(new btMultiSphereShape(centres, radii, 2));
    shapes.emplace_back(new btConvexHullShape(&points[0].x(), 4));
    shapes.emplace_back(new btStaticPlaneShape(btVector3(0, 1, 0), 2.0f));
    // Each pass rewrites the same file, so the type comparison also shows that the present content
    // was read and not that of the pass before.
    for (const auto& shape : shapes)
    {
        write("shape.bcs", serialized(*shape));
        std::unique_ptr<btCollisionShape> loaded(createCollisionShape("shape.bcs"));
        ASSERT_TRUE(loaded) << shape->getName();
        EXPECT_EQ(loaded->getShapeType(), shape->getShapeType()) << shape->getName();
    }
    // A name the file gives the shape is read (and freed with the importer).
    btBoxShape box(btVector3(1, 2, 3));
    write("named.bcs", serialized(box, "box"));
    std::unique_ptr<btCollisionShape> named(createCollisionShape("named.bcs"));
    ASSERT_TRUE(named);
    EXPECT_LT((halfExtents(named.get()) - btVector3(1, 2, 3)).length(), 1e-5f);

    // A triangle mesh brings mesh data the game does not read: no shape.
    btTriangleMesh mesh;
    mesh.addTriangle(points[0], points[1], points[2]);
    // The shape keeps a pointer to the mesh instead of a copy, so the mesh is declared first and
    // outlives it.
    btBvhTriangleMeshShape triangles(&mesh, true);
    write("triangles.bcs", serialized(triangles));
    EXPECT_EQ(createCollisionShape("triangles.bcs"), nullptr);
}

TEST_F(CollisionShapeFactoryTest, BulletFilesThatCrashedTheReaderGiveNoShape)
{
    // Found by hand and by the fuzzer: type descriptions read past their chunk or their tables,
    // arrays shorter than their shape says, pointers to no chunk, a compound inside itself, a
    // compound child that Bullet leaves in the file's bytes, unaligned.
    setCollisionMeshFolder(std::string(testPath(GAME_SOURCE_DIR)) + "/Tests/Fuzz/corpus-shapes/");
    for (const char* name : {"DescriptionNameCountPastTheEnd.bcs", "DescriptionStructTypePastTheTypes.bcs",
                             "DescriptionFieldNamePastTheNames.bcs", "ChunkStructIndexPastTheStructs.bcs",
                             "HullWithMorePointsThanItsArray.bcs", "HullPointsPointerToNoChunk.bcs",
                             "CompoundHoldingItself.bcs", "CompoundChildInTheFileBytes.bcs"})
        EXPECT_EQ(createCollisionShape(name), nullptr) << name;
}
