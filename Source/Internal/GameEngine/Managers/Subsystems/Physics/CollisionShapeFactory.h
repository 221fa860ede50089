#pragma once
// Collision shapes by name, as "CollisionModelFileName" gives them: one of ten built-in shape
// keywords with unit sizes, or a collision mesh under "..//Media//CollisionMeshes//" (a
// Wavefront ".obj" turned into its convex hull, or the first shape of a Bullet ".bcs" file).
// Every call builds a new shape that the caller owns and scales; a mesh's hull is built once per
// file content and scale, and its points copied into each later shape.

#include <string>

class btCollisionShape;
class btConvexHullShape;
class btVector3;

// A new shape for the name, or null for a name that is no keyword and no loadable mesh.
btCollisionShape* createCollisionShape(const std::string& name);
// Whether the name is a collision mesh (".obj" or ".bcs") that is not in the mesh folder; such a
// name gives no shape, and the object that names it no body.
bool isMissingCollisionMesh(const std::string& name);
// Chooses the mesh reader by the name's last four characters in lower case.
btCollisionShape* loadCollisionMeshShape(const std::string& name);
// The convex hull of a Wavefront mesh, pulled 0.0004 units in at vertices farther out than that.
btConvexHullShape* loadWavefrontShape(const std::string& name, const btVector3& scale);
// The first collision shape of a Bullet file, scaled.
btCollisionShape* loadBulletShapeFile(const std::string& name, const btVector3& scale);

// Where collision meshes are read from; tests point it elsewhere. Default
// "..//Media//CollisionMeshes//".
void setCollisionMeshFolder(const std::string& folder);
const std::string& getCollisionMeshFolder();
