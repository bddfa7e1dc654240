// The readers of the sfnt tables a TrueTypeFont uses, one per table. Each takes the table's
// bytes (offsets count from the table's start) and returns false when the font must be
// rejected: a read that would leave the table, a count the table cannot hold, or no memory.
#pragma once

#include "fonts/ByteReader.h"

namespace kx5 {

class TrueTypeFont;

bool ReadNameTable(TrueTypeFont& font, ByteReader table);
bool ReadCmapTable(TrueTypeFont& font, ByteReader table);
bool ReadMaxpTable(TrueTypeFont& font, ByteReader table);
bool ReadHeadTable(TrueTypeFont& font, ByteReader table);
bool ReadLocaTable(TrueTypeFont& font, ByteReader table);
bool ReadOs2Table(TrueTypeFont& font, ByteReader table);
bool ReadGlyfTable(TrueTypeFont& font, ByteReader table);
bool ReadHheaTable(TrueTypeFont& font, ByteReader table);
bool ReadHmtxTable(TrueTypeFont& font, ByteReader table);
bool ReadKernTable(TrueTypeFont& font, ByteReader table);
bool ReadPostTable(TrueTypeFont& font, ByteReader table);

}  // namespace kx5
