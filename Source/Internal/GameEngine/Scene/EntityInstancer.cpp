/*
 * Draws entities that share a mesh, level of detail and plain material with one instanced draw,
 * instead of one draw each. Adding an entity clears its visibility flags, so the scene manager
 * passes over it and this object takes charge. When Ogre fills a render queue, it first hands over
 * the camera; the object then culls its entities, sorts them into batches by key, uploads their
 * matrices and alphas and queues the batches. Entities that do not fit a batch queue themselves
 * singly. One mutex guards the entity list and the frame counts, and is held for the whole fill.
 */
#include "GameEngine/Scene/EntityInstancer.h"

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreGpuProgramManager.h>
#include <OgreHardwareBufferManager.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace
{
// Each instance: the three rows of its world matrix, then its alpha.
constexpr size_t floatsPerInstance = 16;
// Sixteen floats make 64 bytes: twelve for the matrix rows, one for alpha and three zeros that
// fill up the fourth row. The four FLOAT4 elements declared by the batch must add up to this
// stride.
constexpr size_t bytesPerInstance = floatsPerInstance * sizeof(float);
// A batch no frame has used for this many frames gives its buffer and material back.
constexpr unsigned long framesKeptUnused = 600;
// A longer light list is cut to its first eight entries, both for the choice of program and for
// the bound arrays.
constexpr int lightCount = 8;
// Looks the batches may have at once; an entity of yet another look (a passing colour blend makes
// a new one every frame) is drawn on its own instead.
constexpr size_t largestBatchCount = 64;


// The fixed-function lighting of the render system, per vertex in eye space (local viewer,
// separate specular colour), with the world matrix and alpha of each instance. Made for the
// number of lights the batch has and for directional lights alone, as the render system's own
// fixed-function programs are: the software renderer shades every vertex on the drawing thread.
const char* const vertexSource = R"(
attribute vec4 vertex;
attribute vec3 normal;
attribute vec4 uv0;
attribute vec4 uv1;
attribute vec4 uv2;
attribute vec4 uv3;
attribute vec4 uv4;
uniform mat4 viewMatrix;
uniform mat4 viewProjMatrix;
#if LIGHT_COUNT > 0
uniform vec4 lightPosition[LIGHT_ARRAY];
uniform vec4 lightDiffuse[LIGHT_ARRAY];
uniform vec4 lightSpecular[LIGHT_ARRAY];
uniform vec4 lightAttenuation[LIGHT_ARRAY];
#endif
uniform vec4 sceneAmbient;
uniform vec4 surfaceAmbient;
uniform vec4 surfaceDiffuse;
uniform vec4 surfaceSpecular;
uniform vec4 surfaceEmissive;
uniform float surfaceShininess;
varying vec2 texCoord;
varying vec4 primaryColour;
varying vec3 secondaryColour;
varying float eyeDepth;
void main()
{
    vec4 world = vec4(dot(uv1, vertex), dot(uv2, vertex), dot(uv3, vertex), 1.0);
    gl_Position = viewProjMatrix * world;
    vec4 eye = viewMatrix * world;
    // Normals turn with the inverse transpose of the world matrix: its cofactors give the direction.
    vec3 c0 = vec3(uv1.x, uv2.x, uv3.x);
    vec3 c1 = vec3(uv1.y, uv2.y, uv3.y);
    vec3 c2 = vec3(uv1.z, uv2.z, uv3.z);
    vec3 worldNormal = cross(c1, c2) * normal.x + cross(c2, c0) * normal.y + cross(c0, c1) * normal.z;
    worldNormal *= sign(dot(c0, cross(c1, c2)));
    vec3 n = normalize(mat3(viewMatrix) * worldNormal);
    vec3 toViewer = -normalize(eye.xyz);
    vec3 colour = surfaceEmissive.rgb + surfaceAmbient.rgb * sceneAmbient.rgb;
    vec3 specular = vec3(0.0);
#if LIGHT_COUNT > 0
    for (int i = 0; i < LIGHT_COUNT; ++i)
    {
#if DIRECTIONAL_ONLY
        // A directional light's view-space position is its unit direction toward the light.
        vec3 toLight = lightPosition[i].xyz;
        float attenuation = 1.0;
#else
        vec3 toLight = lightPosition[i].xyz - eye.xyz * lightPosition[i].w;
        float distance = max(length(toLight), 0.000001);
        toLight /= distance;
        float attenuation = 1.0;
        if (lightPosition[i].w != 0.0)
            attenuation = 1.0 / max(lightAttenuation[i].y + lightAttenuation[i].z * distance +
                                    lightAttenuation[i].w * distance * distance, 0.000001);
#endif
        float facing = dot(n, toLight);
        if (facing > 0.0)
        {
            colour += attenuation * facing * lightDiffuse[i].rgb * surfaceDiffuse.rgb;
            float highlight = max(dot(n, normalize(toLight + toViewer)), 0.0);
            specular += attenuation * pow(highlight, surfaceShininess) * lightSpecular[i].rgb * surfaceSpecular.rgb;
        }
    }
#endif
    primaryColour = vec4(clamp(colour, 0.0, 1.0), clamp(surfaceDiffuse.a * uv4.x, 0.0, 1.0));
    secondaryColour = clamp(specular, 0.0, 1.0);
    texCoord = uv0.xy;
    eyeDepth = abs(eye.z);
}
)";

