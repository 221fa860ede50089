#include "GameEngine/Managers/Subsystems/Physics/CollisionShapeFactory.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletWorldImporter/btBulletWorldImporter.h>
#include <ConvexDecomposition/cd_wavefront.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cctype>
#include <new>
#include <set>

namespace
{
std::string& meshFolder()
{
    static std::string folder = "..//Media//CollisionMeshes//";
    return folder;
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
    ConvexDecomposition::WavefrontObj reader;
    if (reader.loadObj((meshFolder() + name).c_str()) == 0 || !reader.mIndices || !reader.mVertices)
        return nullptr;

    // The hull is built at a hundred times the size and brought back afterwards; the vertices
    // are pulled in by the hull builder's margin first, so the hull does not grow by it.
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
        // A face naming a vertex the file does not have is left out.
        if (std::any_of(corners, corners + 3, [&](int i) { return i < 0 || i >= reader.mVertexCount; }))
            continue;
        mesh.addTriangle(vertex(corners[0]), vertex(corners[1]), vertex(corners[2]));
    }
    if (mesh.getNumTriangles() == 0)
        return nullptr;

    btConvexTriangleMeshShape meshShape(&mesh);
    btShapeHull hull(&meshShape);
    hull.buildHull(meshShape.getMargin());
    btConvexHullShape* shape = new btConvexHullShape();
    for (int i = 0; i < hull.numVertices(); ++i)
        shape->addPoint(hull.getVertexPointer()[i] * 0.01f, false);
    shape->recalcLocalAabb();
    return shape;
}

btCollisionShape* loadBulletShapeFile(const std::string& name, const btVector3& scale)
{
    btBulletWorldImporter importer(nullptr);
    if (!importer.loadFile((meshFolder() + name).c_str()) || importer.getNumCollisionShapes() < 1)
        return nullptr;
    btCollisionShape* shape = importer.getCollisionShapeByIndex(0);
    // The caller owns the first shape (and a compound's children with it); the file's other
    // shapes would be nobody's, so they go now.
    std::set<btCollisionShape*> kept{shape};
    if (shape->isCompound())
    {
        btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            kept.insert(compound->getChildShape(i));
    }
    for (int i = 1; i < importer.getNumCollisionShapes(); ++i)
        if (!kept.count(importer.getCollisionShapeByIndex(i)))
            delete importer.getCollisionShapeByIndex(i);
    shape->setLocalScaling(scale);
    return shape;
}
