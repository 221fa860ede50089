#include "GameEngine/Managers/Subsystems/Physics/CollisionShapeFactory.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletFileLoader/btBulletFile.h>
#include <BulletWorldImporter/btBulletWorldImporter.h>
#include <ConvexDecomposition/cd_wavefront.h>
#include <btBulletCollisionCommon.h>

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Physics/BulletFileCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

namespace
{
std::string& meshFolder()
{
    static std::string folder = "..//Media//CollisionMeshes//";
    return folder;
}

// Every asteroid of a field names one of a few mesh files, and a hull took a good part of a
// field's set-up to build: each file's hull is built once, and later shapes copy its points. The
// key is the file's bytes with the scale, so a file written again gets a hull of its own. A few
// dozen kinds are kept; beyond that the store starts afresh.
class HullStore
{
public:
    bool find(const std::string& bytes, const btVector3& scale, std::vector<btVector3>& points)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = hulls.find(key(bytes, scale));
        if (found == hulls.end())
            return false;
        points = found->second;
        return true;
    }

    void keep(const std::string& bytes, const btVector3& scale, std::vector<btVector3> points)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (hulls.size() >= maximumKinds)
            hulls.clear();
        hulls[key(bytes, scale)] = std::move(points);
    }

private:
    using Key = std::tuple<std::string, btScalar, btScalar, btScalar>;
    static Key key(const std::string& bytes, const btVector3& scale)
    {
        return Key(bytes, scale.x(), scale.y(), scale.z());
    }

    static constexpr size_t maximumKinds = 32;
    std::mutex mutex;
    std::map<Key, std::vector<btVector3>> hulls;
};

HullStore& hullStore()
{
    static HullStore store;
    return store;
}

// A mesh file's bytes, or nothing for a file that cannot be read or is too large to keep.
std::string meshFileBytes(const std::string& path)
{
    constexpr std::streamoff largestKept = 1 << 20;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::string();
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > largestKept)
        return std::string();
    std::string bytes(static_cast<size_t>(size), '\0');
    file.seekg(0);
    if (!file.read(&bytes[0], size))
        return std::string();
    return bytes;
}

btConvexHullShape* shapeOfPoints(const std::vector<btVector3>& points)
{
    btConvexHullShape* shape = new btConvexHullShape();
    for (const btVector3& point : points)
        shape->addPoint(point, false);
    shape->recalcLocalAabb();
    return shape;
}

// The directions btShapeHull samples a shape's support points in.
class SampledHull : public btShapeHull
{
public:
    using btShapeHull::getUnitSpherePoints;
};

// Whether the points btShapeHull would take from the shape span a volume. Bullet's hull library
// reads a null pointer when they all lie in one plane (or on a line, or at one point), which a
// damaged mesh file can make: such a mesh gets no hull.
bool supportPointsSpanVolume(const btConvexShape& shape)
{
    constexpr int sampleCount = 42; // the unit sphere points of btShapeHull's normal resolution
    const btVector3* directions = SampledHull::getUnitSpherePoints();
    std::vector<btVector3> points;
    for (int i = 0; i < sampleCount; ++i)
    {
        const btVector3 p = shape.localGetSupportingVertexWithoutMargin(directions[i]);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return false;
        points.push_back(p);
    }
    const auto farthest = [&points](auto distance) {
        return *std::max_element(points.begin(), points.end(), [&distance](const btVector3& a, const btVector3& b) {
            return distance(a) < distance(b);
        });
    };
    const btVector3 a = points.front();
    const btVector3 b = farthest([&a](const btVector3& p) { return (p - a).length2(); });
    const btScalar size = (b - a).length();
    // Flatter than a thousandth of its size counts as flat.
    const btScalar least = size * btScalar(0.001);
    if (size <= btScalar(0))
        return false;
    const btVector3 line = (b - a) / size;
    const btVector3 c = farthest([&](const btVector3& p) { return line.cross(p - a).length2(); });
    const btVector3 normal = line.cross(c - a);
    if (normal.length() <= least)
        return false;
    const btVector3 unitNormal = normal.normalized();
    const btVector3 d = farthest([&](const btVector3& p) { return btFabs(unitNormal.dot(p - a)); });
    return btFabs(unitNormal.dot(d - a)) > least;
}

// Bullet's Wavefront reader keeps the corners of a face in a fixed array of 32 on the stack: a face
// of 33 corners or more overwrites the stack (measured), and it splits a line at every byte above
// 127 as at a blank, so a short line of such bytes is a face of many corners. A mesh file is read
// only when it is plain text and no line has more separators (runs of blanks, punctuation other
// than the number signs and the point) than a face of 30 corners needs.
constexpr int maximumLineSeparators = 30;

