// The action dispatch of the workspace's buttons, with the file dialogs the
// actions show.
#include "workspace/KerfaBoxAction.h"

#include <optional>
#include <string>

#include "common/MyProc.h"
#include "platform/Services.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {

constexpr const char* kGridFilter =
    "Kerfa grid file (*.grd)|*.grd|All files (*.*)|*.*";

enum class TGrdRule { AsTyped, Complete };

// The grid save dialog's answer; nothing when cancelled. Under the
// Complete rule a dot-less name chosen under the grid-file filter gets
// ".grd"; any other answer is used as typed.
std::optional<std::string> AskGridSave(TGrdRule Rule) {
  TFileDialogRequest Request;
  Request.Filter = kGridFilter;
  Request.AllowMultiSelect = true;
  const TFileDialogAnswer Answer = Services().SaveDialog(Request);
  if (!Answer.Confirmed) return std::nullopt;
  if (Rule == TGrdRule::Complete && CountChar(Answer.FileName, ".") == 0 &&
      Answer.FilterIndex == 1)
    return Answer.FileName + ".grd";
  return Answer.FileName;
}

// The grid open dialog's answer; nothing when cancelled.
std::optional<std::string> AskGridOpen() {
  TFileDialogRequest Request;
  Request.Filter = kGridFilter;
  const TFileDialogAnswer Answer = Services().OpenDialog(Request);
  if (!Answer.Confirmed) return std::nullopt;
  return Answer.FileName;
}

// The bank of an action in a group of ten that starts with bank 1 and ends
// with bank 0.
int32_t BankOf(TKerfaBoxAction Action, TKerfaBoxAction GroupStart) {
  return (int32_t(Action) - int32_t(GroupStart) + 1) % 10;
}

bool InGroup(TKerfaBoxAction Action, TKerfaBoxAction GroupStart) {
  return Action >= GroupStart &&
         int32_t(Action) < int32_t(GroupStart) + TKerfaBox::kBankCount;
}

void CutAction(TKerfaBox* Box, bool Selected) {
  if (Box->FileName().empty()) Box->ChooseTargetFile();
  if (Box->FileName().empty()) return;
  if (Selected)
    Box->CutSelectedBoxes();
  else
    Box->CutUnselectedBoxes();
}

}  // namespace

void PerformBoxAction(TKerfaBox* Box, TKerfaBoxAction Action) {
  if (InGroup(Action, daSGTM1)) {
    Box->StoreBank(BankOf(Action, daSGTM1));
    return;
  }
  if (InGroup(Action, daLGFM1)) {
    Box->RecallBank(BankOf(Action, daLGFM1));
    return;
  }
  if (InGroup(Action, daSGTD1)) {
    if (const auto Name = AskGridSave(TGrdRule::AsTyped))
      Box->SaveBankFile(*Name, BankOf(Action, daSGTD1));
    return;
  }
  if (InGroup(Action, daLGFD1)) {
    if (const auto Name = AskGridOpen())
      Box->LoadBankFile(*Name, BankOf(Action, daLGFD1));
    return;
  }
  switch (Action) {
    case daCut:
      CutAction(Box, false);
      break;
    case daCutInv:
      CutAction(Box, true);
      break;
    case daLockGrid:
      Box->SetLockGrid(true);
      break;
    case daUnLockGrid:
      Box->SetLockGrid(false);
      break;
    case daClearGrid:
      Box->ClearGrid();
      break;
    case daSaveCurrentGrid:
      if (const auto Name = AskGridSave(TGrdRule::Complete))
        Box->SaveGridFile(*Name);
      break;
    case daLoadCurrentGrid:
      if (const auto Name = AskGridOpen()) Box->LoadGridFile(*Name);
      break;
    case daSaveAllMemoryGridToDisk:
      if (const auto Name = AskGridSave(TGrdRule::Complete))
        Box->SaveAllBanksFile(*Name);
      break;
    case daLoadAllMemoryGridFromDisk:
      if (const auto Name = AskGridOpen()) Box->LoadAllBanksFile(*Name);
      break;
    case daClearMemory:
      Box->ClearBanks();
      break;
    case daLoadImageFile:
      Box->ChooseImageFile();
      break;
    case daSetSaveFileName:
      Box->ChooseTargetFile();
      break;
    case daClearSelected:
      Box->ClearSelection();
      break;
    // The names are the buttons': "zoom up" steps the percentage down.
    case daZoomUp:
      Box->SetZoom(Box->Zoom() - 1);
      break;
    case daZoomDown:
      Box->SetZoom(Box->Zoom() + 1);
      break;
    default:
      break;
  }
}

}  // namespace kerfa