// The render system's fog by eye depth, made for one fog mode (the scene's): 0 none,
// 1 exponential, 2 exponential squared, 3 linear.
const char* const fogFunction = R"(
uniform vec4 fogColour;
uniform vec4 fogParams;
varying float eyeDepth;
vec3 fogged(vec3 colour)
{
#if FOG_MODE == 0
    return colour;
#else
#if FOG_MODE == 1
    float f = exp(-fogParams.x * eyeDepth);
#elif FOG_MODE == 2
    float f = exp(-(fogParams.x * eyeDepth) * (fogParams.x * eyeDepth));
#else
    float f = (fogParams.z - eyeDepth) * fogParams.w;
#endif
    return mix(fogColour.rgb, colour, clamp(f, 0.0, 1.0));
#endif
}
)";

// Specular is added after the texture has been multiplied in, so the texture does not tint
// highlights, and fog is mixed in last. Alpha is texture alpha times vertex alpha and takes no
// fog.
const char* const fragmentSource = R"(
uniform sampler2D diffuseMap;
varying vec2 texCoord;
varying vec4 primaryColour;
varying vec3 secondaryColour;
void main()
{
    vec4 colour = texture2D(diffuseMap, texCoord) * primaryColour;
    gl_FragColor = vec4(fogged(clamp(colour.rgb + secondaryColour, 0.0, 1.0)), colour.a);
}
)";

// The glow scheme draws every plain surface black (its diffuse alpha 0), as the glow's own
// stand-in material does.
const char* const blackFragmentSource = R"(
void main()
{
    gl_FragColor = vec4(fogged(vec3(0.0)), 0.0);
}
)";

// Made once per run and name; an empty name (logged once) when the program cannot be made.
std::string makeProgram(const std::string& name, Ogre::GpuProgramType type, const std::string& source)
{
    // Programs are asked for again at each fill of the queue. Remembering the failed names keeps a
    // broken program from being compiled and logged each time.
    static std::set<std::string> failed;
    if (failed.count(name))
        return std::string();
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    // Programs live in Ogre's manager under their name, so a second instancer finds those the
    // first one made. The name must therefore differ wherever the source differs.
    Ogre::HighLevelGpuProgramPtr program = programs.getByName(name, Ogre::RGN_INTERNAL);
    if (program && program->isLoaded())
        return name;
    // This text stands when load throws nothing but the program still reports a compile error; an
    // exception replaces it with its own description.
    std::string problem = "it did not compile";
    try
    {
        if (!program)
        {
            program = programs.createProgram(name, Ogre::RGN_INTERNAL, "glsl", type);
            program->setSource(source);
        }
        program->load();
    }
    catch (const Ogre::Exception& exception)
    {
        problem = exception.getDescription();
    }
    if (program && program->isLoaded() && !program->hasCompileError())
        return name;
    failed.insert(name);
    logLine("Instanced drawing: program " + name + " could not be made (" + problem + "); the entities draw one by one",
            1);
    return std::string();
}

// The vertex program for a number of lights (at most lightCount), all directional or not.
std::string vertexProgramFor(size_t lights, bool directionalOnly)
{
    lights = std::min<size_t>(lights, lightCount);
    // Both things that shape the source go into the name: two directional lights give
    // "EntityInstancer/Vertex2Directional", two lights of mixed kinds "EntityInstancer/Vertex2".
    const std::string name =
        "EntityInstancer/Vertex" + std::to_string(lights) + (directionalOnly ? "Directional" : "");
    // The arrays are sized in the text itself: the render system checks each array's declared
    // size against the size the driver finds in use.
    std::string body = vertexSource;
    const std::string size = "LIGHT_ARRAY";
    // With three lights lightPosition[LIGHT_ARRAY] becomes lightPosition[3]. The search can go on
    // from the same place because the digits put in cannot match again. With no lights the
    // preprocessor drops the arrays, and the size of 1 is just a valid filler.
    for (size_t at = body.find(size); at != std::string::npos; at = body.find(size, at))
        body.replace(at, size.size(), std::to_string(std::max<size_t>(lights, 1)));
    // GLSL wants #version ahead of any other statement, so the defines are put between it and the
    // body.
    const std::string source = "#version 120\n#define LIGHT_COUNT " + std::to_string(lights) +
                               "\n#define DIRECTIONAL_ONLY " + (directionalOnly ? "1" : "0") + "\n" + body;
    return makeProgram(name, Ogre::GPT_VERTEX_PROGRAM, source);
}

// The fragment program of the drawn look or of the glow scheme's black, for the fog mode.
std::string fragmentProgramFor(bool black, Ogre::FogMode fog)
{
    // Ogre's fog values match the FOG_MODE numbers in the shader, so linear fog gives
    // "EntityInstancer/FragmentFog3" or "EntityInstancer/BlackFog3".
    const std::string name =
        std::string("EntityInstancer/") + (black ? "Black" : "Fragment") + "Fog" + std::to_string(static_cast<int>(fog));
    // The fog function comes first because both main functions call fogged, and GLSL needs it
    // declared before use.
    const std::string source = "#version 120\n#define FOG_MODE " + std::to_string(static_cast<int>(fog)) + "\n" +
                               fogFunction + (black ? blackFragmentSource : fragmentSource);
    return makeProgram(name, Ogre::GPT_FRAGMENT_PROGRAM, source);
}

