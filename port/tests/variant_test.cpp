/*
 * Checks that clearing a VARIANT frees the text it owns, returns it to the empty state, and
 * refuses a null pointer.
 */
#include <gtest/gtest.h>

#include "port/variant.h"

TEST(Variant, ClearFreesAnOwnedTextAndEmpties) {
  VARIANT value;
  EXPECT_EQ(value.vt, VT_EMPTY);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(u"iminfoobject");  // the leak check sees it freed
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  // Reads the full eight bytes, so a leftover pointer would show.
  EXPECT_EQ(value.llVal, 0);
  value.vt = VT_UINT;
  value.uintVal = 301;
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}
