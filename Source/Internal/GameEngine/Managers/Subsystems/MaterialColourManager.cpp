/*
 * Builds OGRE materials at run time around a texture that is filled with one colour, decoded from
 * bytes in memory or read from a picture file, and recolours or fades materials that exist
 * already. The create methods leave an existing name alone and enter a new one in tintedMaterials
 * once its material is made; destroyColourTextures walks that list to remove them. The recolouring
 * goes through forEachPass, and the manager's colour setters apply it to the names in
 * colouredMaterials. OGRE errors met while creating or loading are logged and go no further than
 * the method.
 */
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/LogoImages.h"
#include "GameEngine/Managers/Subsystems/MipmapChain.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace
{
const char* const group = "General";

// Creation and removal both derive the name here; if they differed, destroyColourTextures would
// not find the texture.
std::string textureName(const std::string& materialName) { return materialName + "DynamicTexture"; }

// Alpha 1 draws opaque and writes depth; anything else blends over what is behind.
void applyBlending(Ogre::Pass* pass, float alpha)
{
    // The comparison is exact: 0.999 already blends and stops writing depth.
    if (alpha != 1.0f)
    {
        pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
        // A see-through surface that wrote depth would hide what is drawn behind it afterwards.
        pass->setDepthWriteEnabled(false);
    }
    else
    {
        pass->setSceneBlending(Ogre::SBF_ONE, Ogre::SBF_ZERO);
        pass->setDepthWriteEnabled(true);
    }
}

void setFiltering(Ogre::TextureUnitState* unit, int filtering)
{
    switch (filtering)
    {
    case 1: unit->setTextureFiltering(Ogre::TFO_BILINEAR); break;
    case 2: unit->setTextureFiltering(Ogre::TFO_TRILINEAR); break;
    case 3: unit->setTextureFiltering(Ogre::TFO_ANISOTROPIC); break;
    default: unit->setTextureFiltering(Ogre::TFO_NONE); break;
    }
}

// A true answer makes the create methods return before they touch a texture, so the first material
// made under a name stays until it is removed.
bool nameInUse(const std::string& materialName)
{
    if (!Ogre::MaterialManager::getSingleton().resourceExists(materialName, group))
        return false;
    logReadLine("MaterialColourManager: material \"" + materialName + "\" exists already; it is kept as it is", 2);
    return true;
}

// The change runs at once for each pass, so what the lambda captures need only last for the call.
template <typename Change>
void forEachPass(const std::string& materialName, Change change)
{
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(materialName, group);
    if (!material)
        return;
    for (Ogre::Technique* technique : material->getTechniques())
        for (Ogre::Pass* pass : technique->getPasses())
            change(pass);
}

// The fraction is cut off, not rounded: 0.5 gives 127 and 1 gives 255. The value has to lie from 0
// to 1, as a float too large for the byte has no defined result.
uint8_t channelByte(float value) { return static_cast<uint8_t>(value * 255.0f); }
}

void setMaterialAlpha(const std::string& materialName, float alpha)
{
    forEachPass(materialName, [alpha](Ogre::Pass* pass) {
        applyBlending(pass, alpha);
        // Read back first so that the pass keeps its red, green and blue.
        Ogre::ColourValue diffuse = pass->getDiffuse();
        diffuse.a = alpha;
        pass->setDiffuse(diffuse);
    });
}

void setMaterialDiffuse(const std::string& materialName, float red, float green, float blue, float alpha,
                        bool keepAlpha)
{
    forEachPass(materialName, [=](Ogre::Pass* pass) {
        // With keepAlpha the blending follows the alpha each pass already has, so passes of one
        // material can end up blending differently.
        const float a = keepAlpha ? pass->getDiffuse().a : alpha;
        applyBlending(pass, a);
        pass->setDiffuse(Ogre::ColourValue(red, green, blue, a));
    });
}

void setMaterialEmissive(const std::string& materialName, float red, float green, float blue)
{
    forEachPass(materialName, [=](Ogre::Pass* pass) {
        // Read for its alpha, which is written back unchanged because the caller gives three
        // channels.
        const Ogre::ColourValue emissive = pass->getSelfIllumination();
        pass->setSelfIllumination(Ogre::ColourValue(red, green, blue, emissive.a));
    });
}

