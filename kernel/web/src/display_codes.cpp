// Gender texts and the small code mappings the windows use.
#include "kernel/web/misc_util.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace MiscUtilKernel {

QString GetGenderText(BYTE gender) {
  switch (gender) {
    case 1:
      return DOR::LoadStringW(u"GenderMale"_s);
    case 2:
      return DOR::LoadStringW(u"GenderFemale"_s);
    default:
      return DOR::LoadStringW(u"GenderUnknown"_s);
  }
}

// IndexToGender reverses this for 1 and 2; other values, such as 255, become index 2 and come back
// as 0.
int GenderToIndex(BYTE gender) { return gender == 1 ? 0 : gender == 2 ? 1 : 2; }

BYTE IndexToGender(int index) { return index == 0 ? 1 : index == 1 ? 2 : 0; }

// Both ends count as valid: 119 is kept, 120 becomes 0.
BYTE CheckByteRange(BYTE value) { return value >= 1 && value <= 119 ? value : 0; }

}  // namespace MiscUtilKernel

namespace ContactUtil {

// Must stay the inverse of MapCodeToIndex: index 2 gives code 4, and code 4 gives index 2. An
// index out of range gives code 1.
DWORD MapIndexToCode(int index) {
  static constexpr DWORD kCodes[] = {1, 2, 4, 5, 3};
  return index >= 0 && index < 5 ? kCodes[index] : 1;
}

int MapCodeToIndex(DWORD code) {
  static constexpr int kIndexes[] = {0, 1, 4, 2, 3};  // of codes 1..5
  return code >= 1 && code <= 5 ? kIndexes[code - 1] : 0;
}

}  // namespace ContactUtil
