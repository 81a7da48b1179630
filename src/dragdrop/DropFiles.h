#pragma once
// Hands files to the file manager, or any other drop target, by drag and
// drop. TDADFiles is at once the data object that offers its Files as a
// file drop block and the drop source that decides when the drag ends; only
// moving is offered, so the target moves the files to where they were
// dropped.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Ole.h"
#include "workspace/WorkspaceLinks.h"

namespace kerfa {

// The one format offered: a file drop block in a memory block.
extern const FORMATETC HDropFormat;

class TEnumFormatEtc : public TInterfacedObject, public IEnumFORMATETC {
 public:
  // Formats is not owned and must outlive the enumerator. Born without
  // references.
  TEnumFormatEtc(const FORMATETC* Formats, int32_t Count, int32_t Index = 0);

  HRESULT QueryInterface(const GUID& Iid, void** Object) override;
  uint32_t AddRef() override { return AddReference(); }
  uint32_t Release() override { return ReleaseReference(); }

  HRESULT Next(uint32_t Wanted, FORMATETC* Records, uint32_t* Fetched) override;
  HRESULT Skip(uint32_t Count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumFORMATETC** Enum) override;

 private:
  const FORMATETC* FFormats;
  int32_t FCount;
  int32_t FIndex;
};

class TDADFiles : public TInterfacedObject,
                  public IDataObject,
                  public IDropSource,
                  public IKerfaDragSource {
 public:
  // Holds one reference on itself that is never given back: the references
  // the drag loop and the target take and release never free it, only its
  // owner's delete does.
  TDADFiles();

  // Full paths of the files to offer, in order.
  std::vector<std::string> Files;
  // The drop effect last reported by the target; kept between drags.
  uint32_t LastEffect() const { return FLastEffect; }

  // Runs the drag loop over Files, moving only; returns when they were
  // dropped or the drag was cancelled.
  void StartDrag();
  void StartDrag(const std::vector<std::string>& Paths) override;

  HRESULT QueryInterface(const GUID& Iid, void** Object) override;
  uint32_t AddRef() override { return AddReference(); }
  uint32_t Release() override { return ReleaseReference(); }

  HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) override;
  HRESULT GetDataHere(const FORMATETC& Format, STGMEDIUM& Medium) override;
  HRESULT QueryGetData(const FORMATETC& Format) override;
  HRESULT GetCanonicalFormatEtc(const FORMATETC& FormatIn,
                                FORMATETC* FormatOut) override;
  HRESULT SetData(const FORMATETC& Format, STGMEDIUM& Medium,
                  bool Release) override;
  HRESULT EnumFormatEtc(uint32_t Direction, IEnumFORMATETC** Enum) override;
  HRESULT DAdvise(const FORMATETC& Format, uint32_t Flags, IAdviseSink* Sink,
                  uint32_t* Connection) override;
  HRESULT DUnadvise(uint32_t Connection) override;
  HRESULT EnumDAdvise(IEnumSTATDATA** Enum) override;

  HRESULT QueryContinueDrag(bool EscapePressed, uint32_t KeyState) override;
  HRESULT GiveFeedback(uint32_t Effect) override;

 private:
  // Bytes of the drop block for Files.
  size_t DropBlockSize() const;

  uint32_t FLastEffect = 0;
};

}  // namespace kerfa
