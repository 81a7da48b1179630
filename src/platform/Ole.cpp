/*
 * Backs movable memory blocks with heap vectors that carry a lock count, and reads file names out
 * of a drop block fetched from a data object. DraggedFiles asks the data object for the block,
 * DropFileNames parses it between a lock and an unlock, and ReleaseStgMedium frees it afterwards.
 * The drag loop itself is passed on to the installed host's services.
 */
#include "platform/Ole.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/Services.h"

namespace kerfa {

struct TGlobalBlock {
  std::vector<uint8_t> Bytes;
  int32_t Locks = 0;
};

// Every block comes zero-filled, whether or not GMEM_ZEROINIT asks.
HGLOBAL GlobalAlloc(uint32_t /*Flags*/, size_t Bytes) {
  try {
    auto* Block = new TGlobalBlock;
    // An oversized request throws length_error or bad_alloc from resize; the handlers below turn
    // either into a null handle.
    Block->Bytes.resize(Bytes);
    return Block;
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

void* GlobalLock(HGLOBAL Block) {
  if (!Block) return nullptr;
  ++Block->Locks;
  return Block->Bytes.data();
}

bool GlobalUnlock(HGLOBAL Block) {
  if (!Block || Block->Locks == 0) return false;
  // True while other locks remain: after two locks, the first unlock gives true and the second
  // false.
  return --Block->Locks > 0;
}

size_t GlobalSize(HGLOBAL Block) { return Block ? Block->Bytes.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL Block) {
  delete Block;
  return nullptr;
}

void ReleaseStgMedium(STGMEDIUM& Medium) {
  if (Medium.pUnkForRelease)
    Medium.pUnkForRelease->Release();
  else if (Medium.tymed == TYMED_HGLOBAL)
    GlobalFree(Medium.hGlobal);
  Medium = STGMEDIUM{};
}

std::vector<std::string> DropFileNames(HGLOBAL Block) {
  std::vector<std::string> Names;
  const size_t Size = GlobalSize(Block);
  if (Size < sizeof(DROPFILES)) return Names;
  const auto* Bytes = static_cast<const uint8_t*>(GlobalLock(Block));
  DROPFILES Header;
  std::memcpy(&Header, Bytes, sizeof Header);
  if (Header.fWide == 0) {
    size_t At = Header.pFiles;
    // The list ends at an empty name, that is, a zero where a name would start.
    while (At < Size && Bytes[At] != 0) {
      const size_t Start = At;
      while (At < Size && Bytes[At] != 0) ++At;
      if (At == Size) break;
      Names.emplace_back(reinterpret_cast<const char*>(Bytes + Start),
                         At - Start);
      ++At;
    }
  }
  GlobalUnlock(Block);
  return Names;
}

HRESULT DraggedFiles(IDataObject& DataObject, std::vector<std::string>& Files) {
  const FORMATETC Format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1,
                         TYMED_HGLOBAL};
  STGMEDIUM Medium;
  const HRESULT Result = DataObject.GetData(Format, Medium);
  if (!Succeeded(Result)) return Result;
  Files = Medium.tymed == TYMED_HGLOBAL ? DropFileNames(Medium.hGlobal)
                                        : std::vector<std::string>();
  ReleaseStgMedium(Medium);
  return Result;
}

uint32_t TInterfacedObject::ReleaseReference() {
  const int32_t Count = --FRefCount;
  if (Count == 0) delete this;
  // Returns the count left; at zero the object is already deleted, so only the local copy is read.
  return uint32_t(Count);
}

HRESULT DoDragDrop(IDataObject* DataObject, IDropSource* DropSource,
                   uint32_t OkEffects, uint32_t* Effect) {
  return Services().DoDragDrop(DataObject, DropSource, OkEffects, Effect);
}

}  // namespace kerfa
