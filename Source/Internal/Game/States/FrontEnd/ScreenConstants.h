#pragma once
// Names and poses the front-end screens share: the materials of their full-screen effects (each
// given a one-colour texture by the screen that shows it) and the showcase poses of the level
// selection and the selection screen. Constant for the program's life.

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace ScreenConstants
{
// Set on the screen effects' "Flash" panel so that a flash is white.
inline constexpr const char* WhiteFlashMaterial = "WhiteFlashMaterial";
inline constexpr const char* AdBackgroundMaterial = "AdBackgroundMaterial";
// A cool and a warm session colour in the menus.
inline constexpr const char* Colour0Material = "Colour0Material";
inline constexpr const char* Colour1Material = "Colour1Material";
inline constexpr const char* DemoEndFlashMaterial = "DemoEndFlashMaterial";
inline constexpr const char* OpeningFlashMaterial = "OpeningFlashMaterial";
inline constexpr const char* PrologueFlashMaterial = "PrologueFlashMaterial";
inline constexpr const char* StoryEndFlashMaterial = "StoryEndFlashMaterial";
inline constexpr const char* OpenBrace = "{";
inline constexpr const char* CloseBrace = "}";

inline const Ogre::Vector3 LevelSelectionPosition(0.0f, -1.75f, 0.0f);
inline const Ogre::Quaternion LevelSelectionOrientation(1.0f, 0.0f, 0.0f, 0.0f);
inline const Ogre::Vector3 SelectionPosition(-5.5f, -1.75f, 5.0f);
// -20 degrees about Y times -6 degrees about X.
inline const Ogre::Quaternion SelectionOrientation(0.98345811f, -0.05154086f, -0.17341019f, -0.00908804f);
}
