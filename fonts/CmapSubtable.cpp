// Choosing the reader of a cmap subtable by its format.
#include "fonts/CmapSubtable.h"

#include "foundation/Memory.h"
#include "fonts/CmapFormat0.h"
#include "fonts/CmapFormat4.h"

namespace kx5 {

namespace {

// The extra args go on to T::Read: format 4 takes outOfMemory there as well, since its arrays can
// fail to allocate after the table itself was made. The caller owns the table returned.
template <class T, class... Args>
CmapSubtable* ReadAs(ByteReader data, bool* outOfMemory, Args... args) {
    T* table = New<T>();
    if (!table) {
        *outOfMemory = true;
        return nullptr;
    }
    if (table->Read(data, args...)) return table;
    Delete(table);
    return nullptr;
}

}  // namespace

CmapSubtable* ReadCmapSubtable(ByteReader data, bool* outOfMemory) {
    switch (data.U16(0)) {
    case 0: return ReadAs<CmapFormat0>(data, outOfMemory);
    case 4: return ReadAs<CmapFormat4>(data, outOfMemory, outOfMemory);
    default: return nullptr;
    }
}

}  // namespace kx5