bool isPlainMeshText(const std::string& path)
{
    // Read in blocks: every asteroid of a field reads its mesh file, and a stream read a
    // character at a time took a fifth of the time a mesh shape takes to build.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return true; // the reader says itself that there is nothing to read
    int separators = 0;
    bool inBlanks = false;
    char block[4096];
    size_t length = 0;
    while ((length = std::fread(block, 1, sizeof(block), file.get())) > 0)
    {
        for (size_t i = 0; i < length; ++i)
        {
            const unsigned char c = static_cast<unsigned char>(block[i]);
            if (c == '\n')
            {
                separators = 0;
                inBlanks = false;
                continue;
            }
            if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\r'))
                return false;
            const bool blank = c == ' ' || c == '\t' || c == '\r';
            if ((blank && !inBlanks) || (std::ispunct(c) && c != '.' && c != '-' && c != '+'))
                ++separators;
            inBlanks = blank;
            if (separators > maximumLineSeparators)
                return false;
        }
    }
    return true;
}

// The importer keeps the names it copies until it deletes every object it made; the shapes
// go to the caller, the names go with the importer.
class ShapeImporter : public btBulletWorldImporter
{
public:
    ShapeImporter() : btBulletWorldImporter(nullptr) {}
    ~ShapeImporter() override
    {
        for (int i = 0; i < m_allocatedNames.size(); ++i)
            delete[] m_allocatedNames[i];
    }
};

// Whether a compound holds another compound or the same shape twice.
bool holdsCompound(const btCompoundShape* compound)
{
    std::set<const btCollisionShape*> seen;
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const btCollisionShape* child = compound->getChildShape(i);
        if (!child || child->isCompound() || !seen.insert(child).second)
            return true;
    }
    return false;
}

// Adds the leaves under a compound to the flat compound, placed and scaled as the nesting places
// them. A shape met a second time (a file may name one twice, or a compound inside itself) is
// left out, so that no shape ends up with two owners.
void gatherLeaves(const btCompoundShape* compound, const btTransform& place, const btVector3& scaling,
                  btCompoundShape* flat, std::set<const btCollisionShape*>& used, int depth)
{
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        btCollisionShape* child = const_cast<btCollisionShape*>(compound->getChildShape(i));
        if (!child || !used.insert(child).second)
            continue;
        btTransform local = compound->getChildTransform(i);
        local.setOrigin(local.getOrigin() * scaling);
        const btTransform at = place * local;
        if (child->isCompound())
        {
            if (depth < 16)
                gatherLeaves(static_cast<const btCompoundShape*>(child), at, scaling * child->getLocalScaling(), flat,
                             used, depth + 1);
            continue;
        }
        if (scaling != btVector3(1, 1, 1))
            child->setLocalScaling(child->getLocalScaling() * scaling);
        flat->addChildShape(at, child);
    }
}

// A new compound holding every leaf of the nesting at its place; the compounds of the nesting
// (the first one too) are left to the caller to delete, their leaves not with them.
btCompoundShape* flattenCompound(const btCompoundShape* compound)
{
    btCompoundShape* flat = new btCompoundShape();
    std::set<const btCollisionShape*> used{compound};
    gatherLeaves(compound, btTransform::getIdentity(), compound->getLocalScaling(), flat, used, 0);
    return flat;
}

// Shapes are allocated 16-byte aligned (Bullet's own operator new of the shape classes).
btCollisionShape* createKeywordShape(const std::string& name)
{
    if (name == "COMPOUND")
        return new btCompoundShape();
    if (name == "BOX")
        return new btBoxShape(btVector3(0.2f, 0.2f, 1.0f));
    if (name == "CONE")
        return new btConeShapeZ(1.0f, 2.0f);
    if (name == "CYLINDER")
        return new btCylinderShape(btVector3(1.0f, 1.0f, 1.0f));
    if (name == "SPHEROID")
        return new btSphereShape(1.0f);
    if (name == "MULTISPHEROID")
    {
        const btVector3 centre(0, 0, 0);
        const btScalar radius = 1.0f;
        btMultiSphereShape* shape = new btMultiSphereShape(&centre, &radius, 1);
        shape->setLocalScaling(btVector3(1, 1, 1));
        return shape;
    }
    if (name == "CUBOID")
        return new btBoxShape(btVector3(1.0f, 1.0f, 1.0f));
    if (name == "LENSOID")
        return new btBoxShape(btVector3(0.7f, 0.35f, 0.7f));
    if (name == "AMORPHOID")
        return new btBoxShape(btVector3(0.6f, 0.6f, 0.8f));
    if (name == "ALTAROID")
        return new btBoxShape(btVector3(1.0f, 2.44f, 1.0f));
    return nullptr;
}
}

void setCollisionMeshFolder(const std::string& folder)
{
    meshFolder() = folder;
}

const std::string& getCollisionMeshFolder()
{
    return meshFolder();
}

btCollisionShape* createCollisionShape(const std::string& name)
{
    if (btCollisionShape* shape = createKeywordShape(name))
        return shape;
    return loadCollisionMeshShape(name);
}

bool isMissingCollisionMesh(const std::string& name)
{
    if (name.size() <= 3)
        return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (extension == ".obj" || extension == ".bcs") && !std::ifstream(meshFolder() + name).good();
}

btCollisionShape* loadCollisionMeshShape(const std::string& name)
{
    if (name.size() <= 3)
        return nullptr;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const btVector3 unit(1, 1, 1);
    if (extension == ".obj")
        return loadWavefrontShape(name, unit);
    if (extension == ".bcs")
        return loadBulletShapeFile(name, unit);
    return nullptr;
}

