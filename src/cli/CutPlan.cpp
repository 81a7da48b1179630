/*
 * Works out every file a cut will write before any is written. Each box is copied into the plan
 * with its place as a counter, and the distinct tops and lefts give each box its row and column
 * rank. Target is split into folder, stem and extension for template names. Untemplated boxes take
 * their user name or a number from Target. A map of names taken refuses a second box with the same
 * file name, naming both boxes.
 */
#include "cli/CutPlan.h"

#include <algorithm>
#include <map>

#include "workspace/SliceExport.h"

namespace kerfa {

namespace {

// Where V stands among the distinct values of All, from 0.
int32_t Rank(const std::vector<int32_t>& All, int32_t V) {
  // With distinct tops {0, 100, 250}, a top of 100 ranks 1.
  return int32_t(std::lower_bound(All.begin(), All.end(), V) - All.begin());
}

void SortDistinct(std::vector<int32_t>& V) {
  std::sort(V.begin(), V.end());
  V.erase(std::unique(V.begin(), V.end()), V.end());
}

}  // namespace

std::vector<TPlannedFile> PlanCut(const std::vector<TCutBox>& Boxes,
                                  const std::string& Target,
                                  const TNameTemplate* Template) {
  std::vector<TPlannedFile> Plan;
  std::vector<int32_t> Tops, Lefts;
  for (const TCutBox& C : Boxes) {
    TPlannedFile P;
    static_cast<TCutBox&>(P) = C;
    P.Counter = int32_t(Plan.size());
    Plan.push_back(P);
    Tops.push_back(C.Box.Top);
    Lefts.push_back(C.Box.Left);
  }
  SortDistinct(Tops);
  SortDistinct(Lefts);

  // Target's folder (with its separator) and its name, whose extension
  // (from the last dot: every format written is named so) chose the format.
  const size_t Slash = Target.rfind('/');
  const std::string Folder =
      Slash == std::string::npos ? "" : Target.substr(0, Slash + 1);
  const std::string Base = Target.substr(Folder.size());
  const size_t Dot = Base.rfind('.');
  const std::string Extension =
      Dot == std::string::npos ? "" : Base.substr(Dot);
  const std::string Stem = Base.substr(0, Base.size() - Extension.size());

  std::map<std::string, const TSliceBox*> Taken;
  for (TPlannedFile& P : Plan) {
    const TSliceBox& B = P.Box;
    P.Row = Rank(Tops, B.Top);
    P.Col = Rank(Lefts, B.Left);
    if (!Template) {
      P.FileName = B.UserNamed ? B.Name : NumberedFileName(Target, P.Index);
    } else {
      const std::string Name = Template->Expand(
          {Stem, P.Index, P.Counter, B.Name, P.Row, P.Col, B.Left, B.Top,
           int64_t(B.Right) - B.Left, int64_t(B.Bottom) - B.Top});
      // A template name that is empty or holds a slash would leave Target's folder or name no
      // file, so the cut is refused before writing.
      if (Name.empty() || Name.find('/') != std::string::npos)
        throw ECutPlan("the name template gives box " + B.Name + " the name '" +
                       Name + "', which is no file name in " +
                       (Folder.empty() ? "this folder" : Folder));
      P.FileName = Folder + Name + Extension;
    }
    // The stored pointer names the first box in the message; Plan is not resized after this loop
    // starts, so the pointers stay valid.
    const auto [At, New] = Taken.emplace(P.FileName, &B);
    if (!New)
      throw ECutPlan("boxes " + At->second->Name + " and " + B.Name +
                     " would both be written to " + P.FileName);
  }
  return Plan;
}

}  // namespace kerfa
