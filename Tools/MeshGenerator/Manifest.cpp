/*
 * Turns the XML media manifest into plain mesh, collision and texture entries, and groups a mesh's
 * sub-meshes for drawing. Attribute readers write into fields that already hold a default, so
 * defaults flow from the structs to a mesh element and on to its sub-mesh elements. Trouble inside
 * an entry is appended to a shared list of problem texts and reading goes on; an unreadable file
 * or a missing root element stops the load. Element pointers belong to the XML document, which
 * lives only as long as the load call.
 */
#include "Manifest.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>
#include <limits>
#include <set>

namespace
{


// Reads a float attribute with "%f"; a missing or unparsable value keeps the target.
void readFloat(const XmlElement* element, const char* name, float& target)
{
  element->queryFloatAttribute(name, &target);
}

void readInt(const XmlElement* element, const char* name, int& target)
{
  element->queryIntAttribute(name, &target);
}

void readString(const XmlElement* element, const char* name, std::string& target)
{
  element->queryStringAttribute(name, &target);
}

// "Size" reads SizeX, SizeY and SizeZ. Each component is read on its own, so an element can
// override one axis and keep the other two from the target.
void readVector(const XmlElement* element, const std::string& name, std::array<float, 3>& target)
{
  readFloat(element, (name + "X").c_str(), target[0]);
  readFloat(element, (name + "Y").c_str(), target[1]);
  readFloat(element, (name + "Z").c_str(), target[2]);
}

bool readColour(const XmlElement* element, std::array<float, 4>& colour)
{
  // Alpha alone does not count as a colour, though it is still stored below.
  const bool present = element->attribute("ColourR") || element->attribute("ColourG") || element->attribute("ColourB");
  readFloat(element, "ColourR", colour[0]);
  readFloat(element, "ColourG", colour[1]);
  readFloat(element, "ColourB", colour[2]);
  readFloat(element, "ColourA", colour[3]);
  return present;
}

void readShape(const XmlElement* element, ShapeParameters& shape, const std::string& owner,
               std::vector<std::string>& problems, bool bulletFile = false)
{
  readString(element, "Shape", shape.shape);
  readVector(element, "Size", shape.size);
  readVector(element, "Offset", shape.offset);
  // The axis is read into a copy so that an unknown one never reaches the shape, and the message
  // can name both the rejected value and the one kept.
  std::string axis = shape.axis;
  readString(element, "Axis", axis);
  if (isKnownAxis(axis))
    shape.axis = axis;
  else
    problems.push_back(owner + ": axis \"" + axis + "\" is not one of X, Y, Z, -X, -Y, -Z; the axis stays " + shape.axis);
  readInt(element, "Detail", shape.detail);
  readInt(element, "CrossDetail", shape.crossDetail);
  readFloat(element, "Ratio", shape.ratio);
  // The seed passes through a signed int, so a negative value wraps: -1 becomes 4294967295.
  int seed = static_cast<int>(shape.seed);
  readInt(element, "Seed", seed);
  shape.seed = static_cast<std::uint32_t>(seed);
  // "Compound" and "None" are accepted only when the caller says the entry is a Bullet file. An
  // unknown name is reported but stays in the shape.
  const bool bulletKeyword = shape.shape == "Compound" || shape.shape == "None";
  if (!isKnownShape(shape.shape) && !(bulletFile && bulletKeyword))
    problems.push_back(owner + ": unknown shape \"" + shape.shape + "\"; a box is built");
}

// The first "Number" children of a list element, as the game's list convention says.
std::vector<const XmlElement*> listChildren(const XmlElement* root, const char* listName, const char* childName,
                                            std::vector<std::string>& problems)
{
  std::vector<const XmlElement*> children;
  const XmlElement* list = root->firstChildElement(listName);
  if (!list)
    return children;
  // With no usable "Number" the count stays -1: every child is read, and the mismatch is reported
  // afterwards. A count of 5 with three children returns three and reports it too.
  int number = -1;
  readInt(list, "Number", number);
  for (const XmlElement* child = list->firstChildElement(childName); child;
       child = child->nextSiblingElement(childName))
  {
    if (number >= 0 && static_cast<int>(children.size()) == number)
      break;
    children.push_back(child);
  }
  if (number != static_cast<int>(children.size()))
    problems.push_back(std::string(listName) + ": \"Number\" is " + std::to_string(number) + " but " +
                       std::to_string(children.size()) + " entries were read");
  return children;
}
// The "Lod" children of a mesh: each must lower the detail of every sub-mesh and the pixel area
// of the level before it; a level that does not is reported and left out.
void readLodLevels(const XmlElement* element, MeshEntry& mesh, std::vector<std::string>& problems)
{
  // The bound for the first level is the largest detail among the sub-meshes, so they must be read
  // before this runs. Without sub-meshes it is 0 and no level can pass.
  int previousDetail = 0;
  for (const SubMeshEntry& sub : mesh.subMeshes)
    previousDetail = std::max(previousDetail, sub.shape.detail);
  float previousArea = std::numeric_limits<float>::max();
  for (const XmlElement* lod = element->firstChildElement("Lod"); lod; lod = lod->nextSiblingElement("Lod"))
  {
    LodLevel level;
    readInt(lod, "Detail", level.detail);
    readFloat(lod, "PixelArea", level.pixelArea);
    // Writing the area test as a negated comparison also rejects NaN.
    if (level.detail < 2 || level.detail >= previousDetail || !(level.pixelArea > 0.0f) ||
        level.pixelArea >= previousArea)
    {
      problems.push_back(mesh.name + ": a level of detail needs a detail from 2 to " + std::to_string(previousDetail - 1) +
                         " and a pixel area above 0 and below the previous level's; the level is left out");
      continue;
    }
    mesh.lodLevels.push_back(level);
    // Only an accepted level tightens the bounds. After detail 16 at area 5000, a level of 16 at
    // 1000 is left out, and 8 at 1000 still passes.
    previousDetail = level.detail;
    previousArea = level.pixelArea;
  }
}
} // namespace