btConvexHullShape* loadWavefrontShape(const std::string& name, const btVector3& scale)
{
    const std::string path = meshFolder() + name;
    const std::string bytes = meshFileBytes(path);
    std::vector<btVector3> points;
    if (!bytes.empty() && hullStore().find(bytes, scale, points))
        return shapeOfPoints(points);
    if (!isPlainMeshText(path))
    {
        logLine("Collision mesh \"" + path + "\" is no plain mesh text (bytes outside ASCII or a line of more than " +
                    std::to_string(maximumLineSeparators) + " separators): no shape",
                1);
        return nullptr;
    }
    ConvexDecomposition::WavefrontObj reader;
    if (reader.loadObj(path.c_str()) == 0 || !reader.mIndices || !reader.mVertices)
        return nullptr;

    // The hull is built at a hundred times the size and brought back afterwards, its vertices
    // pulled 0.04 units (0.0004 at the mesh's size) towards the centre.
    constexpr btScalar margin = 0.04f;
    auto vertex = [&](int index) {
        const float* v = reader.mVertices + 3 * index;
        btVector3 p = btVector3(v[0], v[1], v[2]) * scale * 100.0f;
        const btScalar distance = p.length();
        if (distance > margin)
            p *= (distance - margin) / distance;
        return p;
    };
    btTriangleMesh mesh;
    for (int t = 0; t < reader.mTriCount; ++t)
    {
        const int* corners = reader.mIndices + 3 * t;
        // A face naming a vertex the file does not have, or one without area (the reader makes
        // those of faces it cannot read), is left out.
        if (std::any_of(corners, corners + 3, [&](int i) { return i < 0 || i >= reader.mVertexCount; }))
            continue;
        const btVector3 a = vertex(corners[0]), b = vertex(corners[1]), c = vertex(corners[2]);
        if ((b - a).cross(c - a).fuzzyZero())
            continue;
        mesh.addTriangle(a, b, c);
    }
    if (mesh.getNumTriangles() == 0)
        return nullptr;

    btConvexTriangleMeshShape meshShape(&mesh);
    // The hull takes the mesh's own vertices, not points grown by a collision margin.
    meshShape.setMargin(0.0f);
    if (!supportPointsSpanVolume(meshShape))
    {
        logLine("Collision mesh \"" + path + "\" is flat (its points lie in one plane): no shape", 1);
        return nullptr;
    }
    btShapeHull hull(&meshShape);
    hull.buildHull(meshShape.getMargin());
    for (int i = 0; i < hull.numVertices(); ++i)
        points.push_back(hull.getVertexPointer()[i] * 0.01f);
    if (!bytes.empty())
        hullStore().keep(bytes, scale, points);
    return shapeOfPoints(points);
}

btCollisionShape* loadBulletShapeFile(const std::string& name, const btVector3& scale)
{
    const std::string path = meshFolder() + name;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Bullet's reader trusts the file: it is handed only a file whose layout and type description
    // it can read within the bytes, and its shapes are converted only when their data is whole.
    // The buffer holds zero bytes after the file, where Bullet's scans may look a few bytes on.
    const size_t size = bytes.size();
    bytes.resize(size + BulletFileCheck::padding, 0);
    BulletFileCheck check;
    if (!check.checkLayout(bytes.data(), size))
    {
        logLine("Collision mesh \"" + path + "\" is no complete Bullet file (" + check.problem() + "): no shape", 1);
        return nullptr;
    }
    bParse::btBulletFile parsed(bytes.data(), static_cast<int>(size));
    if (parsed.getFlags() & bParse::FD_OK)
        parsed.parse(0);
    if (!check.checkShapes(parsed))
    {
        logLine("Collision mesh \"" + path + "\" holds shapes the game cannot read (" + check.problem() + "): no shape", 1);
        return nullptr;
    }
    ShapeImporter importer;
    if (!importer.convertAllObjects(&parsed) || importer.getNumCollisionShapes() < 1)
        return nullptr;
    btCollisionShape* shape = importer.getCollisionShapeByIndex(0);
    if (!shape)
        return nullptr;
    // The caller owns the first shape (and a compound's children with it); nested compounds
    // are flattened into it, so that every shape the caller gets is the first one or one of its
    // direct children. The file's other shapes would be nobody's, so they go now.
    std::set<btCollisionShape*> kept{shape};
    if (shape->isCompound())
    {
        btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
        if (holdsCompound(compound))
        {
            logLine("Collision mesh \"" + path + "\" nests compound shapes: they are merged into the first", 2);
            compound = flattenCompound(compound);
            shape = compound;
            kept = {shape};
        }
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            kept.insert(compound->getChildShape(i));
    }
    for (int i = 0; i < importer.getNumCollisionShapes(); ++i)
        if (!kept.count(importer.getCollisionShapeByIndex(i)))
            delete importer.getCollisionShapeByIndex(i);
    shape->setLocalScaling(scale);
    return shape;
}
