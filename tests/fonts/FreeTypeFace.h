// A FreeType face over font bytes, for the tests that take FreeType as the oracle.
#pragma once

#if KX5_HAVE_FREETYPE

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fonts/FontTestSupport.h"

namespace kx5::test {

class FreeTypeFace {
  public:
    explicit FreeTypeFace(const Bytes& bytes) {
        ok = FT_Init_FreeType(&library_) == 0 &&
             FT_New_Memory_Face(library_, bytes.data(), FT_Long(bytes.size()), 0, &face_) == 0;
    }
    ~FreeTypeFace() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Face Face() const { return face_; }

    bool ok = false;  // FreeType opened the face

  protected:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace kx5::test

#endif  // KX5_HAVE_FREETYPE
