/*
 * Implements the COM side of dragging a list of file paths out as a CF_HDROP block. TDADFiles
 * serves as both the data object and the drop source, and StartDrag takes both interfaces from
 * itself and runs DoDragDrop with move as the only effect. GetData allocates a zeroed memory block
 * sized by DropBlockSize and fills it through GetDataHere. GiveFeedback records the target's
 * effect, which QueryContinueDrag checks once the buttons are released.
 */
#include "dragdrop/DropFiles.h"

#include <cstring>

#include "platform/Types.h"

namespace kerfa {

// Clipboard format CF_HDROP, no target device, content aspect, every index (-1), memory-block
// medium.
const FORMATETC HDropFormat{CF_HDROP, nullptr, DVASPECT_CONTENT, -1,
                            TYMED_HGLOBAL};

namespace {

// An icon-aspect request gets the same file list as a content request.
bool AspectOffered(uint32_t Aspect) {
  return Aspect == DVASPECT_CONTENT || Aspect == DVASPECT_ICON;
}

}  // namespace

// ---- TEnumFormatEtc

TEnumFormatEtc::TEnumFormatEtc(const FORMATETC* Formats, int32_t Count,
                               int32_t Index)
    : FFormats(Formats), FCount(Count), FIndex(Index) {}

HRESULT TEnumFormatEtc::QueryInterface(const GUID& Iid, void** Object) {
  if (Iid == IID_IUnknown || Iid == IID_IEnumFORMATETC) {
    *Object = static_cast<IEnumFORMATETC*>(this);
    AddRef();
    return S_OK;
  }
  *Object = nullptr;
  return E_NOINTERFACE;
}

HRESULT TEnumFormatEtc::Next(uint32_t Wanted, FORMATETC* Records,
                             uint32_t* Fetched) {
  uint32_t Copied = 0;
  // Copies at most Wanted records, stopping at the end of the array. S_FALSE tells the caller
  // fewer came, and Fetched may be null.
  while (Copied < Wanted && FIndex < FCount) {
    Records[Copied] = FFormats[FIndex];
    ++Copied;
    ++FIndex;
  }
  if (Fetched) *Fetched = Copied;
  return Copied == Wanted ? S_OK : S_FALSE;
}

HRESULT TEnumFormatEtc::Skip(uint32_t Count) {
  // The difference is taken in 64 bits so a huge Count cannot overflow. Skipping past the end pins
  // the index at the end.
  if (int64_t(FCount) - FIndex < int64_t(Count)) {
    FIndex = FCount;
    return S_FALSE;
  }
  FIndex += int32_t(Count);
  return S_OK;
}

HRESULT TEnumFormatEtc::Reset() {
  FIndex = 0;
  return S_OK;
}

HRESULT TEnumFormatEtc::Clone(IEnumFORMATETC** Enum) {
  *Enum = nullptr;
  // The copy shares the format array and continues from the same index. The caller receives its
  // one reference.
  auto* Copy = new TEnumFormatEtc(FFormats, FCount, FIndex);
  Copy->AddRef();
  *Enum = Copy;
  return S_OK;
}

// ---- TDADFiles

TDADFiles::TDADFiles() { AddRef(); }

void TDADFiles::StartDrag() {
  IDropSource* Source = nullptr;
  IDataObject* Data = nullptr;
  // Each QueryInterface adds a reference, and the struct's destructor gives both back when
  // StartDrag returns.
  QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&Source));
  QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&Data));
  // Both references go back however the drag ends.
  struct TReleaseBoth {
    IDropSource* Source;
    IDataObject* Data;
    ~TReleaseBoth() {
      Source->Release();
      Data->Release();
    }
  } Release{Source, Data};
  uint32_t Effect = DROPEFFECT_NONE;
  DoDragDrop(Data, Source, DROPEFFECT_MOVE, &Effect);
}

void TDADFiles::StartDrag(const std::vector<std::string>& Paths) {
  Files = Paths;
  StartDrag();
}