bool CollisionEntry::isBulletFile() const
{
  // The match is case-sensitive, and a name that is just ".bcs" does not count.
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".bcs") == 0;
}

// Entries are appended to the manifest without clearing it first. A true result means only that
// the file and its root were read, so callers must look at the problems as well.
bool loadManifest(const std::string& path, Manifest& manifest, std::string& error,
                  std::vector<std::string>& problems)
{
  XmlDocument document(path);
  if (!document.loadFile(path))
  {
    error = "cannot read manifest \"" + path + "\": " + document.errorDesc();
    return false;
  }
  const XmlElement* root = document.firstChildElement("MESHES");
  if (!root)
  {
    error = "manifest \"" + path + "\" has no MESHES root element";
    return false;
  }

  // One set serves all three lists, so a texture sharing a mesh's name is reported too. Duplicates
  // are still added to the manifest.
  std::set<std::string> names;
  auto checkName = [&](const std::string& name, const char* kind) {
    if (name.empty())
      problems.push_back(std::string(kind) + " without a name");
    else if (!names.insert(name).second)
      problems.push_back(std::string(kind) + " \"" + name + "\" is listed twice");
  };

  for (const XmlElement* element : listChildren(root, "MeshList", "Mesh", problems))
  {
    MeshEntry mesh;
    readString(element, "Name", mesh.name);
    checkName(mesh.name, "mesh");
    // The mesh's own shape attributes are the defaults of its sub-meshes.
    SubMeshEntry defaults;
    readShape(element, defaults.shape, mesh.name, problems);
    defaults.hasColour = readColour(element, defaults.colour);
    for (const XmlElement* sub = element->firstChildElement("SubMesh"); sub; sub = sub->nextSiblingElement("SubMesh"))
    {
      SubMeshEntry entry = defaults;
      readString(sub, "Material", entry.material);
      if (entry.material.empty())
        problems.push_back(mesh.name + ": sub-mesh without a material");
      ShapeParameters shape = entry.shape;
      std::vector<std::string> ignored; // the mesh's own shape was already checked
      // A sub-mesh that names neither shape nor axis inherits values already reported for the
      // mesh, so its messages go to the discarded list.
      readShape(sub, shape, mesh.name, sub->attribute("Shape") || sub->attribute("Axis") ? problems : ignored);
      entry.shape = shape;
      // readColour must stay on the left of the "or": with the operands swapped, a mesh that has a
      // colour would short-circuit the call and the sub-mesh's own channels would not be read.
      entry.hasColour = readColour(sub, entry.colour) || entry.hasColour;
      mesh.subMeshes.push_back(entry);
    }
    if (mesh.subMeshes.empty())
      problems.push_back(mesh.name + ": no sub-mesh");
    readLodLevels(element, mesh, problems);
    manifest.meshes.push_back(mesh);
  }

  for (const XmlElement* element : listChildren(root, "CollisionMeshList", "CollisionMesh", problems))
  {
    CollisionEntry entry;
    readString(element, "Name", entry.name);
    checkName(entry.name, "collision mesh");
    // The name must be read before this, since its ending decides which shape names are accepted.
    readShape(element, entry.shape, entry.name, problems, entry.isBulletFile());
    for (const XmlElement* part = element->firstChildElement("Part"); part; part = part->nextSiblingElement("Part"))
    {
      // Each part starts from fresh defaults and inherits nothing from the entry's shape, unlike a
      // sub-mesh.
      ShapeParameters shape;
      readShape(part, shape, entry.name, problems);
      entry.parts.push_back(shape);
    }
    if (entry.shape.shape == "Compound" && entry.parts.empty())
      problems.push_back(entry.name + ": a compound without parts");
    manifest.collisionMeshes.push_back(entry);
  }

  for (const XmlElement* element : listChildren(root, "TextureList", "Texture", problems))
  {
    TextureEntry entry;
    readString(element, "Name", entry.name);
    checkName(entry.name, "texture");
    readString(element, "Pattern", entry.pattern);
    readInt(element, "Width", entry.width);
    readInt(element, "Height", entry.height);
    readColour(element, entry.colour);
    int seed = 0;
    readInt(element, "Seed", seed);
    entry.seed = static_cast<std::uint32_t>(seed);
    std::string text;
    readString(element, "Text", text);
    // Empty lines are kept: "A||B" gives "A", "" and "B", and "A|" gives "A" and "", because start
    // may equal the text's size for one last pass. Empty text gives no lines.
    for (std::size_t start = 0; !text.empty() && start <= text.size();)
    {
      // When no bar is left, find returns npos, and the minimum turns that into the end of the
      // text.
      const std::size_t end = std::min(text.find('|', start), text.size());
      entry.textLines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    readFloat(element, "TextTop", entry.textTop);
    readInt(element, "TextScale", entry.textScale);
    entry.textScale = std::clamp(entry.textScale, 1, 16);
    if (entry.width < 1 || entry.height < 1 || entry.width > 4096 || entry.height > 4096)
    {
      problems.push_back(entry.name + ": size " + std::to_string(entry.width) + " x " + std::to_string(entry.height) +
                         " is out of range; 64 x 64 is used");
      // Both sides are replaced even if one was valid, so 5000 x 128 becomes 64 x 64.
      entry.width = entry.height = 64;
    }
    manifest.textures.push_back(entry);
  }
  return true;
}

// Only neighbours are merged: materials A, A, B, A with equal colour flags give three sections, of
// two, one and one entries. The pointers refer into mesh.subMeshes, so the mesh must outlive the
// result and that vector must not be resized meanwhile.
std::vector<std::vector<const SubMeshEntry*>> drawnSections(const MeshEntry& mesh)
{
  std::vector<std::vector<const SubMeshEntry*>> sections;
  for (const SubMeshEntry& sub : mesh.subMeshes)
  {
    // A section is created with its first entry, so the inner back() never meets an empty vector.
    const SubMeshEntry* last = sections.empty() ? nullptr : sections.back().back();
    if (last && last->material == sub.material && last->hasColour == sub.hasColour)
      sections.back().push_back(&sub);
    else
      sections.push_back({&sub});
  }
  return sections;
}
