// CffDict: operands are gathered until an operator, which takes them from the top (missing
// operands count as 0).
#include "fonts/CffDict.h"

#include "fonts/DecimalText.h"

namespace kx5 {

namespace {

// Decodes a DICT byte string into a TopDictRecord. ParseDict walks the bytes, pushing each decoded
// number onto Operands as Fixed; on an operator it calls Apply to store the operands in a field,
// then clears them. Integers come through ReadCompactInteger or a four-byte form, and reals go
// through text and ParseDecimal. Integer fields are rounded down, so -0.5 is stored as -1.
int32_t Whole(Fixed v) { return FixedFloor(v); }

// Real number nibbles written out as text; returns the bytes read (0 on failure).
uint32_t ReadReal(ByteReader& bytes, uint64_t at, Fixed* value) {
    // Indexed by nibble. 15 ends the number and is tested before the lookup, while 13 adds no
    // text. The bytes E2 A2 5F spell "-2.25" and count as 3 bytes read.
    static const char* const kNibbles[16] = {"0", "1", "2", "3", "4",  "5", "6", "7",
                                             "8", "9", ".", "E", "E-", "",  "-", ""};
    char text[72];
    size_t length = 0;
    // The loop ends at a nibble of 15, at a failed read or at the 64-character limit; nibbles that
    // add no text never reach the limit, so the failed read is what stops a long run of them.
    for (uint64_t i = at;; ++i) {
        const uint8_t b = bytes.U8(i);
        if (bytes.Failed()) return 0;
        for (int half = 0; half < 2; ++half) {
            const uint8_t nibble = half ? b & 15 : b >> 4;
            if (nibble == 0xF) {
                // Text that does not start with a number stores 0 but still counts as read, so the
                // DICT goes on after it.
                double d;
                *value = ParseDecimal(text, length, &d) ? DecimalToFixed(d) : 0;
                // The byte holding the end nibble is included, even when that is its high half and
                // the low half goes unread.
                return uint32_t(i - at + 1);
            }
            for (const char* s = kNibbles[nibble]; *s; ++s) {
                if (length == 64) return 0;
                text[length++] = *s;
            }
        }
    }
}

class Operands {
  public:
    bool Push(Fixed v) {
        if (count_ == kMaxDictOperands) return false;
        values_[count_++] = v;
        return true;
    }
    // The i-th operand from the bottom of the last n (0 when missing).
    Fixed Last(uint32_t n, uint32_t i) const {
        // Missing operands are the lowest ones: with 5 and 7 gathered, Last(4, i) yields 0, 0, 5,
        // 7. When more than n are present, the extra ones at the bottom are ignored.
        if (n > count_) {
            const uint32_t missing = n - count_;
            return i < missing ? 0 : values_[i - missing];
        }
        return values_[count_ - n + i];
    }
    Fixed Top() const { return Last(1, 0); }
    uint32_t Count() const { return count_; }
    // Unlike Last, this has no check of i, so callers must keep it below Count().
    Fixed At(uint32_t i) const { return values_[i]; }
    void Clear() { count_ = 0; }

