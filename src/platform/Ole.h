#pragma once
// The object-linking layer's drag-and-drop vocabulary: result codes, the
// format and medium records, the file drop block, the three interfaces a drag
// source works with (reference counted, as their platform has them) and
// movable memory blocks kept on the heap. The drag loop itself is a service
// of the host (IServices::DoDragDrop).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kerfa {

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT STG_E_MEDIUMFULL = HRESULT(0x80030070u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = HRESULT(0x80040003u);
constexpr HRESULT DV_E_FORMATETC = HRESULT(0x80040064u);
constexpr HRESULT DV_E_TYMED = HRESULT(0x80040069u);
constexpr HRESULT DV_E_DVASPECT = HRESULT(0x8004006Bu);
constexpr HRESULT DATA_S_SAMEFORMATETC = HRESULT(0x00040130u);
constexpr HRESULT DRAGDROP_S_DROP = HRESULT(0x00040100u);
constexpr HRESULT DRAGDROP_S_CANCEL = HRESULT(0x00040101u);
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = HRESULT(0x00040102u);

constexpr bool Succeeded(HRESULT Result) { return Result >= 0; }

// Clipboard format of a file drop block.
constexpr uint16_t CF_HDROP = 15;

constexpr uint32_t DVASPECT_CONTENT = 1;
constexpr uint32_t DVASPECT_ICON = 4;

constexpr uint32_t TYMED_NULL = 0;
constexpr uint32_t TYMED_HGLOBAL = 1;

constexpr uint32_t DATADIR_GET = 1;
constexpr uint32_t DATADIR_SET = 2;

constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;
constexpr uint32_t DROPEFFECT_LINK = 4;

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
  friend bool operator==(const GUID&, const GUID&) = default;
};

constexpr GUID IID_IUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IEnumFORMATETC{
    0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IDataObject{
    0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IDropSource{
    0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A movable memory block: GlobalAlloc gives a handle, GlobalLock the
// address of its bytes.
struct TGlobalBlock;
using HGLOBAL = TGlobalBlock*;

constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t GMEM_DDESHARE = 0x2000;

// Null when the memory cannot be had.
HGLOBAL GlobalAlloc(uint32_t Flags, size_t Bytes);
void* GlobalLock(HGLOBAL Block);
bool GlobalUnlock(HGLOBAL Block);
size_t GlobalSize(HGLOBAL Block);
// Null when the block was freed.
HGLOBAL GlobalFree(HGLOBAL Block);

struct DVTARGETDEVICE;

struct FORMATETC {
  uint16_t cfFormat = 0;
  DVTARGETDEVICE* ptd = nullptr;
  uint32_t dwAspect = 0;
  int32_t lindex = 0;
  uint32_t tymed = 0;
  friend bool operator==(const FORMATETC&, const FORMATETC&) = default;
};

class IUnknown;

struct STGMEDIUM {
  uint32_t tymed = TYMED_NULL;
  HGLOBAL hGlobal = nullptr;
  IUnknown* pUnkForRelease = nullptr;
};

// Frees what a medium holds: its block, or its owner's reference.
void ReleaseStgMedium(STGMEDIUM& Medium);

// The header of a file drop block; the names follow at pFiles.
struct DROPFILES {
  uint32_t pFiles = 0;
  int32_t ptX = 0;
  int32_t ptY = 0;
  int32_t fNC = 0;
  int32_t fWide = 0;
};
static_assert(sizeof(DROPFILES) == 20);

// The names of a file drop block of single-byte names (fWide 0), read
// within the block's size: a name that runs past the block's end is not one.
// Empty for a block too short for its header or holding two-byte names.
std::vector<std::string> DropFileNames(HGLOBAL Block);

class IDataObject;

// Asks DataObject for its file drop block (CF_HDROP in a memory block) and
// gives the names in it; the block is freed again. Fails as GetData does.
HRESULT DraggedFiles(IDataObject& DataObject, std::vector<std::string>& Files);

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const GUID& Iid, void** Object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IEnumFORMATETC : public IUnknown {
 public:
  virtual HRESULT Next(uint32_t Wanted, FORMATETC* Records,
                       uint32_t* Fetched) = 0;
  virtual HRESULT Skip(uint32_t Count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** Enum) = 0;

 protected:
  ~IEnumFORMATETC() = default;
};

class IAdviseSink;
class IEnumSTATDATA;

class IDataObject : public IUnknown {
 public:
  virtual HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) = 0;
  virtual HRESULT GetDataHere(const FORMATETC& Format, STGMEDIUM& Medium) = 0;
  virtual HRESULT QueryGetData(const FORMATETC& Format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(const FORMATETC& FormatIn,
                                        FORMATETC* FormatOut) = 0;
  virtual HRESULT SetData(const FORMATETC& Format, STGMEDIUM& Medium,
                          bool Release) = 0;
  virtual HRESULT EnumFormatEtc(uint32_t Direction, IEnumFORMATETC** Enum) = 0;
  virtual HRESULT DAdvise(const FORMATETC& Format, uint32_t Flags,
                          IAdviseSink* Sink, uint32_t* Connection) = 0;
  virtual HRESULT DUnadvise(uint32_t Connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** Enum) = 0;

 protected:
  ~IDataObject() = default;
};

class IDropSource : public IUnknown {
 public:
  // KeyState holds the MK_ bits of the buttons and keys down.
  virtual HRESULT QueryContinueDrag(bool EscapePressed, uint32_t KeyState) = 0;
  virtual HRESULT GiveFeedback(uint32_t Effect) = 0;

 protected:
  ~IDropSource() = default;
};

// The platform's reference-counted object: freed when its last reference
// is released.
class TInterfacedObject {
 public:
  TInterfacedObject() = default;
  TInterfacedObject(const TInterfacedObject&) = delete;
  TInterfacedObject& operator=(const TInterfacedObject&) = delete;
  virtual ~TInterfacedObject() = default;
  int32_t RefCount() const { return FRefCount; }

 protected:
  uint32_t AddReference() { return uint32_t(++FRefCount); }
  uint32_t ReleaseReference();

 private:
  int32_t FRefCount = 0;
};

// Runs the host's modal drag loop (IServices::DoDragDrop).
HRESULT DoDragDrop(IDataObject* DataObject, IDropSource* DropSource,
                   uint32_t OkEffects, uint32_t* Effect);

}  // namespace kerfa