MaterialColourManager::MaterialColourManager()
{
    // Filled before the logos are made: createImageTexture refuses a type number outside this
    // list, and the logos ask for type 2.
    imageTypes = {"bmp", "jpg", "png"};
    createColourTexture("FlashScreen", Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f), 0.0f);
    createColourTexture("WhiteScreen", Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f), 0.0f);
    createColourTexture("BlackScreen", Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    createColourTexture("Curtain", Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    createColourTexture("TranslucentWhite", Ogre::ColourValue(1.0f, 1.0f, 1.0f, 0.2f), 0.0f);
    createColourTexture("OverlayInvisible", Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    createImageTexture("DLogo", LogoImages::makerLogo, static_cast<int>(LogoImages::makerLogoSize), 2, 1);
    createImageTexture("TechLogo", LogoImages::technologyLogo, static_cast<int>(LogoImages::technologyLogoSize), 2, 1);
    createImageTexture("PartnerLogo", LogoImages::partnerLogo, static_cast<int>(LogoImages::partnerLogoSize), 2, 1);
    // These live as long as the program: a state reset must not remove them.
    tintedMaterials.clear();
    // The reserved sizes only save reallocations; the lists start empty and may grow beyond them.
    colouredMaterials.reserve(150);
    recording = false;
    recordedNames.reserve(300);
}

MaterialColourManager::~MaterialColourManager() = default;

// Fills the texture by hand and then wraps a material around it; the name enters tintedMaterials
// last, when both exist.
void MaterialColourManager::createColourTexture(const std::string& materialName, const Ogre::ColourValue& colour,
                                                float brightness)
{
    if (nameInUse(materialName))
        return;
    // Brightness 0 keeps the colour and -1 gives black; 0.5 turns a channel of 0.8 into 1.2, which
    // is clamped to 1.
    const float factor = brightness + 1.0f;
    const float red = std::min(std::max(colour.r * factor, 0.0f), 1.0f);
    const float green = std::min(std::max(colour.g * factor, 0.0f), 1.0f);
    const float blue = std::min(std::max(colour.b * factor, 0.0f), 1.0f);
    try
    {
        // One colour looks the same at every size, so the texture is small and has no levels below
        // the top.
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
            textureName(materialName), group, Ogre::TEX_TYPE_2D, 16, 16, 1, 0, Ogre::PF_A8R8G8B8);
        const Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
        // The old contents may be discarded because the loop below writes all 256 texels.
        buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD);
        const Ogre::PixelBox& box = buffer->getCurrentLock();
        // A8R8G8B8 is stored blue, green, red, alpha in memory on this little-endian machine.
        const uint8_t texel[4] = {channelByte(blue), channelByte(green), channelByte(red), channelByte(colour.a)};
        uint8_t* rows = box.data;
        // The row pitch counts texels, not bytes, hence the factor 4 outside the bracket: with a
        // pitch of 16, the texel at x 2, y 1 begins at byte 72.
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                std::copy(texel, texel + 4, rows + (y * box.rowPitch + x) * 4);
        buffer->unlock();

        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(materialName, group);
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->createTextureUnitState(textureName(materialName), 0);
        pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        tintedMaterials.push_back(materialName);
    }
    catch (const Ogre::Exception& error)
    {
        logLine("MaterialColourManager: colour texture \"" + materialName + "\" failed: " + error.getDescription());
    }
}

// Decodes the picture, adds its smaller levels, loads the texture and then builds the material, in
// that order, so a picture that does not decode stops the work before OGRE holds anything under
// the name.
void MaterialColourManager::createImageTexture(const std::string& materialName, const void* bytes, int byteCount,
                                               int imageType, int filtering)
{
    // The type number is used as an index into imageTypes further down, so it is tested here,
    // together with missing or empty bytes.
    if (!bytes || byteCount <= 0 || imageType < 0 || imageType >= static_cast<int>(imageTypes.size()))
    {
        logLine("MaterialColourManager: image texture \"" + materialName + "\" has no usable image data");
        return;
    }
    if (nameInUse(materialName))
        return;
    try
    {
        // The stream reads the caller's bytes in place: no copy, nothing freed.
        Ogre::DataStreamPtr stream(
            new Ogre::MemoryDataStream(const_cast<void*>(bytes), static_cast<size_t>(byteCount), false, true));
        Ogre::Image decoded;
        decoded.load(stream, imageTypes[static_cast<size_t>(imageType)]);
        // OGRE's default number of mipmaps, made here rather than by the GL driver.
        std::unique_ptr<Ogre::Image> image(new Ogre::Image(
            withMipmapChain(decoded, static_cast<uint32_t>(Ogre::TextureManager::getSingleton().getDefaultNumMipmaps()))));
        Ogre::TextureManager::getSingleton().loadImage(textureName(materialName), group, *image, Ogre::TEX_TYPE_2D,
                                                       Ogre::MIP_DEFAULT, 1.0f);
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(materialName, group);
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        setFiltering(pass->createTextureUnitState(textureName(materialName)), filtering);
        pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        // Moved only after loadImage has read it. The list owns the image from here on, and
        // destroyColourTextures does not touch that list.
        keptImages.push_back(std::move(image));
        tintedMaterials.push_back(materialName);
    }
    catch (const Ogre::Exception& error)
    {
        logLine("MaterialColourManager: image texture \"" + materialName + "\" could not be decoded: " +
                error.getDescription());
        // The error may have come after the texture was made. Left in place, it would keep its
        // name taken and make a later attempt fail.
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        if (textures.resourceExists(textureName(materialName), group))
            textures.remove(textureName(materialName), group);
    }
}

