#pragma once
// The actions the main window's buttons fire at the workspace.
#include <cstdint>

namespace kerfa {

class TKerfaBox;

// SGTM: store grid to memory bank n; LGFM: load grid from memory bank n;
// SGTD: save bank n to disk; LGFD: load bank n from disk. Bank 0 follows
// bank 9 in each group.
enum class TKerfaBoxAction : uint8_t {
  daNone,
  daCut,
  daCutInv,
  daLockGrid,
  daUnLockGrid,
  daClearGrid,
  daSaveCurrentGrid,
  daLoadCurrentGrid,
  daSGTM1,
  daSGTM2,
  daSGTM3,
  daSGTM4,
  daSGTM5,
  daSGTM6,
  daSGTM7,
  daSGTM8,
  daSGTM9,
  daSGTM0,
  daLGFM1,
  daLGFM2,
  daLGFM3,
  daLGFM4,
  daLGFM5,
  daLGFM6,
  daLGFM7,
  daLGFM8,
  daLGFM9,
  daLGFM0,
  daSGTD1,
  daSGTD2,
  daSGTD3,
  daSGTD4,
  daSGTD5,
  daSGTD6,
  daSGTD7,
  daSGTD8,
  daSGTD9,
  daSGTD0,
  daLGFD1,
  daLGFD2,
  daLGFD3,
  daLGFD4,
  daLGFD5,
  daLGFD6,
  daLGFD7,
  daLGFD8,
  daLGFD9,
  daLGFD0,
  daSaveAllMemoryGridToDisk,
  daLoadAllMemoryGridFromDisk,
  daClearMemory,
  daLoadImageFile,
  daSetSaveFileName,
  daClearSelected,
  daZoomUp,
  daZoomDown
};
using enum TKerfaBoxAction;

// Carries out one action on Box. Errors of the operations it calls (file
// errors) pass through.
void PerformBoxAction(TKerfaBox* Box, TKerfaBoxAction Action);

}  // namespace kerfa
