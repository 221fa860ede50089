#pragma once
// The three logo pictures the program carries (512 x 512 RGBA PNG bytes), drawn at build time by
// scripts/make-logos.py into the build folder's Source/Generated/LogoImages.cpp.

namespace LogoImages
{
extern const unsigned char makerLogo[];
extern const unsigned int makerLogoSize;
extern const unsigned char technologyLogo[];
extern const unsigned int technologyLogoSize;
extern const unsigned char partnerLogo[];
extern const unsigned int partnerLogoSize;
}
