/*
 * Checks the static-style controls: a hyperlink attached to an existing label, a text label, an
 * image control, and the function that hands addresses to the browser. The browser is replaced by
 * a callback that records each address, so no test opens anything. Clicks and hover reach the link
 * as Qt events on the label's widget, and looks are judged by rendering the control and sampling
 * pixels. Two rules run through the tests: only web addresses are opened, and a setting takes
 * effect in later painting.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QUrl>

#include "controls_support.h"
#include "lookkit/statics.h"
#include "lookkit/url_open.h"

using namespace controls_test;

namespace {

// Values from WM_USER upwards are free for private messages, so this does not clash with system
// ones.
constexpr UINT kNotify = WM_USER + 500;

class LinkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(label.Create(QStringLiteral("Static"), QStringLiteral("link"), WS_CHILD | WS_VISIBLE,
                             RECT{10, 10, 110, 30}, &parent, 21));
    // The opener is shared state and this callback captures the fixture. TearDown has to put the
    // previous one back, or a later call would reach a destroyed object.
    previous = lookkit::SetUrlOpener([this](const QUrl& url) {
      opened.push_back(url.toString());
      return true;
    });
  }
  void TearDown() override { lookkit::SetUrlOpener(previous); }
  void click() { QTest::mouseClick(label.Widget(), Qt::LeftButton, {}, QPoint(5, 5)); }
  // Reads the font the link currently holds. Painting is what switches it, so tests render the
  // label before asking again.
  bool underlined() const {
    LOGFONTW log;
    link.LinkFont().GetLogFont(&log);
    return log.lfUnderline != 0;
  }

  RecordingParent parent;
  CWnd label;
  CHyperLink link;
  std::vector<QString> opened;
  std::function<bool(const QUrl&)> previous;
};

TEST_F(LinkFixture, ClicksOpenTheAddressOrNotifyTheParent) {
  ASSERT_TRUE(link.Attach(label.m_hWnd, 1));
  // A link that is already attached refuses a second Attach.
  EXPECT_FALSE(link.Attach(label.m_hWnd, 1));

  // One click per row: the address and notify switch set before it, then the messages and the
  // opened addresses expected from it.
  struct Case {
    const char* url;
    int notify;
    std::vector<std::pair<UINT, WPARAM>> sent;
    std::vector<QString> opened;
  };
  // With the notify switch at 1 the parent is told and nothing is opened, even for a web address.
  // The expected wParam differs between the notifying rows: 0 in one, and in the other 7, the
  // value given to SetNotify.
  const Case cases[] = {
      {"https://example.com/a", 0, {}, {QStringLiteral("https://example.com/a")}},
      {"https://example.com/a", 1, {{kNotify, 0}}, {}},
      {"", 1, {{kNotify, 7}}, {}},
      {"", 0, {}, {}},
      // Only web addresses reach the browser.
      {"file:///etc/passwd", 0, {}, {}},
      {"javascript:alert(1)", 0, {}, {}},
      {"C:\\Windows\\system32\\cmd.exe", 0, {}, {}},
  };
  for (const Case& c : cases) {
    // Both logs are emptied for each row, so earlier clicks cannot satisfy a later expectation.
    parent.sent.clear();
    opened.clear();
    link.SetNotify(c.notify, kNotify, 7);
    ASSERT_TRUE(link.SetLink(QStringLiteral("text"), QString::fromLatin1(c.url), 0));
    click();
    std::vector<std::pair<UINT, WPARAM>> sent;
    for (const Sent& s : parent.sent) sent.emplace_back(s.message, s.wParam);
    EXPECT_EQ(sent, c.sent) << c.url << " notify " << c.notify;
    EXPECT_EQ(opened, c.opened) << c.url;
  }
}

TEST_F(LinkFixture, OverLongTextsAreRefusedAndTheOldOnesKept) {
  ASSERT_TRUE(link.Attach(label.m_hWnd, 1));
  ASSERT_TRUE(link.SetLink(QStringLiteral("old"), QStringLiteral("https://old.example"), 1));
  // The limit holds for each string separately: 1024 characters are refused in the text and in the
  // address, while a text of 1023 is accepted below.
  EXPECT_FALSE(link.SetLink(QString(1024, QLatin1Char('x')), QStringLiteral("https://x.example"), 1));
  EXPECT_FALSE(link.SetLink(QStringLiteral("t"), QString(1024, QLatin1Char('u')), 1));
  EXPECT_TRUE(link.SetLink(QString(1023, QLatin1Char('x')), QStringLiteral("https://old.example"), 1));
  click();
  EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("https://old.example")});
  EXPECT_EQ(link.Detach(), label.m_hWnd);
  // The first Detach hands the window back; with nothing attached any more the answer is nullptr.
  EXPECT_EQ(link.Detach(), nullptr);
}

TEST_F(LinkFixture, HoverUnderlineModeAndDisabledLinks) {
  // In mode -1 the underline appears only while the mouse is over the link.
  ASSERT_TRUE(link.Attach(label.m_hWnd, -1));
  link.SetCorlor(RGB(0, 0, 255), RGB(255, 0, 0), RGB(250, 250, 250));
  EXPECT_FALSE(underlined());
  // The label is 100 by 20, so this pixel near the top right corner shows the background, the
  // third colour.
  EXPECT_EQ(pixel(label, 99, 1), rgb(RGB(250, 250, 250)));
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), label.Widget()->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  // Sending the event directly makes the hover independent of where the real cursor is.
  QCoreApplication::sendEvent(label.Widget(), &move);
  EXPECT_TRUE(link.IsHovering());
  label.Widget()->grab();
  EXPECT_TRUE(underlined());
  // No leave event has been sent yet, so the link still hovers and the missing underline comes
  // from the disabled state alone.
  label.EnableWindow(FALSE);
  label.Widget()->grab();
  EXPECT_FALSE(underlined());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(label.Widget(), &leave);
  EXPECT_FALSE(link.IsHovering());
}

TEST(StaticText, FontIsDerivedOnceAndBackgroundFilled) {
  RecordingParent parent;
  CStaticText text;
  ASSERT_TRUE(text.Create(QStringLiteral("abc"), WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &parent, 3));
  CFont font;
  font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, QStringLiteral("宋体"));
  text.SetFont(&font, FALSE);
  text.SetBigFont();
  text.SetStyle(RGB(1, 2, 3), 0, TRUE, FALSE);
  text.SetDefaultBrush(RGB(20, 40, 60));
  EXPECT_EQ(pixel(text, 79, 19), rgb(RGB(20, 40, 60)));
  ASSERT_NE(text.DerivedFont(), nullptr);
  LOGFONTW log;
  text.DerivedFont()->GetLogFont(&log);
  // The source font has height -12 and normal weight; the derived one is four units taller and
  // bold.
  EXPECT_EQ(log.lfHeight, -16);
  EXPECT_EQ(log.lfWeight, FW_BOLD);
}

TEST(ImageStatic, PropertiesReachTheTexture) {
  RecordingParent parent;
  CImageStatic image;
  ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &parent, 4));
  Pictures pictures;
  EXPECT_EQ(image.put_file(pictures.solid(QStringLiteral("i.bmp"), 2, 2, RGB(0, 120, 0))), S_OK);
  EXPECT_EQ(pixel(image, 10, 10), rgb(RGB(0, 120, 0)));
  // The switch works on the picture already loaded: the next rendering differs without another
  // put_file.
  EXPECT_EQ(image.put_gray(TRUE), S_OK);
  BOOL gray = FALSE;
  image.get_gray(&gray);
  EXPECT_TRUE(gray);
  EXPECT_NE(pixel(image, 10, 10), rgb(RGB(0, 120, 0)));
  SIZE size{};
  EXPECT_EQ(image.CalcClientSize(&size), E_FAIL);
  EXPECT_EQ(image.put_drawMode(TextureDrawNineTile), S_OK);
  // The call answers S_OK although the texture's own flag stays off, so the result code does not
  // tell whether the image was keyed.
  EXPECT_EQ(image.put_trans(TRUE), S_OK);
  // In the tiled nine-grid mode the switch does not key the image at load time.
  EXPECT_FALSE(image.Texture()->GetTransparent());
}

// Each value property reads back the value put, not a neighbour's or a default.
TEST(ImageStatic, ValuePropertiesReadBackWhatWasPut) {
  RecordingParent parent;
  CImageStatic image;
  ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &parent, 4));
  EXPECT_EQ(image.put_mask(RGB(1, 2, 3)), S_OK);
  EXPECT_EQ(image.put_smooth(TRUE), S_OK);
  EXPECT_EQ(image.put_drawMode(TextureDrawTile), S_OK);
  EXPECT_EQ(image.put_coordMode(TextureCoordRelative), S_OK);
  // Each variable starts with a value other than the expected one, so a getter that writes nothing
  // fails the comparison.
  COLORREF mask = 0;
  BOOL smooth = FALSE, transparent = TRUE, gray = TRUE;
  EGFTextureDrawMode drawMode = TextureDrawStretch;
  EGFTextureCoordMode coordMode = TextureCoordAbsolute;
  EXPECT_EQ(image.get_mask(&mask), S_OK);
  EXPECT_EQ(image.get_smooth(&smooth), S_OK);
  EXPECT_EQ(image.get_trans(&transparent), S_OK);
  EXPECT_EQ(image.get_gray(&gray), S_OK);
  EXPECT_EQ(image.get_drawMode(&drawMode), S_OK);
  EXPECT_EQ(image.get_coordMode(&coordMode), S_OK);
  EXPECT_EQ(mask, RGB(1, 2, 3));
  EXPECT_TRUE(smooth);
  EXPECT_FALSE(transparent);
  EXPECT_FALSE(gray);
  EXPECT_EQ(drawMode, TextureDrawTile);
  EXPECT_EQ(coordMode, TextureCoordRelative);
  EXPECT_EQ(image.get_mask(nullptr), S_OK) << "a getter without a place to write answers all the same";
}

TEST(OpenUrl, OnlyWebAddressesAreOpened) {
  std::vector<QString> opened;
  // The callback captures a local vector, so the previous opener is restored before the test ends.
  auto previous = lookkit::SetUrlOpener([&](const QUrl& url) {
    opened.push_back(url.toString());
    return true;
  });
  EXPECT_TRUE(lookkit::OpenUrl(QStringLiteral("http://a.example/x?y=1")));
  // Surrounding spaces are tolerated and the scheme is matched without regard to case.
  EXPECT_TRUE(lookkit::OpenUrl(QStringLiteral(" HTTPS://b.example ")));
  for (const char* refused : {"ftp://a.example", "file:///tmp/x", "mailto:a@b", "/usr/bin/xterm", "http://", ""})
    EXPECT_FALSE(lookkit::OpenUrl(QString::fromLatin1(refused))) << refused;
  // Only the two accepted addresses reached the opener; the refused ones were stopped before it.
  EXPECT_EQ(opened.size(), 2u);
  lookkit::SetUrlOpener(previous);
}

// Until a window gives them colours of their own, labels and links lie on the background of
// the window they are on (no dark box behind a label, no white box behind a link).
TEST(StaticText, LabelsAndLinksLieOnTheirParentsBackgroundByDefault) {
  // A page of a colour no control paints by itself.
  class GreenPage : public RecordingParent {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message != WM_ERASEBKGND) return RecordingParent::WindowProc(message, wParam, lParam);
      CRect client;
      GetClientRect(&client);
      // With WM_ERASEBKGND the wParam carries the device context to fill, and TRUE reports the
      // background as erased.
      reinterpret_cast<CDC*>(wParam)->FillSolidRect(client, RGB(40, 160, 90));
      return TRUE;
    }
  } parent;
  CStaticText text;
  ASSERT_TRUE(text.Create(QStringLiteral("帐号："), WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &parent, 3));
  CWnd linkWindow;
  ASSERT_TRUE(linkWindow.Create(QStringLiteral("Static"), QStringLiteral("注册帐号"), WS_CHILD | WS_VISIBLE,
                                RECT{0, 30, 80, 50}, &parent, 4));
  CHyperLink link;
  ASSERT_TRUE(link.Attach(linkWindow.m_hWnd, -1));
  const QRgb background = rgb(RGB(40, 160, 90));
  // A precondition: if the bare page did not show its colour here, the comparisons below would
  // mean nothing.
  ASSERT_EQ(pixel(parent, 150, 100), background);
  // The parent is rendered together with its children, so these are the bottom right corners of
  // the label (80 by 20 at the top) and of the link (rows 30 to 50), clear of their texts.
  EXPECT_EQ(pixel(parent, 79, 19), background);
  EXPECT_EQ(pixel(parent, 79, 49), background);
  // A colour set explicitly replaces the parent's background.
  text.SetDefaultBrush(RGB(58, 126, 214));
  EXPECT_EQ(pixel(parent, 79, 19), rgb(RGB(58, 126, 214)));
}

}  // namespace
