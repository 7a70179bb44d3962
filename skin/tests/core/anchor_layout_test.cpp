/*
 * Checks the anchor arithmetic and the dock and stack panels built on frames. Anchors turn named
 * points of a reference rectangle into coordinates, and a size supplier fills in what the anchors
 * leave open. The panels are given pointers to frames that the tests own, divide the host's client
 * area among them and move the child windows attached to them. Tests read the result from the
 * frames or from the real window positions. Stack tests often lock the panel while filling it and
 * then run the layout step directly, because a locked panel defers its layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lookkit/anchor.h"
#include "lookkit/layout.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"

namespace {

// Returns a fixed size whatever is asked and counts the calls, so a test can prove that the size
// wasn't needed.
class FixedSupplier : public VCalcSizeSupporter {
 public:
  explicit FixedSupplier(SIZE size) : size(size) {}
  SIZE CalcSize(LONG, LONG) override {
    ++calls;
    return size;
  }
  SIZE size;
  int calls = 0;
};

TEST(AnchorTest, NamesParseAndPrint) {
  struct Case {
    const char16_t* text;
    DWORD codes;
    const char16_t* printed;
  };
  const Case cases[] = {
      {u"bottomright , left", 4u | (12u << 8), u"BOTTOMRIGHT,LEFT,"},
      {u"TOP,BOTTOM,LEFT,RIGHT,CENTER", 10u | (11u << 8) | (12u << 16) | (13u << 24), u"TOP,BOTTOM,LEFT,RIGHT,"},
      {u"TOPLEFT,NOWHERE,CENTER", 1u | (9u << 8), u"TOPLEFT,CENTER,"},
      {u"", 0u, u"TOPLEFT,"},
  };
  for (const Case& c : cases) {
    CFrameAnchorHelper helper;
    EXPECT_EQ(helper.SetAnchor(c.text), S_OK);
    EXPECT_EQ(helper.Codes(), c.codes) << QString::fromUtf16(c.text).toStdString();
    BSTR printed = nullptr;
    ASSERT_EQ(helper.GetAnchor(&printed), S_OK);
    EXPECT_EQ(ToQString(printed), QString::fromUtf16(c.printed));
    // The printed form reads back to the same codes (no code prints as the top-left one).
    CFrameAnchorHelper again;
    EXPECT_EQ(again.SetAnchor(printed), S_OK);
    EXPECT_EQ(again.Codes(), c.codes ? c.codes : DWORD(ANCHOR_TOPLEFT));
    // The string belongs to the caller and is freed after its last use, the second parse above.
    SysFreeString(printed);
  }
}

TEST(AnchorTest, RectanglesFromAnchorsAndSupplier) {
  FixedSupplier centred(SIZE{40, 20});
  CFrameAnchorHelper helper;
  ASSERT_EQ(helper.SetAnchor(u"CENTER"), S_OK);
  // The centre is (50, 50) and the size 40 x 20, so the sides are 50 - 20, 50 - 10, 50 + 20 and 50
  // + 10.
  EXPECT_EQ(helper.GetAnchorResult(CRect(0, 0, 100, 100), CRect(), &centred), CRect(30, 40, 70, 60));

  FixedSupplier leftCentre(SIZE{59, 16});
  CAnchor a;
  a.AddAnchor(ANCHOR_LEFTCENTER, ANCHOR_LEFTCENTER, CRect(0, 0, 100, 30), CPoint());
  // The left side comes from the anchor and the width from the supplier. Vertically the centre is
  // 15 and half the height 8, giving 7 to 23.
  EXPECT_EQ(a.GetAnchorResult(&leftCentre), CRect(0, 7, 59, 23));

  FixedSupplier corner(SIZE{50, 20});
  CAnchor b;
  b.AddAnchor(ANCHOR_BOTTOMRIGHT, ANCHOR_BOTTOMRIGHT, CRect(0, 0, 200, 100), CPoint(-5, -5));
  // The offset moves the corner from (200, 100) to (195, 95); taking off 50 x 20 gives the top
  // left (145, 75).
  EXPECT_EQ(b.GetAnchorResult(&corner), CRect(145, 75, 195, 95));

  // The first anchor that sets a coordinate wins; four sides need no supplier.
  FixedSupplier unused(SIZE{1, 1});
  CAnchor c;
  c.AddAnchor(ANCHOR_TOPLEFT, ANCHOR_TOPLEFT, CRect(10, 10, 20, 20), CPoint());
  c.AddAnchor(ANCHOR_TOPLEFT, ANCHOR_TOPLEFT, CRect(50, 50, 60, 60), CPoint());
  c.AddAnchor(ANCHOR_BOTTOMRIGHT, ANCHOR_BOTTOMRIGHT, CRect(0, 0, 30, 40), CPoint());
  // The second top-left anchor at 50 is ignored, as left and top are already 10. The last anchor
  // adds right 30 and bottom 40.
  EXPECT_EQ(c.GetAnchorResult(&unused), CRect(10, 10, 30, 40));
  EXPECT_EQ(unused.calls, 0);
}

// Each code anchored to the same point of the reference sets the coordinates that point
// names: corners two sides, centres a centre line, edges one side; codes outside the table
// set nothing.
TEST(AnchorTest, EachCodeSetsTheCoordinatesOfItsPoint) {
  constexpr LONG U = kUnsetCoordinate;
  const CRect reference(10, 20, 110, 60);  // centre (60, 40)
  struct Case {
    BYTE code;
    CRectEx expected;  // left, top, right, bottom, centre x, centre y
  };
  const Case cases[] = {
      {ANCHOR_TOPLEFT, {10, 20, U, U, U, U}},
      {ANCHOR_TOPRIGHT, {U, 20, 110, U, U, U}},
      {ANCHOR_BOTTOMLEFT, {10, U, U, 60, U, U}},
      {ANCHOR_BOTTOMRIGHT, {U, U, 110, 60, U, U}},
      {ANCHOR_TOPCENTER, {U, 20, U, U, 60, U}},
      {ANCHOR_BOTTOMCENTER, {U, U, U, 60, 60, U}},
      {ANCHOR_LEFTCENTER, {10, U, U, U, U, 40}},
      {ANCHOR_RIGHTCENTER, {U, U, 110, U, U, 40}},
      {ANCHOR_CENTER, {U, U, U, U, 60, 40}},
      {ANCHOR_TOP, {U, 20, U, U, U, U}},
      {ANCHOR_BOTTOM, {U, U, U, 60, U, U}},
      {ANCHOR_LEFT, {10, U, U, U, U, U}},
      {ANCHOR_RIGHT, {U, U, 110, U, U, U}},
      {ANCHOR_NONE, {U, U, U, U, U, U}},
      {14, {U, U, U, U, U, U}},
  };
  for (const Case& c : cases) {
    CAnchor anchor;
    // The same code names the point on the element and the point on the reference, so each
    // expected number is a side or centre line of the reference itself.
    anchor.AddAnchor(c.code, c.code, reference, CPoint());
    const CRectEx& got = anchor.Coordinates();
    EXPECT_EQ((std::vector<LONG>{got.left, got.top, got.right, got.bottom, got.centerX, got.centerY}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom,
                                 c.expected.centerX, c.expected.centerY}))
        << int(c.code);
  }

  // An element code outside the table takes the reference point as its top-left corner.
  CAnchor unnamed;
  // The first code is the element's, the second the reference's. The reference corner (110, 60)
  // plus the offset (1, 2) gives (111, 62). In the table above ANCHOR_NONE is also the reference
  // code, names no point there, and so sets nothing.
  unnamed.AddAnchor(ANCHOR_NONE, ANCHOR_BOTTOMRIGHT, reference, CPoint(1, 2));
  EXPECT_EQ(unnamed.Coordinates().left, 111);
  EXPECT_EQ(unnamed.Coordinates().top, 62);
  EXPECT_EQ(unnamed.Coordinates().right, U);
}

// A host window with child windows that the layouts move.
class LayoutFixture : public ::testing::Test {
 protected:
  // The client area of 400 x 100 is the base for the expected numbers below. The children start
  // with empty rectangles, so a position found later comes from a layout.
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP, RECT{0, 0, 400, 100}, nullptr, 0));
    for (int i = 0; i < 5; ++i) {
      children[i] = std::make_unique<CWnd>();
      ASSERT_TRUE(children[i]->Create(QStringLiteral("Child"), {}, WS_CHILD, RECT{}, &host, UINT(100 + i)));
    }
  }
  // Window rectangles are in screen coordinates; converting them makes the result independent of
  // where the host stands.
  CRect placeOf(int i) {
    CRect r;
    children[i]->GetWindowRect(&r);
    host.ScreenToClient(&r);
    return r;
  }
  // Builds the data a dock panel reads its side from: 0 left, 1 right, 2 top, 3 bottom, 4 fill.
  // Adopt takes over the reference that CreateData returned without adding another.
  static ComPtr<IBaseData> dock(int side) {
    IBaseData* raw = nullptr;
    EXPECT_TRUE(BaseData::CreateData(&raw));
    auto data = ComPtr<IBaseData>::Adopt(raw);
    data->SetInt(u"dock", side);
    return data;
  }
  // Declared before the children, so they are destroyed while the host still exists.
  CWnd host;
  std::unique_ptr<CWnd> children[5];
};

// Makes a frame of the given size. With a child window, an inner frame that stretches both ways is
// added, so the window ends up covering the whole frame and its position shows the frame's
// rectangle.
CIFrame element(SIZE size, HWND child = nullptr, BYTE point = 1) {
  CIFrame e;
  e.put_size(size);
  if (child) {
    CIFrame inner;
    inner.hwnd = child;
    inner.put_point(point);
    inner.put_autoWidth(TRUE);
    inner.put_autoHeight(TRUE);
    e.AddElement(inner);
  }
  return e;
}

TEST_F(LayoutFixture, DockPanelDocksInOrderAndStopsAfterFill) {
  CDockPanel panel;
  panel.SetHostWindow(host.m_hWnd);
  CIFrame left1 = element(SIZE{100, 0}, children[0]->m_hWnd);
  CIFrame left2 = element(SIZE{50, 0});  // no "dock" of its own: docks like the one before
  CIFrame fill = element(SIZE{}, children[1]->m_hWnd);
  CIFrame after = element(SIZE{30, 0});
  // A recognisable rectangle: it must survive the layout, since nothing after the fill element is
  // placed, even with a side of its own.
  after.put_rect(CRect(1, 2, 3, 4));
  ASSERT_EQ(panel.AddFrame(&left1, dock(0).get()), S_OK);
  ASSERT_EQ(panel.AddFrame(&left2, nullptr), S_OK);
  ASSERT_EQ(panel.AddFrame(&fill, dock(4).get()), S_OK);
  ASSERT_EQ(panel.AddFrame(&after, dock(1).get()), S_OK);
  EXPECT_EQ(panel.AddFrame(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(panel.Layout(), S_OK);

  CRect r;
  left1.get_rect(r);
  // The height put was 0, yet the frame gets the full 100: docking on the left uses the width and
  // stretches the height.
  EXPECT_EQ(r, CRect(0, 0, 100, 100));
  left2.get_rect(r);
  EXPECT_EQ(r, CRect(100, 0, 150, 100));
  fill.get_rect(r);
  EXPECT_EQ(r, CRect(150, 0, 400, 100));
  after.get_rect(r);
  EXPECT_EQ(r, CRect(1, 2, 3, 4));
  EXPECT_EQ(placeOf(0), CRect(0, 0, 100, 100));
  EXPECT_EQ(placeOf(1), CRect(150, 0, 400, 100));
}

TEST_F(LayoutFixture, MinimumFillSizeLimitsADockedElement) {
  CDockPanel panel;
  panel.SetHostWindow(host.m_hWnd);
  // Keeps 150 pixels of width free for the fill; -1 sets no limit on the height.
  panel.put_minFillSize(SIZE{150, -1});
  CIFrame wide = element(SIZE{300, 0});
  wide.put_margin(CRect(0, 0, 5, 0));
  ASSERT_EQ(panel.AddFrame(&wide, dock(0).get()), S_OK);
  panel.Layout();
  CRect r;
  wide.get_rect(r);
  // The docked frame may reach 400 - 150 = 250, less its right margin of 5, instead of the 300 it
  // asked for.
  EXPECT_EQ(r.right, 250 - 5);
}

// Each side docks a 30x20 element with margins (1, 2, 3, 4) into the 400x100 client; a fill
// element after it shows the free area left. A minimum fill size pushes the free area back and
// cuts the docked element short.
TEST_F(LayoutFixture, EverySideDocksWithMarginsAndMinimumFill) {
  struct Case {
    int side;
    SIZE minFill;
    CRect docked;
    CRect fill;
  };
  // Left without a minimum: 1 + 30 = 31, and the right margin of 3 starts the fill at 34. With 380
  // kept free the fill starts at 20, so the docked frame ends at 20 - 3 = 17. On top, 90 kept free
  // starts the fill at 10 and ends the docked frame at 10 - 4 = 6.
  const Case cases[] = {
      {0, {-1, -1}, {1, 2, 31, 96}, {34, 0, 400, 100}},  {1, {-1, -1}, {367, 2, 397, 96}, {0, 0, 366, 100}},
      {2, {-1, -1}, {1, 2, 397, 22}, {0, 26, 400, 100}}, {3, {-1, -1}, {1, 76, 397, 96}, {0, 0, 400, 74}},
      {0, {380, 90}, {1, 2, 17, 96}, {20, 0, 400, 100}}, {1, {380, 90}, {381, 2, 397, 96}, {0, 0, 380, 100}},
      {2, {380, 90}, {1, 2, 397, 6}, {0, 10, 400, 100}}, {3, {380, 90}, {1, 92, 397, 96}, {0, 0, 400, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " minimum fill " << c.minFill.cx);
    CDockPanel panel;
    panel.SetHostWindow(host.m_hWnd);
    panel.put_minFillSize(c.minFill);
    CIFrame docked = element(SIZE{30, 20});
    docked.put_margin(CRect(1, 2, 3, 4));
    // Both start as stretching, so the checks at the end show which one the docking turned off.
    docked.put_autoWidth(TRUE);
    docked.put_autoHeight(TRUE);
    CIFrame fill = element(SIZE{});
    ASSERT_EQ(panel.AddFrame(&docked, dock(c.side).get()), S_OK);
    ASSERT_EQ(panel.AddFrame(&fill, dock(4).get()), S_OK);
    panel.Layout();

    CRect r;
    docked.get_rect(r);
    EXPECT_EQ(r, c.docked);
    fill.get_rect(r);
    EXPECT_EQ(r, c.fill);
    // Docking on the left stops the height stretching, on the other sides the width.
    BOOL autoWidth = TRUE;
    BOOL autoHeight = TRUE;
    docked.get_autoWidth(autoWidth);
    docked.get_autoHeight(autoHeight);
    EXPECT_EQ(autoWidth, c.side == 0 ? TRUE : FALSE);
    EXPECT_EQ(autoHeight, c.side == 0 ? FALSE : TRUE);
  }
}

TEST_F(LayoutFixture, ChildPointsPlaceWindowsInsideTheRect) {
  CIFrame parent;
  parent.put_rect(CRect(0, 0, 400, 100));
  CIFrame bottomLeft;
  bottomLeft.hwnd = children[0]->m_hWnd;
  bottomLeft.put_point(3);
  // The left edge lands at 162, the number put as the right margin, though the left margin is 0.
  // The bottom is 3 above the rectangle's, at 97, and the height of 24 puts the top at 73.
  bottomLeft.put_margin(CRect(0, -3, 162, 3));
  bottomLeft.put_size(SIZE{27, 24});
  parent.AddElement(bottomLeft);
  CIFrame stretched;
  stretched.hwnd = children[1]->m_hWnd;
  stretched.put_point(1);
  stretched.put_margin(CRect(10, 10, 20, 0));
  stretched.put_size(SIZE{5, 5});
  // The width of 5 gives way to the stretch from 10 to 400 - 20 = 380, while the height of 5 is
  // kept.
  stretched.put_autoWidth(TRUE);
  parent.AddElement(stretched);
  parent.LayoutElement();
  EXPECT_EQ(placeOf(0), CRect(162, 73, 189, 97));
  EXPECT_EQ(placeOf(1), CRect(10, 10, 380, 15));
}

// A panel whose layout step asks for another layout from inside.
class ReentrantPanel : public CDockPanel {
 public:
  // The inner call has to be turned away before it gets here again; otherwise this would recurse
  // without end. Its result is kept for the test, and the real step then runs as usual.
  HRESULT Layout_Internal(CIFrame* start) override {
    nested = Layout();
    return CDockPanel::Layout_Internal(start);
  }
  LONG nested = 0;
};

TEST_F(LayoutFixture, NestedAndLockedLayoutsAreDeferred) {
  ReentrantPanel panel;
  panel.SetHostWindow(host.m_hWnd);
  EXPECT_EQ(panel.Layout(), S_OK);
  // 1 is the answer for a deferred layout. The request isn't lost: the panel stays marked as
  // pending.
  EXPECT_EQ(panel.nested, 1);
  EXPECT_TRUE(panel.IsLayoutPending());
  panel.LockUpdate();
  EXPECT_EQ(panel.Layout(), 1);
}

TEST_F(LayoutFixture, StackWrapsIntoColumns) {
  CStackPanel panel;
  panel.SetHostWindow(host.m_hWnd);
  panel.LockUpdate();  // adding lays out; wait until all are in
  CIFrame items[5];
  for (int i = 0; i < 5; ++i) {
    items[i].hwnd = children[i]->m_hWnd;
    items[i].put_size(SIZE{i == 1 ? 40 : 20, 30});
    ASSERT_EQ(panel.AddFrame(&items[i], nullptr), S_OK);
  }
  // A second panel takes the same frames. The first stays locked, so it doesn't move them and
  // serves to check the order of adding.
  CStackPanel wrapping;
  wrapping.SetHostWindow(host.m_hWnd);
  CIFrame* frame = nullptr;
  // The loop ends when the index passes the last frame and the call fails.
  for (UINT i = 0; SUCCEEDED(panel.GetFrameByLayoutOrder(i, &frame)); ++i) {
    ASSERT_EQ(frame, &items[i]);
  }
  // Put before the frames are added, because this panel isn't locked and lays out while it is
  // being filled.
  wrapping.put_orientation(StackVerticalWrap);
  for (CIFrame& item : items) wrapping.AddFrame(&item, nullptr);
  // Three frames of 30 fit into the height of 100; a fourth would need 120. The widest in the
  // column is 40, so the first frame gets that width although it asked for 20, and the next column
  // starts at x = 40.
  EXPECT_EQ(items[0].AnchorRect(), CRect(0, 0, 40, 30));
  EXPECT_EQ(items[2].AnchorRect(), CRect(0, 60, 40, 90));
  EXPECT_EQ(items[3].AnchorRect(), CRect(40, 0, 60, 30));
  EXPECT_EQ(placeOf(4), CRect(40, 30, 60, 60));

  // A hidden last entry still leaves the final column placed.
  items[4].put_hidden(TRUE);
  items[3].put_rect(CRect());
  wrapping.Layout();
  EXPECT_EQ(items[3].AnchorRect(), CRect(40, 0, 60, 30));
}

// With `same`, the first element is anchored in its column or row slot and every later one
// takes the first one's rect, moved along by the first one's slot.
TEST_F(LayoutFixture, SameStacksRepeatTheFirstElementsRect) {
  struct Case {
    EStackOrientation orientation;
    CRect firstAnchor;
    CRect second;
    CRect third;
  };
  const Case cases[] = {
      {StackVertical, {0, 0, 400, 30}, {1, 32, 11, 42}, {1, 62, 11, 72}},
      {StackHorizontal, {0, 0, 20, 100}, {21, 2, 31, 12}, {41, 2, 51, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
    CStackPanel panel;
    panel.SetHostWindow(host.m_hWnd);
    panel.LockUpdate();
    panel.put_same(TRUE);
    CIFrame items[3] = {element(SIZE{20, 30}), element(SIZE{50, 10}), element(SIZE{5, 5})};
    items[0].put_rect(CRect(1, 2, 11, 12));
    for (CIFrame& item : items) ASSERT_EQ(panel.AddFrame(&item, nullptr), S_OK);
    panel.put_orientation(c.orientation);
    // Called directly because the panel is still locked and Layout would only defer.
    ASSERT_EQ(panel.Layout_Internal(nullptr), S_OK);

    EXPECT_EQ(items[0].AnchorRect(), c.firstAnchor);
    CRect r;
    items[1].get_rect(r);
    EXPECT_EQ(r, c.second);
    items[2].get_rect(r);
    EXPECT_EQ(r, c.third);
    // Later elements are given a plain rectangle, not an anchor slot, so this one stays empty.
    EXPECT_EQ(items[1].AnchorRect(), CRect());
  }
}

// Columns and rows wrap alike: a band is placed once the next element would pass the client's
// extent, as thick as its thickest element; measuring follows the same bands.
TEST_F(LayoutFixture, WrappingStacksFillColumnsAndRowsAlike) {
  struct Case {
    EStackOrientation orientation;
    SIZE sizes[3];
    CRect anchors[3];
    SIZE measured;
  };
  const Case cases[] = {
      {StackVerticalWrap,
       {{30, 40}, {40, 40}, {20, 40}},
       {{0, 0, 40, 40}, {0, 40, 40, 80}, {40, 0, 60, 40}},
       {60, 100}},
      {StackHorizontalWrap,
       {{150, 30}, {150, 40}, {150, 20}},
       {{0, 0, 150, 40}, {150, 0, 300, 40}, {0, 40, 150, 60}},
       {400, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
    CStackPanel panel;
    panel.SetHostWindow(host.m_hWnd);
    panel.LockUpdate();
    panel.put_orientation(c.orientation);
    CIFrame items[3];
    for (int i = 0; i < 3; ++i) {
      items[i].put_size(c.sizes[i]);
      ASSERT_EQ(panel.AddFrame(&items[i], nullptr), S_OK);
    }
    ASSERT_EQ(panel.Layout_Internal(nullptr), S_OK);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i].AnchorRect(), c.anchors[i]) << i;
    SIZE size{};
    ASSERT_EQ(panel.CalcClientSize(SIZE{}, &size), S_OK);
    EXPECT_EQ(size.cx, c.measured.cx);
    EXPECT_EQ(size.cy, c.measured.cy);
  }
}

TEST_F(LayoutFixture, MovingAStackElementReordersTheList) {
  CStackPanel panel;
  panel.SetHostWindow(host.m_hWnd);
  CIFrame items[3];
  for (CIFrame& item : items) ASSERT_EQ(panel.AddFrame(&item, nullptr), S_OK);
  // The order 0, 1, 2 becomes 2, 0, 1. Moving element 1 to position 7 then leaves it last.
  ASSERT_EQ(panel.MoveTo(&items[2], 0), S_OK);
  ASSERT_EQ(panel.MoveTo(&items[1], 7), S_OK);  // clamped to the end
  const CIFrame* expected[] = {&items[2], &items[0], &items[1]};
  for (UINT i = 0; i < 3; ++i) {
    CIFrame* frame = nullptr;
    ASSERT_EQ(panel.GetFrameByLayoutOrder(i, &frame), S_OK);
    EXPECT_EQ(frame, expected[i]) << i;
  }
  CIFrame* past = nullptr;
  // With three elements, index 3 is the first invalid one.
  EXPECT_EQ(panel.GetFrameByLayoutOrder(3, &past), E_INVALIDARG);
}

TEST_F(LayoutFixture, MeasuringDoesNotLockTheStack) {
  CStackPanel panel;
  panel.SetHostWindow(host.m_hWnd);
  CIFrame a = element(SIZE{20, 30});
  CIFrame b = element(SIZE{50, 10});
  b.put_margin(CRect(1, 2, 3, 4));
  a.hwnd = children[0]->m_hWnd;
  panel.AddFrame(&a, nullptr);
  panel.AddFrame(&b, nullptr);
  SIZE size{};
  ASSERT_EQ(panel.CalcClientSize(SIZE{}, &size), S_OK);
  // The width is that of the widest element with its margins, 1 + 50 + 3 = 54. The heights add up:
  // 30 + 2 + 10 + 4 = 46.
  EXPECT_EQ(size.cx, 54);
  EXPECT_EQ(size.cy, 46);
  // A lock left behind by measuring would make the next Layout return 1 and leave the windows
  // unmoved.
  EXPECT_FALSE(panel.IsLockUpdate());
  EXPECT_EQ(panel.Layout(), S_OK);
  // The window takes the client's full width of 400, not its own 20, and keeps its height of 30.
  EXPECT_EQ(placeOf(0), CRect(0, 0, 400, 30));
}

}  // namespace
