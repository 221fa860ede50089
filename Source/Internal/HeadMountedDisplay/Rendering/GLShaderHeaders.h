#pragma once
// The GLSL version headers put in front of every shader text of the runtime: version 1.10 for
// contexts below GL 3.2, 1.50 otherwise, both defining the same macros (_VS_IN, _FS_IN,
// _TEXTURE, _FRAGCOLOR, ...), so that one text serves both.

namespace CVR { namespace CAPI { namespace GL {

extern const char* const glsl110Header;
extern const char* const glsl150Header;

// The header for a context version (major x 100 + minor).
const char* versionHeaderFor(int version);

}}}  // namespace CVR::CAPI::GL
