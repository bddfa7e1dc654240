// CffDict: the Top DICT and Private DICT of a CFF font, parsed into one TopDictRecord.
//
// Every field starts with the CFF default. An integer field keeps the whole part of its
// operand, the FontMatrix six Fixed values, delta arrays their running sums.
#pragma once

#include <cstdint>

#include "fonts/ByteReader.h"
#include "foundation/Fixed.h"

namespace kx5 {

// A DICT or charstring holds at most this many operands before an operator.
constexpr uint32_t kMaxDictOperands = 513;

struct DeltaArray {
    uint32_t count = 0;
    Fixed values[14] = {};
};

struct TopDictRecord {
    // Top DICT.
    int32_t version = 0, notice = 0, copyright = 0, fullName = 0, familyName = 0, weight = 0;
    int32_t isFixedPitch = 0;
    Fixed italicAngle = 0;
    Fixed underlinePosition = -100 * kFixedOne, underlineThickness = 50 * kFixedOne;
    int32_t paintType = 0, charstringType = 2;
    Fixed fontMatrix[6] = {4294967, 0, 0, 4294967, 0, 0};  // 0.001 0 0 0.001 0 0
    int32_t uniqueId = 0;
    int32_t fontBBox[4] = {0, 0, 0, 0};
    Fixed strokeWidth = 0;
    int32_t xuid = 0;  // the first number only
    int32_t charsetOffset = 0, encodingOffset = 0, charStringsOffset = 0;
    int32_t privateSize = 0, privateOffset = 0;
    int32_t syntheticBase = 0, postScript = 0, baseFontName = 0;
    int32_t ros[3] = {0, 0, 0};
    Fixed cidFontVersion = 0;
    int32_t cidFontRevision = 0, cidFontType = 0, cidCount = 8720, uidBase = 0;
    int32_t fdArray = 0, fdSelect = 0, fontName = 0;
    // Private DICT.
    DeltaArray blueValues, otherBlues, familyBlues, familyOtherBlues, stemSnapH, stemSnapV;
    Fixed blueScale = 170188616;  // 0.039625
    Fixed blueShift = 7 * kFixedOne, blueFuzz = kFixedOne;
    Fixed stdHW = 0, stdVW = 0;
    int32_t forceBold = 0, languageGroup = 0;
    Fixed expansionFactor = 257698037;  // 0.06
    int32_t initialRandomSeed = 0;
    int32_t subrsOffset = 0;  // from the start of the Private DICT
    Fixed defaultWidthX = 0, nominalWidthX = 0;
};

// Parses the DICT bytes into record. False for an operand that runs past the end, a real
// number longer than 64 characters or more than kMaxDictOperands operands.
bool ParseDict(ByteReader dict, TopDictRecord& record);

// The DICT and charstring integer encodings of byte b0 at at: 32-246, 247-250, 251-254
// (1 byte after b0) and 28 (2 bytes). Returns the bytes used (0: not such a number).
uint32_t ReadCompactInteger(ByteReader& bytes, uint64_t at, int32_t* value);

}  // namespace kx5