void bindVertexParameters(Ogre::Pass* pass, const std::string& program, size_t lights)
{
    // The program is set before its parameters are fetched, since they belong to the program in
    // use on the pass.
    pass->setVertexProgram(program);
    const Ogre::GpuProgramParametersSharedPtr& parameters = pass->getVertexProgramParameters();
    // A GLSL compiler drops uniforms the code does not use, such as lightAttenuation in a
    // directional-only program. Without this setting, binding such a name would throw.
    parameters->setIgnoreMissingParams(true);
    using Ogre::GpuProgramParameters;
    parameters->setNamedAutoConstant("viewMatrix", GpuProgramParameters::ACT_VIEW_MATRIX);
    // No world matrix is bound: the shader builds the world position from the instance rows, and
    // only view and projection are left to apply.
    parameters->setNamedAutoConstant("viewProjMatrix", GpuProgramParameters::ACT_VIEWPROJ_MATRIX);
    // With no lights the shader declares no light arrays, so there is nothing to bind.
    if (lights > 0)
    {
        parameters->setNamedAutoConstant("lightPosition", GpuProgramParameters::ACT_LIGHT_POSITION_VIEW_SPACE_ARRAY,
                                         lights);
        parameters->setNamedAutoConstant("lightDiffuse", GpuProgramParameters::ACT_LIGHT_DIFFUSE_COLOUR_ARRAY, lights);
        parameters->setNamedAutoConstant("lightSpecular", GpuProgramParameters::ACT_LIGHT_SPECULAR_COLOUR_ARRAY, lights);
        parameters->setNamedAutoConstant("lightAttenuation", GpuProgramParameters::ACT_LIGHT_ATTENUATION_ARRAY, lights);
    }
    parameters->setNamedAutoConstant("sceneAmbient", GpuProgramParameters::ACT_AMBIENT_LIGHT_COLOUR);
    parameters->setNamedAutoConstant("surfaceAmbient", GpuProgramParameters::ACT_SURFACE_AMBIENT_COLOUR);
    parameters->setNamedAutoConstant("surfaceDiffuse", GpuProgramParameters::ACT_SURFACE_DIFFUSE_COLOUR);
    parameters->setNamedAutoConstant("surfaceSpecular", GpuProgramParameters::ACT_SURFACE_SPECULAR_COLOUR);
    parameters->setNamedAutoConstant("surfaceEmissive", GpuProgramParameters::ACT_SURFACE_EMISSIVE_COLOUR);
    parameters->setNamedAutoConstant("surfaceShininess", GpuProgramParameters::ACT_SURFACE_SHININESS);
}

void bindFragmentParameters(Ogre::Pass* pass, const std::string& program, bool textured)
{
    pass->setFragmentProgram(program);
    const Ogre::GpuProgramParametersSharedPtr& parameters = pass->getFragmentProgramParameters();
    parameters->setIgnoreMissingParams(true);
    parameters->setNamedAutoConstant("fogColour", Ogre::GpuProgramParameters::ACT_FOG_COLOUR);
    // Ogre packs density, start, end and 1 / (end - start) here. For linear fog from 100 to 300
    // the last is 0.005, so at depth 200 the shader gets (300 - 200) * 0.005 = 0.5, half fog and
    // half surface colour.
    parameters->setNamedAutoConstant("fogParams", Ogre::GpuProgramParameters::ACT_FOG_PARAMS);
    // The sampler reads texture unit 0, the single unit plainPass admits. The black program has no
    // sampler, hence the flag.
    if (textured)
        parameters->setNamedConstant("diffuseMap", 0);
}

bool isDefaultModulate(const Ogre::LayerBlendModeEx& mode)
{
    // Texture times current colour is the one blend the fragment shader carries out, for colour as
    // for alpha.
    return mode.operation == Ogre::LBX_MODULATE && mode.source1 == Ogre::LBS_TEXTURE && mode.source2 == Ogre::LBS_CURRENT;
}

bool blendsByAlpha(const Ogre::Pass* pass)
{
    return pass->getSourceBlendFactor() == Ogre::SBF_SOURCE_ALPHA &&
           pass->getDestBlendFactor() == Ogre::SBF_ONE_MINUS_SOURCE_ALPHA;
}

bool isOpaque(const Ogre::Pass* pass)
{
    return pass->getSourceBlendFactor() == Ogre::SBF_ONE && pass->getDestBlendFactor() == Ogre::SBF_ZERO;
}

