/*
 * Turns a caption into textured glyph quads, uploads them as vertex buffers and hands them to
 * OGRE's render queue. Changes to caption, font or layout raise flags, and refreshGeometry works
 * through these in a fixed order: layout, upload, colours. The layout stays in plain memory, so
 * one thread may lay out and another upload later. Placement is kept apart from the geometry:
 * getWorldTransforms reads offsets, mirroring and camera afresh on each call. The font has to be
 * set before the material, which is a clone of the font's own.
 */
#include "GameEngine/Scene/MovableText.h"

#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/SceneChange.h"

#include <OgreCamera.h>
#include <OgreFont.h>
#include <OgreFontManager.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreNode.h>
#include <OgreRenderQueue.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <mutex>

namespace
{
// A text that faces the camera is always seen from the front. One that keeps its node's
// orientation reads from its front only: from behind, its glyphs are culled, so that a prompter's
// mirrored back copy (which reads from behind) does not show reversed beside the front one.
void applyFaceCulling(const Ogre::MaterialPtr& material, bool faceCamera)
{
    // The material is null while no font has loaded; setupMaterial calls this again once it has a
    // clone, so the choice is not lost.
    if (material && !faceCamera)
        material->setCullingMode(Ogre::CULL_CLOCKWISE);
}
// Texts are changed by the logic thread (captions, colours, offsets of prompters on logic steps)
// while the render thread lays them out and reads their transforms in its render-queue pass:
// both sides take this lock, once per call (the private helpers run under the caller's lock).
std::mutex textMutex;

// Makes the object and material names distinct. The constructor reads it twice before raising it,
// so both names of one text carry the same number.
unsigned int textCounter = 0;

constexpr Ogre::UTFString::unicode_char carriageReturn = 0x0D;
constexpr Ogre::UTFString::unicode_char nextLine = 0x85;
constexpr Ogre::UTFString::unicode_char lineFeed = 0x0A;
constexpr Ogre::UTFString::unicode_char blank = 0x20;
// Positions and colours sit in separate buffers, so a colour change rewrites the colours alone and
// leaves the glyph vertices as they are.
constexpr unsigned short positionBinding = 0;
constexpr unsigned short colourBinding = 1;
// Where an outlined rim copy sets off its extra glyphs, in steps of the outline's width: eight
// round the glyph at the full width and eight more at each of two thirds and a third of it, so
// that a text a few pixels high, whose strokes are a pixel wide, has a closed rim right under and
// round them, not a ring of copies with the lit scene showing through between.
constexpr float outlineRings[3] = {1.0f, 0.67f, 0.33f};
// The outline's width, in character heights.
constexpr float outlineWidth = 0.4f;
// The diagonals use 0.7, close to 1/√2, so all eight steps have a length of about 1 and each ring
// is nearly round.
constexpr float outlineSteps[8][2] = {{-1.0f, 0.0f},   {1.0f, 0.0f},   {0.0f, -1.0f},  {0.0f, 1.0f},
                                      {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}, {0.7f, 0.7f}};

bool isLineBreak(Ogre::UTFString::unicode_char c)
{
    return c == carriageReturn || c == nextLine || c == lineFeed;
}

// Gives a loaded font that has a material, or null when there is no font manager, the name is
// unknown or loading throws. Callers need no exception handling of their own.
std::shared_ptr<Ogre::Font> loadFont(const std::string& name)
{
    Ogre::FontManager* manager = Ogre::FontManager::getSingletonPtr();
    if (!manager)
        return nullptr;
    // A game font whose build was put off until it is needed is built now, as it always is.
    buildDeferredFont(name);
    Ogre::FontPtr font = manager->getByName(name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (!font)
        return nullptr;
    try
    {
        font->load();
    }
    catch (const Ogre::Exception& error)
    {
        logLine("MovableText: font \"" + name + "\" does not load: " + error.getDescription(), 1);
        return nullptr;
    }
    // A font without a material counts as a failure, because setupMaterial clones that material
    // without checking it.
    return font->getMaterial() ? font : nullptr;
}

// A font to stand in for one that does not exist: "Latin" first, else any font that loads.
std::shared_ptr<Ogre::Font> loadFallbackFont()
{
    if (std::shared_ptr<Ogre::Font> font = loadFont("Latin"))
        return font;
    Ogre::FontManager* manager = Ogre::FontManager::getSingletonPtr();
    if (!manager)
        return nullptr;
    for (const auto& entry : manager->getResourceIterator())
        if (std::shared_ptr<Ogre::Font> font = loadFont(entry.second->getName()))
            return font;
    return nullptr;
}
}

// The colour is dimmed to 60 % here, as setColour does for a factor other than 1. The constructor
// must not hold textMutex itself: the methods it calls each take it, and it is not recursive.
MovableText::MovableText(const Ogre::UTFString& givenCaption, const std::string& givenFontName,
                         const std::string& givenSchemeName, float height, const Ogre::ColourValue& givenColour,
                         bool isRimCopy)
    : Ogre::MovableObject("MovableText" + std::to_string(textCounter)),
      fontName(givenFontName),
      textName("MovableText" + std::to_string(textCounter)),
      schemeName(givenSchemeName),
      caption(givenCaption),
      colour(givenColour.r * 0.6f, givenColour.g * 0.6f, givenColour.b * 0.6f, givenColour.a),
      characterHeight(height),
      effectiveHeight(height),
      rimCopy(isRimCopy)
{
    ++textCounter;
    // The material clone goes into lists the render thread reads while it draws a frame.
    claimSceneFromRenderThread();
    setRenderQueueGroupAndPriority(renderQueueGroup, mainPriority);
    setFontName(fontName);
    setupMaterial(schemeName);
    updateGeometry();

    const Ogre::UTFString given = caption;
    caption = Ogre::UTFString(std::string(100, 'X'));
    needsRebuild = true;
    updateGeometry();
    if (!given.empty())
        caption = given;

    setDrawOnTop(drawOnTop);
    effectiveHeight = characterHeight * (wideFont ? 1.25f : 1.0f);
    needsRebuild = true;
    updateGeometry();
}

// The vertex data belongs to this object, and operations filled by getRenderOperation hold the
// same pointer, so they must not be used after this. The manager is checked first because a text
// can be destroyed after OGRE's material manager has gone.
MovableText::~MovableText()
{
    delete renderOperation.vertexData;
    renderOperation.vertexData = nullptr;
    if (material && Ogre::MaterialManager::getSingletonPtr())
        Ogre::MaterialManager::getSingleton().remove(material);
    material.reset();
    font.reset();
}

// Replaces the font and flags a new layout, but leaves the material alone: setupMaterial has to
// follow, or the new glyph coordinates are used with the old font's texture. The two names tested
// here draw a quarter larger, so a character height of 20 gives an effective height of 25.
void MovableText::setFontName(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    fontName = name;
    if (name == "MultiLanguage" || name == "UserName")
        wideFont = true;
    font = loadFont(name);
    if (!font)
    {
        // A text with an unknown font would have nothing to draw its glyphs from.
        font = loadFallbackFont();
        logReadLine("MovableText: unknown font \"" + name + "\"" +
                        (font ? ", \"" + font->getName() + "\" draws instead" : ", the text stays empty"),
                    1);
    }
    needsRebuild = true;
    if (wideFont)
        effectiveHeight = characterHeight * 1.25f;
}

// Makes this text's own copy of the font material, so that depth, culling and scheme settings do
// not reach other texts using the same font. Without a font it returns early, the material stays
// as it was, and a text that has none is skipped by _updateRenderQueue.
void MovableText::setupMaterial(const std::string& scheme)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    if (!font)
        return;
    if (material)
    {
        // The new clone takes the same name, and OGRE refuses a second material of one name, so
        // the old one has to leave the manager first.
        Ogre::MaterialManager::getSingleton().remove(material);
        material.reset();
    }
    material = font->getMaterial()->clone(textName);
    if (!material->isLoaded())
        material->load();
    // The first argument overrides the scene's fog and FOG_NONE puts nothing in its place, so
    // distant text keeps its colour.
    material->setFog(true, Ogre::FOG_NONE, Ogre::ColourValue::White, 0.001f, 0.0f, 1.0f);
    material->setDepthCheckEnabled(!drawOnTop);
    material->setDepthBias(drawOnTop ? 1.0f : 0.0f, drawOnTop ? 1.0f : 0.0f);
    material->setDepthWriteEnabled(drawOnTop);
    material->setLightingEnabled(false);
    applyFaceCulling(material, faceCamera);
    needsRebuild = true;
    if (!scheme.empty() && material->getNumTechniques() > 0)
    {
        material->getTechnique(0)->setSchemeName(scheme);
        schemeName = scheme;
    }
}

