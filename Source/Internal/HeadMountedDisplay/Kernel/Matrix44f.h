#pragma once
// A 4 x 4 single-precision matrix, the identity when default-constructed.

namespace CVR {

struct Matrix44f
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

} // namespace CVR
