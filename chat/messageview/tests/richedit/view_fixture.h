// Views for the message view's tests: a parent window with a message view and an input box,
// over a platform core that makes message packs and serves the face service.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include "interfaces/custom_face.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "testing/core/linked_module.h"
#include "testing/core/test_core.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/recording_window.h"

namespace messageview_test {

using namespace Qt::StringLiterals;

// One part of a pack, as the tests compare them.
struct Part {
  BYTE type = 0;
  QString text;  // text, or the picture path
  int face = -1;
  bool operator==(const Part&) const = default;
};

inline std::vector<Part> PartsOf(IIMMsgPack* pack) {
  std::vector<Part> parts;
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG i = 0; i < count; ++i) {
    Part part;
    (void)pack->GetElemType(i, &part.type);
    if (part.type == MSG_ELEM_TEXT) {
      ComPtr<IIMMsgText> text;
      BStr value;
      if (SUCCEEDED(pack->GetElem(i, text.Put())) && SUCCEEDED(text->GetText(value.Put())))
        part.text = value.ToQString();
    } else if (part.type == MSG_ELEM_SYSFACE) {
      ComPtr<IIMMsgSysFace> face;
      BYTE index = 0;
      if (SUCCEEDED(pack->GetElem(i, face.Put())) && SUCCEEDED(face->GetIndex(&index))) part.face = index;
    } else if (part.type == MSG_ELEM_IMAGE) {
      ComPtr<IIMMsgImage> image;
      BStr path;
      if (SUCCEEDED(pack->GetElem(i, image.Put())) && SUCCEEDED(image->GetPath(path.Put())))
        part.text = path.ToQString();
    }
    parts.push_back(part);
  }
  return parts;
}

// A GIF whose frames of one pixel have the delays (hundredths of a second), on a screen of
// the size (1 × 1 unless given).
inline QByteArray Gif(const std::vector<int>& delays, QSize screen = {1, 1}) {
  QByteArray gif("GIF89a", 6);
  for (const int side : {screen.width(), screen.height()}) {
    gif += char(side & 0xFF);
    gif += char(side >> 8);
  }
  gif += QByteArray("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9);
  gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (const int delay : delays) {
    gif += QByteArray("\x21\xF9\x04\x00", 4);
    gif += char(delay & 0xFF);
    gif += char(delay >> 8);
    gif += QByteArray("\x00\x00", 2);
    gif += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
  }
  gif += '\x3B';
  return gif;
}

inline Part Text(const QString& text) { return {MSG_ELEM_TEXT, text, -1}; }
inline Part Face(int index) { return {MSG_ELEM_SYSFACE, {}, index}; }
inline Part Image(const QString& path) { return {MSG_ELEM_IMAGE, path, -1}; }

inline void PrintTo(const Part& part, std::ostream* out) {
  *out << "{" << int(part.type) << ", \"" << part.text.toStdString() << "\", " << part.face << "}";
}

class ViewTest : public ::testing::Test {
 protected:
  ViewTest()
      : reset((testing_ui::ResetChatState(), 0)),
        core({{u"Faces"_s, CLSID_CSysFaceDraw, testing_core::kLinkedModule, {uuidof<ISysFaceDraw>()}},
              {u"Store"_s, testing_ui::CLSID_FakeCustomFaces, u"libzv_ui_fakes.so"_s, {uuidof<ICustomFaceMgr>()}}},
             {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}}),
        parent({}) {
    EXPECT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, RECT{0, 0, 300, 200}, &parent, 533));
    EXPECT_TRUE(input.Create(WS_CHILD | WS_VISIBLE, RECT{0, 200, 300, 260}, &parent, 538));
  }

  // A picture file of the size in the test's folder.
  QString Picture(const QString& name, int width = 20, int height = 10) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // The parent window on screen and the control painted, as a shown window's paint does.
  void ShowAndPaint(CLinkRichEdit& control) {
    parent.ShowWindow(SW_SHOW);
    Paint(control);
  }
  // What a shown window's event loop does first (layout, scroll bars) done, then painted.
  static void Paint(CLinkRichEdit& control) {
    QCoreApplication::processEvents();
    (void)control.GetTextEdit()->viewport()->grab();
  }

  void Type(CLinkRichEdit& control, const QString& text) { control.ReplaceSel(text); }

  ComPtr<IIMMsgPack> NewPack() {
    ComPtr<IIMMsgPack> pack;
    EXPECT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
    return pack;
  }

  // The pack under "iMsgPack", as the windows hand it to the view.
  static ComPtr<IBaseData> Carrying(IIMMsgPack* pack) {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    (void)data->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack);
    return data;
  }

  int reset;
  testing_core::TestCore core;
  QTemporaryDir dir;
  testing_ui::RecordingWindow parent;
  CChatRichEdit view;
  CChatRichEdit input;
};

}  // namespace messageview_test