// Works directly on the material, with no new layout. Without a material the call changes nothing,
// not even the stored flag.
void MovableText::setDrawOnTop(bool on)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    if (on == drawOnTop || !material)
        return;
    drawOnTop = on;
    material->setDepthBias(on ? 1.0f : 0.0f, on ? 1.0f : 0.0f);
    material->setDepthCheckEnabled(!on);
    material->setDepthWriteEnabled(on);
}

void MovableText::setColour(const Ogre::ColourValue& newColour, float factor)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    Ogre::ColourValue applied = newColour;
    if (factor != 1.0f)
        applied = Ogre::ColourValue(newColour.r * 0.6f, newColour.g * 0.6f, newColour.b * 0.6f, newColour.a);
    // The comparison uses the colour after dimming, so setting the same colour again on every
    // logic step costs no buffer write.
    if (applied != colour)
    {
        colour = applied;
        needsColourUpdate = true;
    }
}

// Bounds and vertices remain those of the previous caption until the next refresh lays the new one
// out.
void MovableText::setCaption(const Ogre::UTFString& text)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    caption = text;
    needsRebuild = true;
}

void MovableText::setCharacterHeight(float height)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    characterHeight = height;
    effectiveHeight = wideFont ? height * 1.25f : height;
    needsRebuild = true;
}

