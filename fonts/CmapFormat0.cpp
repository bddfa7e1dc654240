// Format 0 character map.
#include "fonts/CmapFormat0.h"

#include <cstring>

namespace kx5 {

bool CmapFormat0::Read(ByteReader data) {
    format = data.U16(0);
    length = data.U16(2);
    language = data.U16(4);
    // The length field is stored but does not bound the read; whether the 256 bytes after the
    // six-byte header can be fetched decides.
    const uint8_t* ids = data.Bytes(6, 256);
    if (!ids) return false;
    std::memcpy(glyphIdArray, ids, 256);
    return !data.Failed();
}

int32_t CmapFormat0::Map(uint32_t code) const { return code > 255 ? -1 : glyphIdArray[code]; }

}  // namespace kx5