// The one pass of a plain lit, textured material the shader reproduces; null for anything else.
const Ogre::Pass* plainPass(const Ogre::MaterialPtr& material)
{
    // A material with several techniques could be drawn differently by scheme or level of detail,
    // and the batch clones and replaces just one.
    if (!material || material->getNumTechniques() != 1 || !material->isLoaded())
        return nullptr;
    const Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() != 1 || technique->getSchemeName() != Ogre::MaterialManager::DEFAULT_SCHEME_NAME)
        return nullptr;
    const Ogre::Pass* pass = technique->getPass(0);
    // Each of these states would change the picture in a way the batch's shaders do not reproduce:
    // own programs, no lighting, vertex colours, alpha rejection, more or fewer textures, a fog of
    // its own. Of the blend modes only opaque and plain alpha pass, which lets keyOf describe
    // blending with one bool.
    if (pass->hasVertexProgram() || pass->hasFragmentProgram() || !pass->getLightingEnabled() ||
        pass->getVertexColourTracking() != Ogre::TVC_NONE || pass->getAlphaRejectFunction() != Ogre::CMPF_ALWAYS_PASS ||
        pass->getNumTextureUnitStates() != 1 || pass->getPolygonMode() != Ogre::PM_SOLID ||
        pass->getShadingMode() != Ogre::SO_GOURAUD || pass->getFogOverride() || !pass->getColourWriteEnabled() ||
        (!isOpaque(pass) && !blendsByAlpha(pass)))
        return nullptr;
    const Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
    // The shader passes uv0 on unchanged and samples a single image, so another coordinate set,
    // scrolling or other effects, animated frames and texture transforms rule the material out.
    if (!isDefaultModulate(unit->getColourBlendMode()) || !isDefaultModulate(unit->getAlphaBlendMode()) ||
        unit->getTextureCoordSet() != 0 || !unit->getEffects().empty() || unit->getNumFrames() != 1 ||
        unit->getTextureTransform() != Ogre::Matrix4::IDENTITY || !unit->_getTexturePtr())
        return nullptr;
    return pass;
}

// A mesh whose single sub-mesh has positions, normals and one set of 2D texture coordinates, and
// whose levels of detail share its vertices: what the instance layout and the shader expect.
const Ogre::VertexData* plainVertices(const Ogre::Entity* entity)
{
    // A skeleton or vertex animation gives an entity its own vertex positions, whereas a batch
    // draws the mesh's vertices for all its instances.
    if (entity->getNumSubEntities() != 1 || entity->hasSkeleton() || entity->hasVertexAnimation())
        return nullptr;
    const Ogre::MeshPtr& mesh = entity->getMesh();
    // Manual levels of detail are separate meshes with their own vertices; generated levels only
    // swap the index data, which the batch can pick by number.
    if (!mesh || mesh->hasManualLodLevel() || mesh->getNumSubMeshes() != 1)
        return nullptr;
    const Ogre::SubMesh* subMesh = mesh->getSubMesh(0);
    if (subMesh->operationType != Ogre::RenderOperation::OT_TRIANGLE_LIST || !subMesh->indexData)
        return nullptr;
    const Ogre::VertexData* vertices = subMesh->useSharedVertices ? mesh->sharedVertexData : subMesh->vertexData;
    if (!vertices)
        return nullptr;
    const Ogre::VertexDeclaration* declaration = vertices->vertexDeclaration;
    // An unexpected element rejects the mesh. Further texture coordinate sets in particular would
    // clash with sets 1 to 4, where the instance data goes.
    for (const Ogre::VertexElement& element : declaration->getElements())
    {
        const Ogre::VertexElementSemantic semantic = element.getSemantic();
        const bool known = (semantic == Ogre::VES_POSITION && element.getType() == Ogre::VET_FLOAT3) ||
                           (semantic == Ogre::VES_NORMAL && element.getType() == Ogre::VET_FLOAT3) ||
                           (semantic == Ogre::VES_TEXTURE_COORDINATES && element.getIndex() == 0 &&
                            element.getType() == Ogre::VET_FLOAT2);
        if (!known)
            return nullptr;
    }
    // The loop above only turns away what is foreign; a mesh that lacks normals, say, would get
    // through it, so presence is checked separately.
    if (!declaration->findElementBySemantic(Ogre::VES_POSITION) || !declaration->findElementBySemantic(Ogre::VES_NORMAL) ||
        !declaration->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES))
        return nullptr;
    return vertices;
}
}

// What makes two entities draw alike in one batch: mesh, level of detail, render-queue group and
// everything of the pass but the diffuse alpha, which each instance carries.
struct EntityInstancerKey
{
    const Ogre::Mesh* mesh = nullptr;
    unsigned short lod = 0;
    unsigned char queueGroup = 0;
    bool blended = false;
    bool depthWrite = true;
    bool depthCheck = true;
    int cullMode = 0;
    const Ogre::Texture* texture = nullptr;
    // Fourteen values are used and the last two stay 0. They are compared exactly, so a red of 0.5
    // and one of 0.5001 end up in different batches.
    std::array<float, 16> colours{};

    bool operator<(const EntityInstancerKey& other) const
    {
        // The map needs a strict order over the whole key. A new field must be added to both
        // tuples in the same place, or entities that differ in it would share a batch and draw
        // with the first one's look.
        return std::tie(mesh, lod, queueGroup, blended, depthWrite, depthCheck, cullMode, texture, colours) <
               std::tie(other.mesh, other.lod, other.queueGroup, other.blended, other.depthWrite, other.depthCheck,
                        other.cullMode, other.texture, other.colours);
    }
};