void MovableText::setTextAlignment(int horizontal, int vertical)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    horizontalAlignment = horizontal;
    verticalAlignment = vertical;
    needsRebuild = true;
}

// There is no way back to facing the camera. The layout has to be redone because both the depth of
// the vertices and the formula for the bounding radius depend on this flag.
void MovableText::disableCameraFacing()
{
    const std::lock_guard<std::mutex> lock(textMutex);
    if (!faceCamera)
        return;
    faceCamera = false;
    applyFaceCulling(material, faceCamera);
    needsRebuild = true;
}


// The width is in layout units, which getWorldTransforms halves: 10 here gives a gap of 5 at node
// scale 1. It does not grow with the character height; 0 returns to a blank as wide as the letter
// A.
void MovableText::setSpaceWidth(float width)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    spaceWidth = width;
    needsRebuild = true;
}

// On a rim copy this multiplies the geometry: each glyph goes from 1 quad to 25, that is from 6 to
// 150 vertices.
void MovableText::setOutlined(bool on)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    if (outlined == on)
        return;
    outlined = on;
    needsRebuild = true;
}

// The locking entry for outside callers. Code already holding textMutex must call refreshGeometry
// instead, as locking twice would hang.
void MovableText::updateGeometry()
{
    const std::lock_guard<std::mutex> lock(textMutex);
    refreshGeometry();
}

// The order matters, because each stage flags the next: a layout asks for an upload, and an upload
// creates an unfilled colour buffer that needs its colours. Flags not handled on this thread stay
// set for a later call.
void MovableText::refreshGeometry()
{
    if (needsRebuild)
        layOutGeometry();
    // Vertex buffers need the GL context: a text made or changed on the logic thread while the
    // render thread draws keeps its laid-out vertices until whoever holds the context next (the
    // logic thread at idle, or the render thread's render-queue pass) uploads them.
    if (!GraphicsManager::gpuWorkAllowedHere())
        return;
    if (needsUpload)
        uploadGeometry();
    if (needsColourUpdate)
        updateColours();
}

