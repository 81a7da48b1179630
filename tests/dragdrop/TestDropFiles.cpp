// The file drag source: the drop block byte for byte, the answers to every
// query, the enumerator, the reference rules and when a drag ends.
#include <gtest/gtest.h>

#include <cstring>

#include "dragdrop/DropFiles.h"
#include "platform/TestServices.h"

namespace kerfa {
namespace {

// Copies the whole global block, locked only for the read.
std::vector<uint8_t> BlockBytes(HGLOBAL Block) {
  const auto* Bytes = static_cast<const uint8_t*>(GlobalLock(Block));
  std::vector<uint8_t> Result(Bytes, Bytes + GlobalSize(Block));
  GlobalUnlock(Block);
  return Result;
}

// memcpy reads a 4-byte value at any offset, aligned or not, in native byte order.
uint32_t Word(const std::vector<uint8_t>& Bytes, size_t At) {
  uint32_t V;
  std::memcpy(&V, Bytes.data() + At, 4);
  return V;
}

// A format with no device target and lindex -1.
FORMATETC Format(uint16_t Clip, uint32_t Aspect, uint32_t Tymed) {
  return FORMATETC{Clip, nullptr, Aspect, -1, Tymed};
}

// 20-byte header, whose first word is the offset of the names (20) and whose other 16 bytes are
// zero, then 16 name bytes, the name's zero and the list's closing zero: 20 + 16 + 2 = 38.
TEST(DropFiles, BlockForOnePathIsHeaderNameAndTwoZeros) {
  TDADFiles Source;
  const std::string Path = "/tmp/Box0004.gif";  // 16 characters
  Source.Files = {Path};
  STGMEDIUM Medium;
  ASSERT_EQ(Source.GetData(HDropFormat, Medium), S_OK);
  EXPECT_EQ(Medium.tymed, TYMED_HGLOBAL);
  EXPECT_EQ(Medium.pUnkForRelease, nullptr);
  const std::vector<uint8_t> Bytes = BlockBytes(Medium.hGlobal);
  ASSERT_EQ(Bytes.size(), 38u);
  EXPECT_EQ(Word(Bytes, 0), 20u);
  for (size_t I = 4; I < 20; ++I) EXPECT_EQ(Bytes[I], 0) << I;
  EXPECT_EQ(std::string(Bytes.begin() + 20, Bytes.begin() + 36), Path);
  EXPECT_EQ(Bytes[36], 0);
  EXPECT_EQ(Bytes[37], 0);
  EXPECT_EQ(DropFileNames(Medium.hGlobal), Source.Files);
  ReleaseStgMedium(Medium);
}

// An empty list is the header plus the closing zero alone: 21 bytes.
TEST(DropFiles, EmptyListAndSeveralPaths) {
  TDADFiles Source;
  STGMEDIUM Medium;
  ASSERT_EQ(Source.GetData(HDropFormat, Medium), S_OK);
  const std::vector<uint8_t> Empty = BlockBytes(Medium.hGlobal);
  ASSERT_EQ(Empty.size(), 21u);
  EXPECT_EQ(Word(Empty, 0), 20u);
  EXPECT_EQ(Empty[20], 0);
  EXPECT_TRUE(DropFileNames(Medium.hGlobal).empty());
  ReleaseStgMedium(Medium);

  // "Ä" takes two UTF-8 bytes, so the second name is 16 bytes plus its zero.
  Source.Files = {"/a", "/tmp/Bild Ä.bmp", "/c/d"};
  ASSERT_EQ(Source.GetData(HDropFormat, Medium), S_OK);
  // Names in list order, each closed by a zero, as UTF-8 bytes.
  EXPECT_EQ(GlobalSize(Medium.hGlobal), 21u + 3 + 17 + 5);
  EXPECT_EQ(DropFileNames(Medium.hGlobal), Source.Files);
  ReleaseStgMedium(Medium);
}

// The caller's block is prefilled with 0xAB so that unwritten bytes show. The offset word at 0 and
// the zero word at 16 are written, while bytes 4..15 keep their fill.
TEST(DropFiles, GetDataHereKeepsTheCallersPointAndRefusesASmallBlock) {
  TDADFiles Source;
  Source.Files = {"/tmp/Box0000.bmp"};
  STGMEDIUM Medium;
  Medium.tymed = TYMED_HGLOBAL;
  Medium.hGlobal = GlobalAlloc(GMEM_ZEROINIT, 38);
  auto* Bytes = static_cast<uint8_t*>(GlobalLock(Medium.hGlobal));
  std::memset(Bytes, 0xAB, 38);
  GlobalUnlock(Medium.hGlobal);
  ASSERT_EQ(Source.GetDataHere(HDropFormat, Medium), S_OK);
  std::vector<uint8_t> Got = BlockBytes(Medium.hGlobal);
  EXPECT_EQ(Word(Got, 0), 20u);
  EXPECT_EQ(Word(Got, 4), 0xABABABABu);  // pt and fNC are not written
  EXPECT_EQ(Word(Got, 12), 0xABABABABu);
  EXPECT_EQ(Word(Got, 16), 0u);
  EXPECT_EQ(DropFileNames(Medium.hGlobal), Source.Files);
  ReleaseStgMedium(Medium);

  // One byte short: refused, nothing written.
  Medium.tymed = TYMED_HGLOBAL;
  // One byte less than the 38 that one path needs is refused, and the zeroed block stays all zero.
  Medium.hGlobal = GlobalAlloc(GMEM_ZEROINIT, 37);
  EXPECT_EQ(Source.GetDataHere(HDropFormat, Medium), STG_E_MEDIUMFULL);
  Got = BlockBytes(Medium.hGlobal);
  EXPECT_EQ(Got, std::vector<uint8_t>(37, 0));
  ReleaseStgMedium(Medium);

  // A third call with the medium already released answers E_OUTOFMEMORY.
  Medium.tymed = TYMED_HGLOBAL;
  EXPECT_EQ(Source.GetDataHere(HDropFormat, Medium), E_OUTOFMEMORY);
}

// QueryGetData names which field is wrong: E_INVALIDARG for the format, DV_E_DVASPECT for the
// aspect and DV_E_TYMED for the medium. GetData and GetDataHere answer DV_E_FORMATETC for every
// such case. The icon aspect is accepted as content.
TEST(DropFiles, AnswersByFormat) {
  TDADFiles Source;
  Source.Files = {"/tmp/x.bmp"};
  struct TCase {
    FORMATETC Asked;
    HRESULT Query, Get, GetHere;
  } Cases[] = {
      {Format(CF_HDROP, DVASPECT_CONTENT, TYMED_HGLOBAL), S_OK, S_OK, S_OK},
      {Format(CF_HDROP, DVASPECT_ICON, TYMED_HGLOBAL), S_OK, S_OK, S_OK},
      {Format(1, DVASPECT_CONTENT, TYMED_HGLOBAL), E_INVALIDARG, DV_E_FORMATETC,
       DV_E_FORMATETC},
      {Format(CF_HDROP, 2, TYMED_HGLOBAL), DV_E_DVASPECT, DV_E_FORMATETC,
       DV_E_FORMATETC},
      {Format(CF_HDROP, DVASPECT_CONTENT, 4), DV_E_TYMED, DV_E_FORMATETC,
       DV_E_FORMATETC},
      // A memory block among other media: GetData's test passes, but the
      // block is filled only for a request of exactly a memory block.
      {Format(CF_HDROP, DVASPECT_CONTENT, TYMED_HGLOBAL | 4), S_OK,
       DV_E_FORMATETC, DV_E_FORMATETC},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message()
                 << "aspect " << C.Asked.dwAspect << " format "
                 << C.Asked.cfFormat << " tymed " << C.Asked.tymed);
    EXPECT_EQ(Source.QueryGetData(C.Asked), C.Query);
    STGMEDIUM Medium;
    // The tymed of 99 shows that a refused GetData resets the medium to TYMED_NULL with a null
    // handle.
    Medium.tymed = 99;
    EXPECT_EQ(Source.GetData(C.Asked, Medium), C.Get);
    if (C.Get == S_OK) {
      // The icon aspect gives the same list as the content.
      EXPECT_EQ(DropFileNames(Medium.hGlobal), Source.Files);
      ReleaseStgMedium(Medium);
    } else {
      EXPECT_EQ(Medium.tymed, TYMED_NULL);
      EXPECT_EQ(Medium.hGlobal, nullptr);
    }
    Medium.tymed = TYMED_HGLOBAL;
    // 64 bytes is more than the one short path needs, so only the format decides the answer.
    Medium.hGlobal = GlobalAlloc(GMEM_ZEROINIT, 64);
    EXPECT_EQ(Source.GetDataHere(C.Asked, Medium), C.GetHere);
    ReleaseStgMedium(Medium);
  }