HRESULT TDADFiles::QueryInterface(const GUID& Iid, void** Object) {
  // IUnknown resolves to the IDataObject base, so every request for it yields the same pointer.
  if (Iid == IID_IUnknown || Iid == IID_IDataObject)
    *Object = static_cast<IDataObject*>(this);
  else if (Iid == IID_IDropSource)
    *Object = static_cast<IDropSource*>(this);
  else {
    *Object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

size_t TDADFiles::DropBlockSize() const {
  // The size is the header, each name with its terminating zero, and one more zero that ends the
  // list. Files "a" and "bc" need sizeof(DROPFILES) + 2 + 3 + 1.
  size_t Size = sizeof(DROPFILES) + 1;
  for (const std::string& File : Files) Size += File.size() + 1;
  return Size;
}

HRESULT TDADFiles::GetData(const FORMATETC& Format, STGMEDIUM& Medium) {
  Medium = STGMEDIUM{};
  if (Format.cfFormat != CF_HDROP || !AspectOffered(Format.dwAspect) ||
      !(Format.tymed & TYMED_HGLOBAL))
    return DV_E_FORMATETC;
  const HGLOBAL Block =
      GlobalAlloc(GMEM_DDESHARE | GMEM_ZEROINIT, DropBlockSize());
  if (!Block) return E_OUTOFMEMORY;
  Medium.hGlobal = Block;
  Medium.tymed = TYMED_HGLOBAL;
  const HRESULT Result = GetDataHere(Format, Medium);
  // NOTE: a request that names other media besides a memory block passes
  // the test above but not GetDataHere's; the block it would leave in the
  // medium of a failed call nobody frees, so it is freed here.
  if (!Succeeded(Result)) ReleaseStgMedium(Medium);
  return Result;
}

HRESULT TDADFiles::GetDataHere(const FORMATETC& Format, STGMEDIUM& Medium) {
  if (Format.cfFormat != CF_HDROP || !AspectOffered(Format.dwAspect) ||
      Format.tymed != TYMED_HGLOBAL || Medium.tymed != TYMED_HGLOBAL)
    return DV_E_FORMATETC;
  if (!Medium.hGlobal) return E_OUTOFMEMORY;
  // A caller's block too small for the list is refused, never overrun.
  if (GlobalSize(Medium.hGlobal) < DropBlockSize()) return STG_E_MEDIUMFULL;
  auto* Bytes = static_cast<uint8_t*>(GlobalLock(Medium.hGlobal));
  DROPFILES Header;
  std::memcpy(&Header, Bytes, sizeof Header);
  // The point and the non-client flag stay as the block had them.
  Header.pFiles = sizeof(DROPFILES);
  Header.fWide = 0;
  std::memcpy(Bytes, &Header, sizeof Header);
  // Names are written as single-byte text in the program's code page (UTF-8).
  size_t At = sizeof(DROPFILES);
  for (const std::string& File : Files) {
    std::memcpy(Bytes + At, File.data(), File.size());
    At += File.size();
    Bytes[At++] = 0;
  }
  // This extra zero after the last name's terminator ends the list.
  Bytes[At] = 0;
  GlobalUnlock(Medium.hGlobal);
  // With no release object, the receiver frees the block.
  Medium.pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT TDADFiles::QueryGetData(const FORMATETC& Format) {
  // Each mismatch gets its own error, checked in order: format, then aspect, then medium.
  if (Format.cfFormat != CF_HDROP) return E_INVALIDARG;
  if (!AspectOffered(Format.dwAspect)) return DV_E_DVASPECT;
  return (Format.tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
}

HRESULT TDADFiles::GetCanonicalFormatEtc(const FORMATETC&, FORMATETC*) {
  return DATA_S_SAMEFORMATETC;
}

HRESULT TDADFiles::SetData(const FORMATETC&, STGMEDIUM&, bool) {
  return E_NOTIMPL;
}

HRESULT TDADFiles::EnumFormatEtc(uint32_t Direction, IEnumFORMATETC** Enum) {
  *Enum = nullptr;
  if (Direction == DATADIR_GET) {
    auto* Formats = new TEnumFormatEtc(&HDropFormat, 1, 0);
    Formats->AddRef();
    *Enum = Formats;
    return S_OK;
  }
  return Direction == DATADIR_SET ? E_NOTIMPL : E_INVALIDARG;
}

HRESULT TDADFiles::DAdvise(const FORMATETC&, uint32_t, IAdviseSink*,
                           uint32_t*) {
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TDADFiles::DUnadvise(uint32_t) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT TDADFiles::EnumDAdvise(IEnumSTATDATA** Enum) {
  *Enum = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TDADFiles::QueryContinueDrag(bool EscapePressed, uint32_t KeyState) {
  if (EscapePressed) return DRAGDROP_S_CANCEL;
  // The drag goes on while either button is held.
  if (KeyState & (MK_LBUTTON | MK_RBUTTON)) return S_OK;
  // Dropped only over a target that last said it would take a move.
  return (FLastEffect & DROPEFFECT_MOVE) ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

HRESULT TDADFiles::GiveFeedback(uint32_t Effect) {
  // The effect the target reports last decides, in QueryContinueDrag, whether a release drops.
  FLastEffect = Effect;
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

}  // namespace kerfa