// The picture is decoded in full before the texture is looked up, so a file that does not decode
// leaves an existing texture as it was. No material and no name list is touched here.
bool MaterialColourManager::loadPictureTexture(const std::string& textureName, const std::string& path,
                                               bool withMipmaps)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives false without a log line; an OGRE error below is logged.
    if (!file.good())
        return false;
    try
    {
        // The false keeps the stream from deleting the file object, which is a local of this
        // method.
        Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&file, false));
        Ogre::Image image;
        // The text after the last dot names the codec: "Ship.png" gives "png".
        const size_t dot = path.find_last_of('.');
        image.load(stream, dot == std::string::npos ? std::string() : path.substr(dot + 1));
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        Ogre::TexturePtr texture = textures.getByName(textureName, group);
        if (texture)
        {
            // Reloading the same texture object lets the materials that use it show the new
            // picture. The withMipmaps choice has no effect on this path.
            texture->unload();
            texture->loadImage(image);
        }
        else
            textures.loadImage(textureName, group, image, Ogre::TEX_TYPE_2D,
                               withMipmaps ? static_cast<int>(Ogre::MIP_DEFAULT) : 0);
        return true;
    }
    catch (const Ogre::Exception& error)
    {
        logLine("MaterialColourManager: picture \"" + path + "\" could not be loaded: " + error.getDescription());
        return false;
    }
}

// The texture is named after the file, not the material: two materials made from one file name
// share a texture, and making the second reloads it. The material goes into tintedMaterials like
// the others, but destroyColourTextures looks for the generated texture name and so does not look
// for this one.
void MaterialColourManager::createFileTexture(const std::string& materialName, const std::string& fileName,
                                              const std::string& folder, int filtering)
{
    if (nameInUse(materialName))
        return;
    // The two are joined as they stand, so the folder has to bring its own closing separator.
    const std::string path = folder + fileName;
    // Opened only to learn whether the file can be read; the ramp is saved under the same path and
    // then loaded like any other picture.
    if (!std::ifstream(path).good())
        saveColourRampImage(path, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f));
    try
    {
        // The picture is read from its own path: its folder need not be a resource location,
        // and a file written after the resource folders were indexed (the placeholder above,
        // or a later save) is still found.
        // A picture drawn without filtering never reads a smaller level: it gets none, which also
        // spares the driver's first mipmap generation (a good part of the start-up's time).
        loadPictureTexture(fileName, path, filtering != 0);
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(materialName, group);
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        setFiltering(pass->createTextureUnitState(fileName), filtering);
        pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        pass->setSelfIllumination(Ogre::ColourValue(0.75f, 0.75f, 0.75f, 1.0f));
        tintedMaterials.push_back(materialName);
    }
    catch (const Ogre::Exception& error)
    {
        logLine("MaterialColourManager: file texture \"" + materialName + "\" failed: " + error.getDescription());
    }
}

void MaterialColourManager::destroyColourTextures()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // Both halves are looked up before removal, because either may be gone already and a material
    // from createFileTexture has no generated texture.
    for (const std::string& name : tintedMaterials)
    {
        if (materials.resourceExists(name, group))
            materials.remove(name, group);
        if (textures.resourceExists(textureName(name), group))
            textures.remove(textureName(name), group);
    }
    // Without this a later call would remove materials made again under the same names by other
    // code.
    tintedMaterials.clear();
}

// Reaches just the names last put into colouredMaterials; a name without a material is passed
// over.
void MaterialColourManager::setDiffuseColour(float red, float green, float blue, float alpha, bool keepAlpha)
{
    for (const std::string& name : colouredMaterials)
        setMaterialDiffuse(name, red, green, blue, alpha, keepAlpha);
}

void MaterialColourManager::setEmissiveColour(float red, float green, float blue)
{
    for (const std::string& name : colouredMaterials)
        setMaterialEmissive(name, red, green, blue);
}

// The leading :: picks the free function of the same name; without it the method would call itself
// without end.
void MaterialColourManager::setMaterialAlpha(const std::string& materialName, float alpha)
{
    ::setMaterialAlpha(materialName, alpha);
}

// Keeps the names that contain at least one of the parts, in their old order: of "ShipRed", "Rock"
// and "ShipBlue", the part "Ship" keeps the first and the last. An empty list of parts leaves no
// names.
void MaterialColourManager::keepMatching(const std::vector<std::string>& substrings)
{
    std::vector<std::string> kept;
    for (const std::string& name : recordedNames)
        for (const std::string& part : substrings)
            if (name.find(part) != std::string::npos)
            {
                kept.push_back(name);
                // Stops a name that matches two parts from being kept twice.
                break;
            }
    recordedNames = kept;
}

// The earliest recorded match wins: "Hull" among "HullA" and "HullB" gives "HullA". Without a
// match the text itself comes back, so the caller has a name to use either way.
std::string MaterialColourManager::findContaining(const std::string& text) const
{
    for (const std::string& name : recordedNames)
        if (name.find(text) != std::string::npos)
            return name;
    return text;
}