namespace
{
EntityInstancerKey keyOf(const Ogre::Entity* entity, const Ogre::Pass* pass, unsigned short lod)
{
    EntityInstancerKey key;
    key.mesh = entity->getMesh().get();
    key.lod = lod;
    key.queueGroup = entity->getRenderQueueGroup();
    // plainPass lets through only opaque and alpha-blended passes, so not opaque means
    // alpha-blended here.
    key.blended = !isOpaque(pass);
    key.depthWrite = pass->getDepthWriteEnabled();
    key.depthCheck = pass->getDepthCheckEnabled();
    key.cullMode = pass->getCullingMode();
    key.texture = pass->getTextureUnitState(0)->_getTexturePtr().get();
    const Ogre::ColourValue& diffuse = pass->getDiffuse();
    const Ogre::ColourValue& ambient = pass->getAmbient();
    const Ogre::ColourValue& specular = pass->getSpecular();
    const Ogre::ColourValue& emissive = pass->getSelfIllumination();
    // The diffuse alpha is left out on purpose: two blended entities at alpha 0.3 and 0.8 that are
    // otherwise alike share a batch, and each keeps its own fade in its instance data.
    key.colours = {diffuse.r,  diffuse.g,  diffuse.b,  ambient.r,  ambient.g,  ambient.b,  specular.r,
                   specular.g, specular.b, specular.a, emissive.r, emissive.g, emissive.b, pass->getShininess(),
                   0.0f,       0.0f};
    return key;
}
}

// One draw: every instance of a mesh at one level of detail in one look.
class EntityInstancerBatch : public Ogre::Renderable
{
public:
    EntityInstancerBatch(EntityInstancer* owner, const Ogre::Entity* entity, const Ogre::Pass* pass,
                         const EntityInstancerKey& key)
        : owner(owner), key(key)
    {
        const Ogre::MeshPtr& mesh = entity->getMesh();
        Ogre::SubMesh* subMesh = mesh->getSubMesh(0);
        // Level 0 is the full mesh and level n uses entry n - 1 of the face list. With two reduced
        // levels, 1 and 2 pick entries 0 and 1, while 3 falls back to the full indices.
        indexData = key.lod == 0 || key.lod > subMesh->mLodFaceList.size() ? subMesh->indexData
                                                                         : subMesh->mLodFaceList[key.lod - 1];
        const Ogre::VertexData* source = plainVertices(entity);
        // The batch gets a VertexData of its own because it adds instance elements and a binding,
        // which must not show up in the mesh's. The vertex buffers themselves are shared, not
        // copied.
        vertexData.reset(new Ogre::VertexData());
        vertexData->vertexStart = source->vertexStart;
        vertexData->vertexCount = source->vertexCount;
        unsigned short nextSource = 0;
        for (const auto& bound : source->vertexBufferBinding->getBindings())
        {
            vertexData->vertexBufferBinding->setBinding(bound.first, bound.second);
            // The instance buffer takes the first source number above those in use: with buffers
            // bound at 0 and 1 it becomes source 2.
            nextSource = std::max<unsigned short>(nextSource, static_cast<unsigned short>(bound.first + 1));
        }
        for (const Ogre::VertexElement& element : source->vertexDeclaration->getElements())
            vertexData->vertexDeclaration->addElement(element.getSource(), element.getOffset(), element.getType(),
                                                      element.getSemantic(), element.getIndex());
        instanceSource = nextSource;
        // Four FLOAT4 elements at offsets 0, 16, 32 and 48 become texture coordinate sets 1 to 4,
        // which the shader reads as uv1 to uv4: three matrix rows, then alpha in uv4.x.
        for (unsigned short row = 0; row < 4; ++row)
            vertexData->vertexDeclaration->addElement(instanceSource, row * 4 * sizeof(float), Ogre::VET_FLOAT4,
                                                      Ogre::VES_TEXTURE_COORDINATES, static_cast<unsigned short>(row + 1));

        static unsigned int made = 0;
        // A clone is changed so that the entity's own material stays as it is. The running number
        // keeps names unique, also after older batches have gone.
        material = pass->getParent()->getParent()->clone("EntityInstancer/" + std::to_string(made++));
        Ogre::Pass* drawn = material->getTechnique(0)->getPass(0);
        // The shader multiplies the surface's alpha by the instance's. If the clone kept an alpha
        // of 0.5, an entity at 0.5 would come out at 0.25.
        Ogre::ColourValue diffuse = drawn->getDiffuse();
        diffuse.a = 1.0f; // each instance carries its own
        drawn->setDiffuse(diffuse);
        // plainPass allowed a single technique, so this one gets index 1, the index usePrograms
        // looks it up by.
        Ogre::Technique* glow = material->createTechnique();
        glow->setSchemeName("Glow");
        Ogre::Pass* black = glow->createPass();
        black->setDiffuse(0.0f, 0.0f, 0.0f, 0.0f);
        black->setSpecular(0.0f, 0.0f, 0.0f, 0.0f);
        black->setAmbient(0.0f, 0.0f, 0.0f);
        black->setSelfIllumination(0.0f, 0.0f, 0.0f);
        black->setCullingMode(drawn->getCullingMode());
    }

