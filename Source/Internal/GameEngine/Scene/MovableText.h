#pragma once
// A line or block of text placed in the 3D scene: an OGRE movable object that is its own
// renderable, built from the glyphs of an OGRE font and, by default, turned to face the camera.
// Setters only mark the geometry or the colours for rebuilding; the next render-queue pass
// rebuilds, on the thread that draws. Laying out the glyphs (and the bounds) needs no GL context
// and happens at once; the vertex buffers are made only on a thread holding the context.

#include <OgreAxisAlignedBox.h>
#include <OgreColourValue.h>
#include <OgreMaterial.h>
#include <OgreMovableObject.h>
#include <OgreRenderOperation.h>
#include <OgreRenderable.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Font;
}

class MovableText : public Ogre::MovableObject, public Ogre::Renderable
{
public:
    static constexpr Ogre::uint8 renderQueueGroup = 80;
    static constexpr Ogre::ushort mainPriority = 100;
    static constexpr Ogre::ushort rimPriority = 99;

    MovableText(const Ogre::UTFString& caption, const std::string& fontName, const std::string& schemeName,
                float characterHeight, const Ogre::ColourValue& colour, bool rimCopy);
    ~MovableText() override;
    MovableText(const MovableText&) = delete;
    MovableText& operator=(const MovableText&) = delete;

    void setFontName(const std::string& name);
    void setupMaterial(const std::string& scheme);
    void setDrawOnTop(bool on);
    void setOffset(const Ogre::Vector3& offset);
    // factor exactly 1 takes the colour as given; any other factor dims red, green and blue to 60 %.
    void setColour(const Ogre::ColourValue& newColour, float factor);
    void setDimmedColour(const Ogre::ColourValue& newColour) { setColour(newColour, 0.6f); }

    // Used by the text pair; each marks a rebuild.
    void setCaption(const Ogre::UTFString& text);
    void setCharacterHeight(float height);
    void setTextAlignment(int horizontal, int vertical);
    void disableCameraFacing();
    void setMirrored(bool on);
    void setGlobalOffset(const Ogre::Vector3& offset);
    void setSpaceWidth(float width);
    // A rim copy drawn as a rim all round each glyph (three rings of eight more copies of the
    // glyph, set off round it by up to 0.4 of the character height) besides the one copy sampled
    // off to one side: a text that may stand over a lit scene keeps a dark edge on every side
    // and under its strokes. The main text ignores it.
    void setOutlined(bool on);

    const Ogre::UTFString& getCaption() const { return caption; }
    const Ogre::ColourValue& getColour() const { return colour; }
    const std::string& getFontName() const { return fontName; }
    const Ogre::Vector3& getOffset() const { return localOffset; }
    float getCharacterHeight() const { return characterHeight; }
    float getEffectiveHeight() const { return effectiveHeight; }
    int getHorizontalAlignment() const { return horizontalAlignment; }
    int getVerticalAlignment() const { return verticalAlignment; }
    bool isFacingCamera() const { return faceCamera; }
    bool isDrawnOnTop() const { return drawOnTop; }
    bool isMirrored() const { return mirrored; }
    bool isRimCopy() const { return rimCopy; }
    bool isOutlined() const { return outlined; }
    Ogre::ushort getRenderPriority() const { return mRenderQueuePriority; }
    bool hasFont() const { return font != nullptr; }
    // Whether the text waits for a layout or for its vertex buffers.
    bool needsGeometry() const { return needsRebuild || needsUpload; }

    // Rebuilds now when flagged (the render-queue pass does the same); without the GL context on
    // this thread only the layout. Without a font the text stays empty.
    void updateGeometry();
    // Vertices of the last build, their positions in the text's own space and their texture
    // coordinates (tests, picking).
    size_t getVertexCount() const;
    Ogre::Vector3 getVertexPosition(size_t vertex) const;
    Ogre::Vector2 getTextureCoordinate(size_t vertex) const;

    // Ogre::MovableObject
    const Ogre::String& getMovableType() const override { return typeName; }
    const Ogre::AxisAlignedBox& getBoundingBox() const override { return boundingBox; }
    Ogre::Real getBoundingRadius() const override { return boundingRadius; }
    void _notifyCurrentCamera(Ogre::Camera* cam) override;
    void _updateRenderQueue(Ogre::RenderQueue* queue) override;
    void visitRenderables(Ogre::Renderable::Visitor* visitor, bool debugRenderables) override;

    // Ogre::Renderable
    const Ogre::MaterialPtr& getMaterial() const override { return material; }
    void getRenderOperation(Ogre::RenderOperation& op) override;
    void getWorldTransforms(Ogre::Matrix4* xform) const override;
    unsigned short getNumWorldTransforms() const override { return 1; }
    Ogre::Real getSquaredViewDepth(const Ogre::Camera*) const override { return 0; }
    const Ogre::LightList& getLights() const override { return queryLights(); }
    bool getCastShadows() const override { return false; }

private:
    // The work of updateGeometry and getVertexCount, for callers already holding the text lock.
    void refreshGeometry();
    size_t vertexCount() const;
    // The floats of one vertex of the last build (all 0 past the end).
    void readVertex(size_t vertex, float* values) const;
    void layOutGeometry();
    void uploadGeometry();
    void updateColours();

    static constexpr size_t floatsPerVertex = 5; // position x, y, z and texture coordinate u, v

    Ogre::String typeName = "MovableText";
    std::string fontName;
    std::string textName;
    std::string schemeName;
    Ogre::UTFString caption;
    int horizontalAlignment = 2; // 0 left, 1 right, 2 centre
    int verticalAlignment = 2;
    Ogre::ColourValue colour;
    Ogre::RenderOperation renderOperation;
    Ogre::AxisAlignedBox boundingBox;
    float characterHeight;
    float effectiveHeight;
    float spaceWidth = 0.0f;
    float lineSpacing = 2.0f;
    bool needsRebuild = true;
    bool needsUpload = false;
    std::vector<float> laidOut; // floats of the last layout, five per vertex
    bool needsColourUpdate = true;
    bool drawOnTop = true;
    bool faceCamera = true;
    bool mirrored = false;
    bool rimCopy;
    bool outlined = false;
    bool wideFont = false;
    float boundingRadius = 0.0f;
    Ogre::Vector3 globalOffset = Ogre::Vector3::ZERO;
    Ogre::Vector3 localOffset = Ogre::Vector3::ZERO;
    Ogre::Camera* camera = nullptr;
    std::shared_ptr<Ogre::Font> font; // held while the text exists
    Ogre::MaterialPtr material;
};