  // The canonical query returns DATA_S_SAMEFORMATETC and leaves the output untouched. Advise calls
  // are unsupported and leave the connection number as it was.
  FORMATETC Out = Format(7, 7, 7);
  EXPECT_EQ(Source.GetCanonicalFormatEtc(HDropFormat, &Out),
            DATA_S_SAMEFORMATETC);
  EXPECT_EQ(Out, Format(7, 7, 7));
  STGMEDIUM Medium;
  EXPECT_EQ(Source.SetData(HDropFormat, Medium, false), E_NOTIMPL);
  uint32_t Connection = 5;
  EXPECT_EQ(Source.DAdvise(HDropFormat, 0, nullptr, &Connection),
            OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(Connection, 5u);
  EXPECT_EQ(Source.DUnadvise(1), OLE_E_ADVISENOTSUPPORTED);
  // The non-null preset shows that EnumDAdvise clears the pointer it refuses.
  IEnumSTATDATA* Advises = reinterpret_cast<IEnumSTATDATA*>(&Source);
  EXPECT_EQ(Source.EnumDAdvise(&Advises), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(Advises, nullptr);
}

// Only the get direction enumerates. The set direction answers E_NOTIMPL and any other value
// E_INVALIDARG, each nulling the output.
TEST(DropFiles, EnumeratorHandsOutTheOneFormat) {
  TDADFiles Source;
  IEnumFORMATETC* Enum = reinterpret_cast<IEnumFORMATETC*>(&Source);
  EXPECT_EQ(Source.EnumFormatEtc(DATADIR_SET, &Enum), E_NOTIMPL);
  EXPECT_EQ(Enum, nullptr);
  EXPECT_EQ(Source.EnumFormatEtc(3, &Enum), E_INVALIDARG);
  EXPECT_EQ(Enum, nullptr);
  ASSERT_EQ(Source.EnumFormatEtc(DATADIR_GET, &Enum), S_OK);

  // With one format, asking for two gives one and S_FALSE, and then none. Next accepts a null
  // count when asking for one, and a request for zero succeeds.
  FORMATETC Got[2];
  uint32_t Fetched = 9;
  EXPECT_EQ(Enum->Next(2, Got, &Fetched), S_FALSE);
  EXPECT_EQ(Fetched, 1u);
  EXPECT_EQ(Got[0], HDropFormat);
  EXPECT_EQ(Enum->Next(2, Got, &Fetched), S_FALSE);
  EXPECT_EQ(Fetched, 0u);
  EXPECT_EQ(Enum->Reset(), S_OK);
  EXPECT_EQ(Enum->Next(1, Got, nullptr), S_OK);
  EXPECT_EQ(Enum->Next(0, Got, &Fetched), S_OK);

  EXPECT_EQ(Enum->Reset(), S_OK);
  // Skipping past the end answers S_FALSE and leaves nothing for Next, while skipping exactly one
  // or zero succeeds.
  EXPECT_EQ(Enum->Skip(2), S_FALSE);
  EXPECT_EQ(Enum->Next(1, Got, &Fetched), S_FALSE);
  EXPECT_EQ(Enum->Reset(), S_OK);
  EXPECT_EQ(Enum->Skip(1), S_OK);
  EXPECT_EQ(Enum->Skip(0), S_OK);

  // A clone starts where its original stands and moves on its own.
  EXPECT_EQ(Enum->Reset(), S_OK);
  IEnumFORMATETC* Copy = nullptr;
  ASSERT_EQ(Enum->Clone(&Copy), S_OK);
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Enum->Skip(1), S_OK);
  EXPECT_EQ(Copy->Next(1, Got, &Fetched), S_OK);
  EXPECT_EQ(Fetched, 1u);
  EXPECT_EQ(Enum->Next(1, Got, &Fetched), S_FALSE);

  // Each is handed out with one reference and freed by its last release.
  EXPECT_EQ(Copy->AddRef(), 2u);
  EXPECT_EQ(Copy->Release(), 1u);
  EXPECT_EQ(Copy->Release(), 0u);
  EXPECT_EQ(Enum->Release(), 0u);
}

TEST(DropFiles, InterfacesAndItsOwnReference) {
  // A new source holds one reference of its own.
  auto* Source = new TDADFiles;
  EXPECT_EQ(Source->RefCount(), 1);
  void* Got = nullptr;
  ASSERT_EQ(Source->QueryInterface(IID_IDataObject, &Got), S_OK);
  EXPECT_EQ(Got, static_cast<IDataObject*>(Source));
  ASSERT_EQ(Source->QueryInterface(IID_IDropSource, &Got), S_OK);
  EXPECT_EQ(Got, static_cast<IDropSource*>(Source));
  ASSERT_EQ(Source->QueryInterface(IID_IUnknown, &Got), S_OK);
  // Each successful QueryInterface adds one reference: 1 + 3 = 4. The refused interface nulls the
  // output and adds none.
  EXPECT_EQ(Source->RefCount(), 4);
  EXPECT_EQ(Source->QueryInterface(IID_IEnumFORMATETC, &Got), E_NOINTERFACE);
  EXPECT_EQ(Got, nullptr);
  // Every reference taken is given back, and the object lives on.
  for (int I = 0; I < 3; ++I) static_cast<IDataObject*>(Source)->Release();
  // The count returns to the source's own reference, so it takes the delete to free it.
  EXPECT_EQ(Source->RefCount(), 1);
  delete Source;
}

// GiveFeedback records the effect and always lets the default cursors show. QueryContinueDrag
// cancels on escape and goes on while the left or right button is held. With neither held, it
// drops only when the last effect includes a move and cancels otherwise; the control key and the
// middle button do not count as held.
TEST(DropFiles, QueryContinueDragByKeysAndLastEffect) {
  struct TCase {
    uint32_t Feedback;
    bool Escape;
    uint32_t Keys;
    HRESULT Answer;
  } Cases[] = {
      {DROPEFFECT_MOVE, true, MK_LBUTTON, DRAGDROP_S_CANCEL},
      {DROPEFFECT_MOVE, false, MK_LBUTTON | MK_CONTROL, S_OK},
      {DROPEFFECT_NONE, false, MK_RBUTTON, S_OK},
      {DROPEFFECT_MOVE, false, 0, DRAGDROP_S_DROP},
      {DROPEFFECT_MOVE | DROPEFFECT_COPY, false, MK_CONTROL, DRAGDROP_S_DROP},
      {DROPEFFECT_COPY, false, 0, DRAGDROP_S_CANCEL},
      {DROPEFFECT_NONE, false, MK_MBUTTON, DRAGDROP_S_CANCEL},
  };
  TDADFiles Source;
  EXPECT_EQ(Source.LastEffect(), 0u);
  for (const TCase& C : Cases) {
    EXPECT_EQ(Source.GiveFeedback(C.Feedback), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(Source.LastEffect(), C.Feedback);
    EXPECT_EQ(Source.QueryContinueDrag(C.Escape, C.Keys), C.Answer)
        << "feedback " << C.Feedback << " keys " << C.Keys;
  }
}

// The host plays the scripted drag steps and records each drag. Only a move is offered, so a
// release over a copy-only target cancels. The reference taken during the drag is given back
// afterwards.
TEST(DropFiles, StartDragOffersTheFilesForMovingOnly) {
  TTestServices Host(true);
  TDADFiles Source;
  using S = TTestServices::TDragStep;
  // Over a target that would move, then one that only copies: released
  // there, the drag is cancelled.
  Host.DragSteps = {S{DROPEFFECT_MOVE, false, MK_LBUTTON},
                    S{DROPEFFECT_COPY, false, 0}};
  IKerfaDragSource& Link = Source;
  Link.StartDrag({"/tmp/Box0001.bmp"});
  ASSERT_EQ(Host.Drags.size(), 1u);
  EXPECT_EQ(Host.Drags[0].Files, std::vector<std::string>{"/tmp/Box0001.bmp"});
  EXPECT_EQ(Host.Drags[0].OkEffects, DROPEFFECT_MOVE);
  EXPECT_EQ(Host.Drags[0].Result, DRAGDROP_S_CANCEL);
  EXPECT_EQ(Source.RefCount(), 1);

  // Released over a target that takes a move: dropped.
  Host.DragSteps = {S{DROPEFFECT_MOVE, false, MK_LBUTTON},
                    S{DROPEFFECT_MOVE, false, 0}};
  Source.Files = {"/tmp/a.bmp", "/tmp/b.bmp"};
  // Without arguments, StartDrag offers the source's current Files.
  Source.StartDrag();
  ASSERT_EQ(Host.Drags.size(), 2u);
  EXPECT_EQ(Host.Drags[1].Files, Source.Files);
  EXPECT_EQ(Host.Drags[1].Result, DRAGDROP_S_DROP);
  EXPECT_EQ(Source.LastEffect(), DROPEFFECT_MOVE);
  EXPECT_EQ(Source.RefCount(), 1);
}

// The reader stops at the block's end: an unterminated second name is dropped. An offset of 1000
// lies outside the block. An offset of 22 points at a zero, which ends the list at once.
TEST(DropFiles, DropBlockReaderStaysInsideTheBlock) {
  // Names whose closing zero lies past the block are not read; a header
  // pointing outside gives nothing.
  struct TCase {
    std::vector<uint8_t> Tail;
    uint32_t PFiles;
    std::vector<std::string> Names;
  } Cases[] = {
      {{'/', 'a', 0, '/', 'b', 0, 0}, 20, {"/a", "/b"}},
      {{'/', 'a', 0, '/', 'b'}, 20, {"/a"}},
      {{'/', 'a', 0, 0}, 1000, {}},
      {{'/', 'a', 0, 0}, 22, {}},
  };
  for (const TCase& C : Cases) {
    const HGLOBAL Block = GlobalAlloc(GMEM_ZEROINIT, 20 + C.Tail.size());
    auto* Bytes = static_cast<uint8_t*>(GlobalLock(Block));
    std::memcpy(Bytes, &C.PFiles, 4);
    std::memcpy(Bytes + 20, C.Tail.data(), C.Tail.size());
    GlobalUnlock(Block);
    EXPECT_EQ(DropFileNames(Block), C.Names) << C.PFiles;
    GlobalFree(Block);
  }
  // A block smaller than the 20-byte header yields no names.
  const HGLOBAL Short = GlobalAlloc(GMEM_ZEROINIT, 19);
  EXPECT_TRUE(DropFileNames(Short).empty());
  GlobalFree(Short);
}

}  // namespace
}  // namespace kerfa