    // Gives the passes the programs made for the scene's lights and fog; the material is
    // (re)loaded on a change.
    void usePrograms(const std::string& vertex, size_t lights, const std::string& fragment, const std::string& black)
    {
        // The light count needs no comparison of its own, as it is part of the vertex program's
        // name.
        if (vertex == vertexProgram && fragment == fragmentProgram && black == blackProgram)
            return;
        vertexProgram = vertex;
        fragmentProgram = fragment;
        blackProgram = black;
        Ogre::Pass* drawn = material->getTechnique(0)->getPass(0);
        Ogre::Pass* glow = material->getTechnique(1)->getPass(0);
        bindVertexParameters(drawn, vertex, lights);
        bindFragmentParameters(drawn, fragment, true);
        bindVertexParameters(glow, vertex, lights);
        bindFragmentParameters(glow, black, false);
        material->load();
    }

    ~EntityInstancerBatch() override
    {
        if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
            materials->remove(material);
        // Once the render system has gone its buffers cannot be given back: they are left.
        if (!Ogre::HardwareBufferManager::getSingletonPtr())
        {
            // Releasing the vertex data and moving the buffer into a pointer that is not deleted
            // keeps references alive, so no buffer destructor runs without its manager.
            vertexData.release();
            new Ogre::HardwareVertexBufferSharedPtr(std::move(buffer));
        }
    }

    // Empties the lists but keeps their memory and the vertex buffer for the next fill. A count of
    // 0 then also marks a batch that has not been queued yet.
    void clear()
    {
        instances.clear();
        depths.clear();
    }

    void add(const Ogre::Affine3& world, float alpha, float squaredDepth)
    {
        const size_t start = instances.size();
        // The new record starts as zeros, which leaves its last three floats as padding. For the
        // second instance start is 16, the matrix fills 16 to 27 and the alpha lands at 28.
        instances.resize(start + floatsPerInstance, 0.0f);
        float* out = &instances[start];
        for (size_t row = 0; row < 3; ++row)
            for (size_t column = 0; column < 4; ++column)
                *out++ = static_cast<float>(world[row][column]);
        *out = alpha;
        depths.push_back(squaredDepth);
    }

    size_t count() const { return depths.size(); }

    // Fills the instance buffer; blended instances far to near, as the scene sorts transparent
    // objects.
    void upload()
    {
        const size_t total = count();
        const float* data = instances.data();
        if (key.blended && total > 1)
        {
            // Indices are sorted instead of the 64-byte records, which are then copied once into
            // place. Squared depths 4, 25 and 9 give the order 1, 2, 0.
            order.resize(total);
            for (size_t index = 0; index < total; ++index)
                order[index] = index;
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depths[a] > depths[b]; });
            sorted.resize(instances.size());
            for (size_t index = 0; index < total; ++index)
                std::copy_n(&instances[order[index] * floatsPerInstance], floatsPerInstance,
                            &sorted[index * floatsPerInstance]);
            data = sorted.data();
        }
        double sum = 0.0;
        for (float depth : depths)
            sum += depth;
        // The whole batch has one place among the scene's transparent objects, given by the mean
        // squared depth: 4, 25 and 9 give about 12.7. Far-to-near order holds for instances within
        // a batch, not between those of two batches.
        squaredViewDepth = total > 0 ? static_cast<Ogre::Real>(sum / static_cast<double>(total)) : 0.0f;
        // Capacity counts instances and grows by doubling from 64, so 100 instances need 128 and
        // 300 need 512. It does not shrink while the batch lives.
        if (!buffer || capacity < total)
        {
            capacity = std::max<size_t>(64, capacity);
            while (capacity < total)
                capacity *= 2;
            buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
                bytesPerInstance, capacity, Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
            buffer->setIsInstanceData(true);
            // A step rate of 1 moves on to the next record once per instance.
            buffer->setInstanceDataStepRate(1);
            // A new buffer has to be bound again, or the draw would still read the smaller one.
            vertexData->vertexBufferBinding->setBinding(instanceSource, buffer);
        }
        // Discarding the old contents lets the driver hand out fresh memory instead of waiting for
        // a draw that still reads the last upload.
        buffer->writeData(0, total * bytesPerInstance, data, true);
    }

    const Ogre::MaterialPtr& getMaterial() const override { return material; }
    void getRenderOperation(Ogre::RenderOperation& operation) override
    {
        operation.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
        operation.useIndexes = true;
        operation.vertexData = vertexData.get();
        operation.indexData = indexData;
        // Read when the queue is drawn, after the fill. The instance list must stay as it is until
        // then, and it is next cleared at the start of another fill.
        operation.numberOfInstances = count();
        operation.useGlobalInstancingVertexBufferIsAvailable = false;
        operation.srcRenderable = this;
    }
    // Each instance brings its own world matrix, so the batch as a whole has none.
    void getWorldTransforms(Ogre::Matrix4* transform) const override { *transform = Ogre::Matrix4::IDENTITY; }
    // The camera is ignored: upload has already worked out the depth from the eye of the current
    // fill.
    Ogre::Real getSquaredViewDepth(const Ogre::Camera*) const override { return squaredViewDepth; }
    // The instances share the instancer's light list, the same one the vertex program was chosen
    // from, so light count and program agree.
    const Ogre::LightList& getLights() const override { return owner->queryLights(); }
    bool getCastsShadows() const override { return false; }

    EntityInstancer* owner;
    EntityInstancerKey key;
    unsigned long lastUsedFrame = 0;