// Walks the caption once and writes six vertices per quad into laidOut, updating the bounds on the
// way. Without a font it leaves needsRebuild set, so the layout is made once a font arrives.
void MovableText::layOutGeometry()
{
    if (!font)
        return; // nothing to draw from: the text stays empty
    const Ogre::UTFString::utf32string& text = caption.asUTF32();
    laidOut.clear();
    laidOut.reserve(text.size() * 6 * floatsPerVertex);

    const float h = effectiveHeight;
    const Ogre::Font::CodePoint letterA = 'A';
    const float blankWidth = spaceWidth != 0.0f ? spaceWidth : h * 2.0f * font->getGlyphAspectRatio(letterA);
    // A rim copy reads the font texture slightly off its glyph's rectangle, which displaces the
    // glyph image within an unchanged quad.
    const float uvShift = rimCopy ? (wideFont ? -0.002f : -0.004f) : 0.0f;
    // A camera-facing text takes the camera's orientation, whose negative z points along the view,
    // so its glyphs stand a little behind the text's origin.
    const float depth = faceCamera ? -1.0f : 0.0f;

    float top = 0.0f;
    if (verticalAlignment == 1)
        top = h;
    else if (verticalAlignment == 2)
        top = h * 0.5f;
    // Each break lifts the first line so that the block keeps its anchor. With vertical alignment
    // 2 and h = 10, one line spans 5 to -15; a line feed adds 10, so two lines span 15 to -25, and
    // the middle stays at -5. With alignment 1 the last line stays in place, and with 0 the block
    // grows downwards.
    const float raise = top * lineSpacing;
    for (Ogre::UTFString::unicode_char c : text)
        if (isLineBreak(c))
            top += raise;

    boundingBox.setNull();
    float largestSquared = 0.0f;
    float left = 0.0f;
    float lineWidth = 0.0f;
    bool lineStart = true;

    // The order x, y, z, u, v must match the vertex declaration in uploadGeometry and the indices
    // used by getVertexPosition and getTextureCoordinate.
    auto vertex = [&](float x, float y, float u, float v) {
        laidOut.insert(laidOut.end(), {x, y, depth, u + uvShift, v + uvShift});
        const Ogre::Vector3 point(x, y, depth);
        boundingBox.merge(point);
        largestSquared = std::max(largestSquared, point.squaredLength());
    };

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (lineStart)
        {
            lineWidth = 0.0f;
            for (size_t j = i; j < text.size() && !isLineBreak(text[j]); ++j)
                lineWidth += text[j] == blank ? blankWidth : font->getGlyphAspectRatio(text[j]) * h * 2.0f;
            lineStart = false;
        }
        const Ogre::UTFString::unicode_char c = text[i];
        if (isLineBreak(c))
        {
            left = 0.0f;
            top -= lineSpacing * h;
            if (c == carriageReturn && i + 1 < text.size() && text[i + 1] == lineFeed)
                ++i; // CR LF is one break
            lineStart = true;
            continue;
        }
        // A blank moves the pen without making a quad, so it counts towards the line width but not
        // towards the bounding box.
        if (c == blank)
        {
            left += blankWidth;
            continue;
        }
        const Ogre::Font::UVRect& rect = font->getGlyphTexCoords(c);
        const float width = font->getGlyphAspectRatio(c) * h * 2.0f;
        float x = left;
        if (horizontalAlignment == 1)
            x -= lineWidth;
        else if (horizontalAlignment == 2)
            x -= lineWidth * 0.5f;
        // Quads are twice the effective height, and getWorldTransforms scales by 0.5: h = 10 gives
        // 20 layout units and a glyph cell 10 high at node scale 1.
        const float bottom = top - h * 2.0f;
        // Both triangles run counter-clockwise seen from the front. Changing the corner order
        // would make applyFaceCulling hide the front of a text that keeps its node's orientation.
        const auto quad = [&](float dx, float dy) {
            vertex(x + dx, top + dy, rect.left, rect.top);
            vertex(x + dx, bottom + dy, rect.left, rect.bottom);
            vertex(x + width + dx, top + dy, rect.right, rect.top);
            vertex(x + width + dx, top + dy, rect.right, rect.top);
            vertex(x + dx, bottom + dy, rect.left, rect.bottom);
            vertex(x + width + dx, bottom + dy, rect.right, rect.bottom);
        };
        quad(0.0f, 0.0f);
        if (rimCopy && outlined)
        {
            for (float ring : outlineRings)
            {
                // With h = 10 the three rings lie 4, 2.68 and 1.32 layout units from the glyph.
                const float d = outlineWidth * h * ring;
                for (const auto& step : outlineSteps)
                    quad(step[0] * d, step[1] * d);
            }
        }
        left += width;
    }
    // A caption that is empty or holds just blanks and breaks makes no quad and leaves the box
    // null.
    if (boundingBox.isNull())
        boundingRadius = 0.0f;
    else
        boundingRadius = faceCamera ? boundingBox.getSize().x * 0.5f * h : std::sqrt(largestSquared);
    needsRebuild = false;
    needsUpload = true;
}

