// Palette rules (see palette.h).
#include "palette.h"

#include <cstring>

namespace zandrel {

// Digits '1' to '7' map to slots 3 to 9 (for example '4' gives 3 + 3 = 6), and c, b, t, C, P and T
// take slots 10 to 15. Every other code gives -1, including 'e' and 'X', which IconSlot handles
// before calling this.
int TileSlot(char code) {
  switch (code) {
    case '1': case '2': case '3': case '4': case '5': case '6': case '7':
      return 3 + (code - '1');
    case 'c': return 10;
    case 'b': return 11;
    case 't': return 12;
    case 'C': return 13;
    case 'P': return 14;
    case 'T': return 15;
    default: return -1;
  }
}

int IconSlot(char code) {
  if (code == 'e') return kEmptyIconSlot;
  if (code == 'X') return kBlockIconSlot;
  return TileSlot(code);
}

bool IsTallTile(char code) { return code == 'c' || code == 't'; }

// The y range runs from the window top to 30, the bottom of the icon row. Rejecting x below
// kPaletteLeft before the cast matters: the cast truncates toward zero, so x = -10 would otherwise
// give index 0.
int PaletteIndexAt(double x, double y) {
  if (y < 0 || y >= kPaletteTop + kTile || x < kPaletteLeft) return -1;
  const int k = static_cast<int>((x - kPaletteLeft) / kTile);
  return k < kPaletteSize ? k : -1;
}

int PaletteIndexOf(char code) {
  // Without this check, strchr would find the string's terminator for code 0 and return 15, one
  // past the last icon.
  if (code == 0) return -1;
  const char* at = std::strchr(kTileSelector, code);
  return at ? static_cast<int>(at - kTileSelector) : -1;
}

// The digit 1 gives index 0 and the digit 9 gives index 8, while 0 gives index 9.
char DigitTile(int digit) {
  if (digit < 0 || digit > 9) return 0;
  return kTileSelector[digit == 0 ? 9 : digit - 1];
}

}  // namespace zandrel
