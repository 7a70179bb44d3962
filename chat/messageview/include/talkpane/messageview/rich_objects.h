// The in-text objects of the chat views (pictures, system faces, file links) and the service
// that keeps the system face images. In a view each object is one U+FFFC character whose
// character format carries the object (property numbers below).
#pragma once

#include <memory>

#include "port/bstr.h"
#include "port/com.h"

class QImage;
class QPainter;

// --- Object characters --------------------------------------------------------------------
// The object type of an in-text object's character format, and its properties.
inline constexpr int kRichObjectFormatType = 0x1000 + 17;        // QTextFormat::UserObject + 17
inline constexpr int kRichObjectIdProperty = 0x100000 + 0x1701;  // QTextFormat::UserProperty + …: the view's object key
inline constexpr int kRichObjectKindProperty = 0x100000 + 0x1702;  // kind below
inline constexpr int kRichObjectFaceProperty = 0x100000 + 0x1703;  // face index of a system face
inline constexpr int kRichObjectPathProperty = 0x100000 + 0x1704;  // file path of a picture or file link
inline constexpr int kRichObjectKindFace = 1;
inline constexpr int kRichObjectKindPicture = 2;
inline constexpr int kRichObjectKindFile = 3;

// --- Classes ----------------------------------------------------------------------------
inline constexpr CLSID CLSID_CRichPicObj = "{2D446D07-7A2F-4678-AE7F-822169B51D7F}"_guid;
inline constexpr CLSID CLSID_CSysFaceDraw = "{F2A204BE-4DB7-4E30-9913-A017F3A23B1E}"_guid;
inline constexpr CLSID CLSID_CRichSysFace = "{7B9BD661-B0E6-4B50-823B-BF7A6CD76F65}"_guid;
inline constexpr CLSID CLSID_CRichFileLink = "{ADA31567-E205-4959-A5DD-FEB4DFC9B0D1}"_guid;

// The verb that opens an object (a double click on it).
inline constexpr LONG kRichVerbOpen = -2;

struct IRichOleObject;
namespace pictures {
class PictureBudget;
}

// What an object asks of the view that holds it.
class IRichObjectSite {
 public:
  // The object's look changed: the view redraws the object's place, or lays its line out again
  // when its size changed.
  virtual void OnObjectChanged(IRichOleObject* object) = 0;
  // Whether the object is in the view's text and on screen; an animation waits while it is not.
  virtual bool IsObjectShown(const IRichOleObject* object) = 0;
  // The budget of decoded bytes the view's pictures share.
  virtual std::shared_ptr<pictures::PictureBudget> PictureMemory() = 0;

 protected:
  ~IRichObjectSite() = default;
};

// The common identity of every in-text object: placement, drawing and verbs.
struct ZV_INTERFACE IRichOleObject : IUnknown {
  static constexpr IID iid = "{51032F96-C58C-4E41-B8DE-967D2680ADEB}"_guid;
  // The view that holds the object (null: none); not reference counted, so the view clears
  // it before it lets the object go.
  virtual HRESULT SetClientSite(IRichObjectSite* site) = 0;  // 3
  // E_UNEXPECTED without a site.
  virtual HRESULT GetClientSite(IRichObjectSite** site) = 0;  // 4
  // The size in pixels.
  virtual HRESULT GetExtent(SIZE* size) = 0;  // 5
  // Draws into the rectangle; E_UNEXPECTED without a rectangle or with nothing to draw.
  virtual HRESULT Draw(QPainter* painter, const RECT* bounds) = 0;  // 6
  virtual HRESULT DoVerb(LONG verb) = 0;                            // 7
  // Asks the site to redraw the object.
  virtual HRESULT Update() = 0;  // 8

 protected:
  ~IRichOleObject() = default;
};

struct ZV_INTERFACE IRichPicObj : IUnknown {
  static constexpr IID iid = "{D9D5B473-F278-43D7-931C-C3AA5B5E77D8}"_guid;
  // Loads the picture (fit: within 96 × 96 pixels).
  virtual HRESULT LoadPicture(BSTR path, BOOL fit) = 0;  // 3
  virtual HRESULT GetFilePath(BSTR* path) = 0;           // 4
  // Saves `image` (null: the loaded picture) as format 1 BMP, 2 GIF or 3 JPEG.
  virtual HRESULT SavePicture(const QImage* image, BSTR path, LONG format) = 0;  // 5
  // Stops the animation and frees the frames.
  virtual HRESULT UnloadPicture() = 0;  // 6

 protected:
  ~IRichPicObj() = default;
};

struct ZV_INTERFACE IRichSysFace : IUnknown {
  static constexpr IID iid = "{761ABA23-72C6-4914-805F-64A01437A392}"_guid;
  virtual HRESULT SetFaceIndex(LONG index) = 0;     // 3
  virtual HRESULT SetFaceIndexFit(LONG index) = 0;  // 4
  virtual HRESULT GetFaceIndex(LONG* index) = 0;    // 5
  // Stops the animation and frees the delays.
  virtual HRESULT StopFace() = 0;  // 6

 protected:
  ~IRichSysFace() = default;
};

struct ZV_INTERFACE IRichFileLink : IUnknown {
  static constexpr IID iid = "{EC68D9FD-240A-4B00-A1B9-894D9446F064}"_guid;
  virtual HRESULT SetFile(BSTR path) = 0;   // 3
  virtual HRESULT GetFile(BSTR* path) = 0;  // 4

 protected:
  ~IRichFileLink() = default;
};

// The system faces 0…95, loaded from the skin's "Face/<index>.gif" on first use and kept.
struct ZV_INTERFACE ISysFaceDraw : IUnknown {
  static constexpr IID iid = "{20DC0B5A-D33D-4DF0-9C56-DC9CBCF5441D}"_guid;
  // E_INVALIDARG above 95 or when every output is null.
  virtual HRESULT GetFaceInfo(LONG index, LONG* width, LONG* height, LONG* frameCount) = 0;  // 3
  // The first `count` frame delays in milliseconds.
  virtual HRESULT GetFrameDelays(LONG index, LONG* delays, LONG count) = 0;                   // 4
  virtual HRESULT DrawFace(LONG index, LONG frame, QPainter* painter, const RECT* rect) = 0;  // 5
  // A bitmap file (magenta transparent) given relative to "OSRoot:"; E_FAIL when it is missing.
  virtual HRESULT DrawBitmapFile(QPainter* painter, const RECT* rect, BSTR path) = 0;  // 6

 protected:
  ~ISysFaceDraw() = default;
};