// Builds fresh buffers each time instead of refilling the old ones, so their size always fits the
// layout. Must run where GPU work is allowed; refreshGeometry checks that.
void MovableText::uploadGeometry()
{
    delete renderOperation.vertexData;
    renderOperation.vertexData = nullptr;

    const size_t used = laidOut.size() / floatsPerVertex;
    // Blanks and breaks use no vertices, while an outlined rim uses more than six per character,
    // hence the larger of both. "A B" allocates 18 and uses 12; as an outlined rim it uses and
    // allocates 300. The minimum of 6 avoids a zero-sized buffer for an empty text.
    const size_t allocated = std::max<size_t>(std::max(caption.asUTF32().size() * 6, used), 6);
    Ogre::VertexData* vertexData = new Ogre::VertexData();
    renderOperation.vertexData = vertexData;
    renderOperation.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    renderOperation.useIndexes = false;
    vertexData->vertexStart = 0;

    Ogre::VertexDeclaration* declaration = vertexData->vertexDeclaration;
    size_t offset = 0;
    declaration->addElement(positionBinding, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    offset += Ogre::VertexElement::getTypeSize(Ogre::VET_FLOAT3);
    declaration->addElement(positionBinding, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    declaration->addElement(colourBinding, 0, Ogre::VET_UBYTE4_NORM, Ogre::VES_DIFFUSE);

    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    Ogre::HardwareVertexBufferSharedPtr positions = buffers.createVertexBuffer(
        declaration->getVertexSize(positionBinding), allocated, Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY);
    vertexData->vertexBufferBinding->setBinding(positionBinding, positions);
    Ogre::HardwareVertexBufferSharedPtr colours = buffers.createVertexBuffer(
        declaration->getVertexSize(colourBinding), allocated, Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY);
    vertexData->vertexBufferBinding->setBinding(colourBinding, colours);
    if (!laidOut.empty())
        positions->writeData(0, laidOut.size() * sizeof(float), laidOut.data(), true);
    // Drawing stops at the vertices laid out; the spare ones behind them hold no positions.
    vertexData->vertexCount = used;

    needsUpload = false;
    needsColourUpdate = true;
}

// Gives every vertex the same colour. Components are clamped to 0 to 1 before packing, so 1.5 is
// stored as 255. Before the first upload there is no buffer, and the flag stays set.
void MovableText::updateColours()
{
    if (!renderOperation.vertexData)
        return;
    Ogre::HardwareVertexBufferSharedPtr buffer =
        renderOperation.vertexData->vertexBufferBinding->getBuffer(colourBinding);
    // Four normalised bytes red, green, blue, alpha in memory order.
    const Ogre::RGBA packed = colour.saturateCopy().getAsABGR();
    // The discard lock drops the old contents, so the loop fills the whole buffer, spare vertices
    // included.
    Ogre::RGBA* out = static_cast<Ogre::RGBA*>(buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
    for (size_t i = 0; i < buffer->getNumVertices(); ++i)
        out[i] = packed;
    buffer->unlock();
    needsColourUpdate = false;
}

// Counts what has been uploaded, not what has been laid out, so it can lag behind laidOut while an
// upload is pending.
size_t MovableText::vertexCount() const
{
    return renderOperation.vertexData ? renderOperation.vertexData->vertexCount : 0;
}

size_t MovableText::getVertexCount() const
{
    const std::lock_guard<std::mutex> lock(textMutex);
    return vertexCount();
}

void MovableText::readVertex(size_t vertex, float* values) const
{
    std::fill(values, values + floatsPerVertex, 0.0f);
    if (vertex >= vertexCount())
        return;
    Ogre::HardwareVertexBufferSharedPtr buffer =
        renderOperation.vertexData->vertexBufferBinding->getBuffer(positionBinding);
    // A vertex takes five floats, 20 bytes, so vertex 2 is read from byte 40.
    buffer->readData(vertex * buffer->getVertexSize(), floatsPerVertex * sizeof(float), values);
}

Ogre::Vector3 MovableText::getVertexPosition(size_t vertex) const
{
    const std::lock_guard<std::mutex> lock(textMutex);
    float values[floatsPerVertex];
    readVertex(vertex, values);
    return Ogre::Vector3(values[0], values[1], values[2]);
}

// For a rim copy the result includes the texture shift added during layout.
Ogre::Vector2 MovableText::getTextureCoordinate(size_t vertex) const
{
    const std::lock_guard<std::mutex> lock(textMutex);
    float values[floatsPerVertex];
    readVertex(vertex, values);
    return Ogre::Vector2(values[3], values[4]);
}

// Keeps the camera for getWorldTransforms, which turns the text towards it. The pointer is not
// owned, so the camera must still exist when the transform is read.
void MovableText::_notifyCurrentCamera(Ogre::Camera* cam)
{
    camera = cam;
}

// OGRE calls this while it collects what to draw. Pending changes are brought up to date first, so
// the vertex count tested below belongs to the current caption; a text without vertices is not
// queued.
void MovableText::_updateRenderQueue(Ogre::RenderQueue* queue)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    if (!isVisible() || !material)
        return;
    refreshGeometry();
    if (vertexCount() > 0)
        queue->addRenderable(this, mRenderQueueID, mRenderQueuePriority);
}

void MovableText::visitRenderables(Ogre::Renderable::Visitor* visitor, bool)
{
    visitor->visit(this, 0, false);
}

// The operation is copied but its vertex data is shared, so the result is valid until the next
// upload or the destructor deletes that data.
void MovableText::getRenderOperation(Ogre::RenderOperation& op)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    if (isVisible())
        refreshGeometry();
    op = renderOperation;
}

// Camera-facing texts take the camera's orientation once a camera has been notified; until then
// they use the node's, as fixed texts do.
void MovableText::getWorldTransforms(Ogre::Matrix4* xform) const
{
    const std::lock_guard<std::mutex> lock(textMutex);
    if (!mParentNode)
    {
        *xform = Ogre::Matrix4::IDENTITY;
        return;
    }
    Ogre::Quaternion orientation;
    if (faceCamera && camera)
        orientation = camera->getDerivedOrientation();
    else
    {
        orientation = mParentNode->_getDerivedOrientation();
        if (mirrored)
            orientation = orientation * Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_Y);
    }
    // For a text that keeps its node's orientation, the half turn about y would also swing the
    // offset round. Negating x and z cancels that: an offset of (3, 1, 2) becomes (-3, 1, -2), and
    // the turn brings it back to (3, 1, 2), so the text reads from behind at the same place.
    Ogre::Vector3 offset = localOffset;
    if (mirrored)
    {
        offset.x = -offset.x;
        offset.z = -offset.z;
    }
    // The global offset counts with its y alone and along the world's up axis, while the local one
    // turns with the text. Neither is multiplied by the node's scale.
    const Ogre::Vector3 position =
        mParentNode->_getDerivedPosition() + Ogre::Vector3(0, globalOffset.y, 0) + orientation * offset;
    xform->makeTransform(position, mParentNode->_getDerivedScale() * 0.5f, orientation);
}

// No flag is raised, as the vertices do not depend on the offset; the next transform read picks it
// up. The same holds for setMirrored and setGlobalOffset.
void MovableText::setOffset(const Ogre::Vector3& offset)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    localOffset = offset;
}

void MovableText::setMirrored(bool on)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    mirrored = on;
}

void MovableText::setGlobalOffset(const Ogre::Vector3& offset)
{
    const std::lock_guard<std::mutex> lock(textMutex);
    globalOffset = offset;
}
