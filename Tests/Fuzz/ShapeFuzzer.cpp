// libFuzzer target for collision mesh files: any bytes, read as a Bullet shape file (when they
// begin with "BULLET") or as a Wavefront mesh, give a shape or none; a shape can be scaled,
// measured and deleted with every child its caller owns, and nothing reads outside the file.
// The seeds are the generated collision meshes.

#include "GameEngine/Managers/Subsystems/Physics/CollisionShapeFactory.h"

#include <btBulletCollisionCommon.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::filesystem::path temporary =
        std::filesystem::temp_directory_path() / ("shape-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(temporary);
    folder = temporary.string() + "/";
    setCollisionMeshFolder(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool bullet = size >= 6 && std::memcmp(data, "BULLET", 6) == 0;
    const std::string name = bullet ? "shape.bcs" : "shape.obj";
    std::ofstream(folder + name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    btCollisionShape* shape = createCollisionShape(name);
    if (!shape)
        return 0;
    shape->setLocalScaling(btVector3(2.0f, 0.5f, 1.0f));
    btVector3 low, high;
    shape->getAabb(btTransform::getIdentity(), low, high);
    if (shape->isCompound())
    {
        btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            delete compound->getChildShape(i);
    }
    delete shape;
    return 0;
}