  private:
    Fixed values_[kMaxDictOperands];
    uint32_t count_ = 0;
};

// Operands are differences from the previous value: 10, 20, 5 become 10, 30, 35. Operands beyond
// the 14 slots are dropped, and an operator with none sets count to 0.
void SetDelta(DeltaArray& array, const Operands& ops) {
    array.count = ops.Count() < 14 ? ops.Count() : 14;
    Fixed sum = 0;
    for (uint32_t i = 0; i < array.count; ++i) array.values[i] = sum += ops.At(i);
}

// Two-byte operators arrive as 0x100 plus their second byte, which keeps them apart from one-byte
// operators of the same number. A repeated operator overwrites the earlier value, one without
// operands stores 0 in place of the default, and an unknown one changes nothing.
void Apply(uint32_t op, const Operands& ops, TopDictRecord& r) {
    const int32_t top = Whole(ops.Top());
    switch (op) {
        case 0:
            r.version = top;
            break;
        case 1:
            r.notice = top;
            break;
        case 2:
            r.fullName = top;
            break;
        case 3:
            r.familyName = top;
            break;
        case 4:
            r.weight = top;
            break;
        case 5:
            for (uint32_t i = 0; i < 4; ++i) r.fontBBox[i] = Whole(ops.Last(4, i));
            break;
        case 6:
            SetDelta(r.blueValues, ops);
            break;
        case 7:
            SetDelta(r.otherBlues, ops);
            break;
        case 8:
            SetDelta(r.familyBlues, ops);
            break;
        case 9:
            SetDelta(r.familyOtherBlues, ops);
            break;
        case 10:
            r.stdHW = ops.Top();
            break;
        case 11:
            r.stdVW = ops.Top();
            break;
        case 13:
            r.uniqueId = top;
            break;
        case 14:
            // Taken from the bottom of the operands, not the top, because only the first number of
            // the array is kept.
            r.xuid = ops.Count() ? Whole(ops.At(0)) : 0;
            break;
        case 15:
            r.charsetOffset = top;
            break;
        case 16:
            r.encodingOffset = top;
            break;
        case 17:
            r.charStringsOffset = top;
            break;
        case 18:
            // Size comes before offset; a lone operand is therefore taken as the offset, with size
            // 0.
            r.privateSize = Whole(ops.Last(2, 0));
            r.privateOffset = Whole(ops.Last(2, 1));
            break;
        case 19:
            r.subrsOffset = top;
            break;
        case 20:
            r.defaultWidthX = ops.Top();
            break;
        case 21:
            r.nominalWidthX = ops.Top();
            break;
        case 0x100 | 0:
            r.copyright = top;
            break;
        case 0x100 | 1:
            r.isFixedPitch = top;
            break;
        case 0x100 | 2:
            r.italicAngle = ops.Top();
            break;
        case 0x100 | 3:
            r.underlinePosition = ops.Top();
            break;
        case 0x100 | 4:
            r.underlineThickness = ops.Top();
            break;
        case 0x100 | 5:
            r.paintType = top;
            break;
        case 0x100 | 6:
            r.charstringType = top;
            break;
        case 0x100 | 7:
            for (uint32_t i = 0; i < 6; ++i) r.fontMatrix[i] = ops.Last(6, i);
            break;
        case 0x100 | 8:
            r.strokeWidth = ops.Top();
            break;
        case 0x100 | 9:
            r.blueScale = ops.Top();
            break;
        case 0x100 | 10:
            r.blueShift = ops.Top();
            break;
        case 0x100 | 11:
            r.blueFuzz = ops.Top();
            break;
        case 0x100 | 12:
            SetDelta(r.stemSnapH, ops);
            break;
        case 0x100 | 13:
            SetDelta(r.stemSnapV, ops);
            break;
        case 0x100 | 14:
            r.forceBold = top;
            break;
        case 0x100 | 17:
            r.languageGroup = top;
            break;
        case 0x100 | 18:
            r.expansionFactor = ops.Top();
            break;
        case 0x100 | 19:
            r.initialRandomSeed = top;
            break;
        case 0x100 | 20:
            r.syntheticBase = top;
            break;
        case 0x100 | 21:
            r.postScript = top;
            break;
        case 0x100 | 22:
            r.baseFontName = top;
            break;
        case 0x100 | 30:
            for (uint32_t i = 0; i < 3; ++i) r.ros[i] = Whole(ops.Last(3, i));
            break;
        case 0x100 | 31:
            r.cidFontVersion = ops.Top();
            break;
        case 0x100 | 32:
            r.cidFontRevision = top;
            break;
        case 0x100 | 33:
            r.cidFontType = top;
            break;
        case 0x100 | 34:
            r.cidCount = top;
            break;
        case 0x100 | 35:
            r.uidBase = top;
            break;
        case 0x100 | 36:
            r.fdArray = top;
            break;
        case 0x100 | 37:
            r.fdSelect = top;
            break;
        case 0x100 | 38:
            r.fontName = top;
            break;
        default:
            break;
    }
}

}  // namespace

// A result of 0 covers both a byte that starts no such number and one whose following bytes are
// cut off; the caller tells them apart with bytes.Failed().
uint32_t ReadCompactInteger(ByteReader& bytes, uint64_t at, int32_t* value) {
    const uint8_t b0 = bytes.U8(at);
    if (b0 >= 32 && b0 <= 246) {
        *value = int32_t(b0) - 139;
        return 1;
    }
    // The two-byte forms continue where the one-byte range of -107 to 107 stops: 247, 0 gives 108
    // and 250, 255 gives 1131, while 251, 0 gives -108 and 254, 255 gives -1131.
    if (b0 >= 247 && b0 <= 254) {
        const int32_t b1 = bytes.U8(at + 1);
        if (bytes.Failed()) return 0;
        *value = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
        return 2;
    }
    if (b0 == 28) {
        const int16_t v = bytes.I16(at + 1);
        if (bytes.Failed()) return 0;
        *value = v;
        return 3;
    }
    return 0;
}

// Fields are written as operators are met, so after a false return the record keeps whatever the
// earlier operators stored. An empty DICT succeeds and changes nothing.
bool ParseDict(ByteReader dict, TopDictRecord& record) {
    Operands ops;
    for (uint64_t at = 0; at < dict.Size();) {
        const uint8_t b0 = dict.U8(at);
        int32_t integer;
        if (const uint32_t used = ReadCompactInteger(dict, at, &integer)) {
            if (!ops.Push(FixedFromInt(integer))) return false;
            at += used;
        } else if (b0 == 29) {
            const int32_t v = int32_t(dict.U32(at + 1));
            if (dict.Failed() || !ops.Push(FixedFromInt(v))) return false;
            at += 5;
        } else if (b0 == 30) {
            Fixed v;
            const uint32_t used = ReadReal(dict, at + 1, &v);
            if (!used || !ops.Push(v)) return false;
            // The count from ReadReal leaves out the leading byte 30, hence the extra 1.
            at += 1 + used;
        } else if (b0 < 22) {
            uint32_t op = b0;
            if (b0 == 12) {
                // 12 is an escape: the operator number is in the next byte, and the additional
                // step below moves past both.
                op = 0x100 | dict.U8(at + 1);
                if (dict.Failed()) return false;
                ++at;
            }
            ++at;
            Apply(op, ops, record);
            // Cleared after unknown operators too, so their operands cannot leak into the next
            // one.
            ops.Clear();
        } else {
            // A compact integer cut off by the end of the data also lands here, since
            // ReadCompactInteger returned 0 for it; this test turns it into a failure instead of a
            // skipped byte.
            if (dict.Failed()) return false;
            ++at;  // a reserved byte: skipped
        }
    }
    // Operands still waiting for an operator at the end are dropped without an error.
    return true;
}

}  // namespace kx5