private:
    Ogre::MaterialPtr material;
    std::string vertexProgram;
    std::string fragmentProgram;
    std::string blackProgram;
    std::unique_ptr<Ogre::VertexData> vertexData;
    Ogre::IndexData* indexData = nullptr; // the mesh's
    unsigned short instanceSource = 0;
    Ogre::HardwareVertexBufferSharedPtr buffer;
    size_t capacity = 0;
    std::vector<float> instances;
    std::vector<float> depths;
    std::vector<size_t> order;
    std::vector<float> sorted;
    Ogre::Real squaredViewDepth = 0.0f;
};

struct EntityInstancer::Batches
{
    std::map<EntityInstancerKey, std::unique_ptr<EntityInstancerBatch>> byKey;
    // Raw pointers into byKey, rebuilt on each fill, listing once each batch that got an instance.
    std::vector<EntityInstancerBatch*> queued;
};

EntityInstancer::EntityInstancer(Ogre::SceneManager* sceneManager)
    : Ogre::MovableObject("EntityInstancer" + std::to_string(reinterpret_cast<uintptr_t>(this))),
      sceneManager(sceneManager), batches(new Batches())
{
    setCastShadows(false);
}

EntityInstancer::~EntityInstancer()
{
    // Done before anything is torn down, while the object is still whole.
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->discardFor(this);
    // This writes to each listed entity, so they must still exist. If they have been destroyed
    // already, forgetEntities has to be called before.
    removeAll();
    detachFromParent();
    batches.reset();
}

void EntityInstancer::attachToScene()
{
    if (sceneManager && !isAttached())
        sceneManager->getRootSceneNode()->attachObject(this);
}

bool EntityInstancer::isSupported()
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    Ogre::RenderSystem* renderSystem = root ? root->getRenderSystem() : nullptr;
    const Ogre::RenderSystemCapabilities* capabilities = renderSystem ? renderSystem->getCapabilities() : nullptr;
    // Instancing needs per-instance vertex data and GLSL. With no Ogre root or render system yet
    // the answer is false.
    return capabilities && capabilities->hasCapability(Ogre::RSC_VERTEX_BUFFER_INSTANCE_DATA) &&
           Ogre::HighLevelGpuProgramManager::getSingleton().isLanguageSupported("glsl");
}

void EntityInstancer::add(Ogre::Entity* entity)
{
    // Without support the entity keeps its flags, and the scene manager goes on drawing it as
    // usual.
    if (!entity || !isSupported())
        return;
    std::lock_guard<std::mutex> lock(entitiesLock);
    // A second add of the same entity is ignored; listed twice, it would be drawn twice.
    if (std::find(entities.begin(), entities.end(), entity) != entities.end())
        return;
    entities.push_back(entity);
    // The scene manager's visibility mask then leaves the entity out; this object queues it.
    entity->setVisibilityFlags(0);
}

void EntityInstancer::remove(Ogre::Entity* entity)
{
    std::lock_guard<std::mutex> lock(entitiesLock);
    const auto found = std::find(entities.begin(), entities.end(), entity);
    if (found == entities.end())
        return;
    entities.erase(found);
    // The flags go back to Ogre's default, which puts the entity in the scene manager's hands
    // again. An entity that was not listed is left untouched.
    entity->setVisibilityFlags(Ogre::MovableObject::getDefaultVisibilityFlags());
}

void EntityInstancer::removeAll()
{
    std::lock_guard<std::mutex> lock(entitiesLock);
    for (Ogre::Entity* entity : entities)
        entity->setVisibilityFlags(Ogre::MovableObject::getDefaultVisibilityFlags());
    entities.clear();
}

void EntityInstancer::forgetEntities()
{
    std::lock_guard<std::mutex> lock(entitiesLock);
    // Unlike removeAll this does not touch the entities, so it can be called once they are gone.
    entities.clear();
}

size_t EntityInstancer::getEntityCount() const
{
    std::lock_guard<std::mutex> lock(entitiesLock);
    return entities.size();
}

EntityInstancer::FrameCounts EntityInstancer::getLastFrameCounts() const
{
    std::lock_guard<std::mutex> lock(entitiesLock);
    return lastCounts;
}

const Ogre::String& EntityInstancer::getMovableType() const
{
    static const Ogre::String type = "EntityInstancer";
    return type;
}

const Ogre::AxisAlignedBox& EntityInstancer::getBoundingBox() const
{
    // The entities it draws may be anywhere: it is always in view and culls them itself.
    static const Ogre::AxisAlignedBox everywhere(Ogre::AxisAlignedBox::EXTENT_INFINITE);
    return everywhere;
}

Ogre::Real EntityInstancer::getBoundingRadius() const
{
    return 0.0f;
}

void EntityInstancer::_notifyCurrentCamera(Ogre::Camera* current)
{
    Ogre::MovableObject::_notifyCurrentCamera(current);
    // Ogre announces the camera before it asks for renderables, so _updateRenderQueue can cull
    // against the camera of the current view.
    camera = current;
}

