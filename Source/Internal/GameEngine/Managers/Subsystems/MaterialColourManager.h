#pragma once
// Materials whose colour is decided at run time: one-colour textures, pictures kept in the
// program or read from files, the recolouring and fading of named materials, and three lists of
// material names (the set a screen recolours together, the materials with generated textures
// that the next state reset removes, and the names cloned while recording is on).
// Everything lives in resource group "General"; a generated texture is material + "DynamicTexture".

#include <OgreColourValue.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Image;
}

class MaterialColourManager
{
public:
    // Builds "FlashScreen", "WhiteScreen", "BlackScreen", "Curtain", "TranslucentWhite",
    // "OverlayInvisible" and the three logo materials; these live as long as the program.
    MaterialColourManager();
    // Deletes the kept images; removes nothing from OGRE.
    virtual ~MaterialColourManager();
    MaterialColourManager(const MaterialColourManager&) = delete;
    MaterialColourManager& operator=(const MaterialColourManager&) = delete;

    virtual void setColouredMaterials(const std::vector<std::string>& names) { colouredMaterials = names; }

    // Colour (r, g, b scaled by brightness + 1 and clamped; alpha as given) on a 16 x 16 texture.
    void createColourTexture(const std::string& materialName, const Ogre::ColourValue& colour, float brightness);
    // Image bytes decoded with codec imageTypes[imageType] (0 bmp, 1 jpg, 2 png); the bytes are
    // read during the call only. Filtering: 1 bilinear, 2 trilinear, 3 anisotropic, else none.
    // Bytes that do not decode are logged and leave everything unchanged.
    void createImageTexture(const std::string& materialName, const void* bytes, int byteCount, int imageType,
                            int filtering);
    // Loads the picture file at path into the texture of that name (made, or reloaded when it
    // exists); false (logged) when the file cannot be read. Needs the GL context. A texture made
    // here has the default number of mipmaps, or none when withMipmaps is false.
    bool loadPictureTexture(const std::string& textureName, const std::string& path, bool withMipmaps = true);
    // The texture file folder + file name; a missing file is first written as a grey ramp.
    void createFileTexture(const std::string& materialName, const std::string& fileName, const std::string& folder,
                           int filtering);
    // Removes every tinted material and its generated texture from OGRE.
    void destroyColourTextures();

    void setDiffuseColour(float red, float green, float blue, float alpha, bool keepAlpha);
    void setEmissiveColour(float red, float green, float blue);
    void keepMatching(const std::vector<std::string>& substrings);
    std::string findContaining(const std::string& text) const;

    // The graphics manager's preload lists and state reset.
    void setMaterialAlpha(const std::string& materialName, float alpha);
    void forgetTintedMaterials() { tintedMaterials.clear(); }
    void clearRecordedNames() { recordedNames.clear(); }
    void clearColouredMaterials() { colouredMaterials.clear(); }

    std::vector<std::string> imageTypes;
    std::vector<std::unique_ptr<Ogre::Image>> keptImages;
    std::vector<std::string> colouredMaterials;
    std::vector<std::string> tintedMaterials;
    bool recording = false;
    std::vector<std::string> recordedNames;
};

// On every pass of every technique of a named material (an unknown name changes nothing).
// Alpha 1 gives replace blending with depth writing, any other alpha transparent blending
// without depth writing.
void setMaterialAlpha(const std::string& materialName, float alpha);
void setMaterialDiffuse(const std::string& materialName, float red, float green, float blue, float alpha,
                        bool keepAlpha);
void setMaterialEmissive(const std::string& materialName, float red, float green, float blue);