void EntityInstancer::_updateRenderQueue(Ogre::RenderQueue* queue)
{
    if (!camera)
        return;
    // Held to the end of the fill: an add or remove from another thread waits, and the entity
    // pointers stay listed while they are used.
    std::lock_guard<std::mutex> lock(entitiesLock);
    FrameCounts counts;
    const unsigned long frame = Ogre::Root::getSingleton().getNextFrameNumber();
    // Batches no frame wants any more go; none of them is in a queue of this frame.
    for (auto at = batches->byKey.begin(); at != batches->byKey.end();)
        if (frame - at->second->lastUsedFrame > framesKeptUnused)
            at = batches->byKey.erase(at);
        else
        {
            at->second->clear();
            ++at;
        }
    // The names stay empty while there are no entities, so an idle instancer does not compile
    // programs.
    std::string vertexProgram;
    std::string fragmentProgram;
    std::string blackProgram;
    size_t lights = 0;
    if (!entities.empty())
    {
        const Ogre::LightList& near = queryLights();
        // An empty light list also counts as directional only, which gives the program
        // "EntityInstancer/Vertex0Directional".
        const bool directionalOnly = std::all_of(near.begin(), near.end(), [](const Ogre::Light* light) {
            return light->getType() == Ogre::Light::LT_DIRECTIONAL;
        });
        const Ogre::FogMode fog = sceneManager ? sceneManager->getFogMode() : Ogre::FOG_NONE;
        lights = std::min<size_t>(near.size(), lightCount);
        vertexProgram = vertexProgramFor(lights, directionalOnly);
        fragmentProgram = fragmentProgramFor(false, fog);
        blackProgram = fragmentProgramFor(true, fog);
    }
    // One missing program is enough to send the entities down the single path, since a batch needs
    // the drawn look and the glow look alike.
    const bool instancing = !vertexProgram.empty() && !fragmentProgram.empty() && !blackProgram.empty();
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    batches->queued.clear();
    for (Ogre::Entity* entity : entities)
    {
        const Ogre::SceneNode* node = entity->getParentSceneNode();
        // The scene manager passes these entities over, so its tests are made here: shown,
        // attached to a node in the scene graph, and inside the camera's view. The box is derived
        // anew so that a moved entity is not culled by its old place.
        if (!entity->getVisible() || !node || !node->isInSceneGraph() ||
            !camera->isVisible(entity->getWorldBoundingBox(true)))
            continue;
        // Picks the entity's level of detail for this camera, as the scene manager would.
        entity->_notifyCurrentCamera(camera);
        const Ogre::SubEntity* subEntity = entity->getNumSubEntities() == 1 ? entity->getSubEntity(0) : nullptr;
        // A null pass sends the entity down the single path. Geometry is checked before the
        // material because the batch constructor uses plainVertices without testing the result.
        const Ogre::Pass* pass =
            instancing && subEntity && subEntity->isVisible() && plainVertices(entity) ? plainPass(subEntity->getMaterial())
                                                                                       : nullptr;
        if (!pass)
        {
            // The entity adds itself to the queue directly, so its cleared visibility flags do not
            // stop it.
            entity->_updateRenderQueue(queue);
            ++counts.singles;
            continue;
        }
        const EntityInstancerKey key = keyOf(entity, pass, entity->getCurrentLodIndex());
        auto found = batches->byKey.find(key);
        if (found == batches->byKey.end())
        {
            // Batches kept from earlier frames count toward the limit as well, so a new look may
            // have to wait until an unused batch has been dropped.
            if (batches->byKey.size() >= largestBatchCount)
            {
                entity->_updateRenderQueue(queue);
                ++counts.singles;
                continue;
            }
            found = batches->byKey.emplace(key, std::make_unique<EntityInstancerBatch>(this, entity, pass, key)).first;
        }
        EntityInstancerBatch* batch = found->second.get();
        // The first instance since the clear puts the batch on the list; later ones find a count
        // above 0 and do not list it again.
        if (batch->count() == 0)
            batches->queued.push_back(batch);
        const Ogre::Affine3& world = entity->_getParentNodeFullTransform();
        // The alpha comes from the entity's own pass, as the key and the cloned material leave it
        // out. The squared distance is enough for sorting and saves a square root.
        batch->add(world, pass->getDiffuse().a, eye.squaredDistance(node->_getDerivedPosition()));
    }
    for (EntityInstancerBatch* batch : batches->queued)
    {
        // Programs and data are in place before the batch is queued, because the queue asks a
        // renderable for its technique when it is added.
        batch->usePrograms(vertexProgram, lights, fragmentProgram, blackProgram);
        batch->upload();
        batch->lastUsedFrame = frame;
        queue->addRenderable(batch, batch->key.queueGroup);
        ++counts.batches;
        counts.instances += batch->count();
    }
    // Describes the latest fill only: ten entities in two looks plus one unsuitable entity, all in
    // view, give 2 batches, 10 instances and 1 single.
    lastCounts = counts;
}

void EntityInstancer::visitRenderables(Ogre::Renderable::Visitor* visitor, bool)
{
    // Visits the kept batches too, including those that drew nothing in the latest fill.
    for (const auto& entry : batches->byKey)
        visitor->visit(entry.second.get(), 0, false);
}
