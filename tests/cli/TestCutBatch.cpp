// kerfa-cut over many pictures: pictures and folders given at once, each
// cut to a target named after its stem or into -o's folder, side by side
// with -j; a picture that fails does not stop the others, and the progress
// line shows on a terminal only.
#include <gtest/gtest.h>

#include <filesystem>

#include "CutRun.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "workspace/WorkspaceFixture.h"

namespace kerfa::test {
namespace {

// Three folders of their own per test: In holds a.bmp (20x10), b.bmp (30x12) and notes.txt, which
// is no picture and is skipped; More holds c.bmp (16x16); Out takes what each run writes.
struct CutBatch : ::testing::Test {
  TempDir In;
  TempDir More;
  TempDir Out;

  CutBatch() {
    WriteFileBytes(In.File("a.bmp"), EncodeBmp(Gradient(20, 10)));
    WriteFileBytes(In.File("b.bmp"), EncodeBmp(Gradient(30, 12)));
    WriteFileBytes(In.File("notes.txt"), std::vector<uint8_t>{'h', 'i'});
    WriteFileBytes(More.File("c.bmp"), EncodeBmp(Gradient(16, 16)));
  }
  // Empties Out between runs, so FilesIn sees only what the latest run wrote.
  void ClearOut() {
    for (const std::string& F : FilesIn(Out.Path()))
      std::filesystem::remove(Out.File(F));
  }
};

TEST_F(CutBatch, PicturesAndFoldersEachCutAfterTheirStem) {
  // With --split 2x1 each picture gives two files, numbered 0000 and 0001 after its stem;
  // notes.txt adds none.
  const std::vector<std::string> Cut = {"a0000.bmp", "a0001.bmp", "b0000.bmp",
                                        "b0001.bmp", "c0000.bmp", "c0001.bmp"};
  const struct {
    std::vector<std::string> Args;
    std::vector<std::string> Files;
  } Cases[] = {
      {{"--split", "2x1", In.Path(), More.File("c.bmp"), Out.File("{stem}.bmp")},
       Cut},
      {{"-j", "1", "--split", "2x1", "-o", Out.Path(), In.File("a.bmp"),
        In.File("b.bmp"), More.Path()},
       Cut},
      {{"-j", "3", "--split", "1x2", "--name", "{stem}-{n}", "--manifest",
        Out.File("{stem}.json"), In.Path(), More.Path(), Out.File("{stem}.bmp")},
       {"a-0.bmp", "a-1.bmp", "a.json", "b-0.bmp", "b-1.bmp", "b.json",
        "c-0.bmp", "c-1.bmp", "c.json"}},
      // One picture with {stem} in the target.
      {{In.File("b.bmp"), Out.File("x{stem}.bmp")}, {"xb0000.bmp"}},
  };
  // Each picture is cut as it would be alone.
  TempDir Alone;
  // b.bmp cut on its own, the reference that batch output must match byte for byte.
  ASSERT_EQ(RunCut({"--split", "2x1", In.File("b.bmp"), Alone.File("b.bmp")})
                .Status,
            0);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args[0] + " " + C.Args[1]);
    ClearOut();
    const TRun R = RunCut(C.Args);
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    EXPECT_EQ(FilesIn(Out.Path()), C.Files);
    // Only the runs that list exactly these six names wrote b0001.bmp under that name to compare.
    if (C.Files == Cut) {
      EXPECT_EQ(ReadFileBytes(Out.File("b0001.bmp")),
                ReadFileBytes(Alone.File("b0001.bmp")));
    }
  }
}

TEST_F(CutBatch, APictureThatFailsDoesNotStopTheOthers) {
  WriteFileBytes(In.File("broken.bmp"), std::vector<uint8_t>{'B', 'M', 1, 2, 3});
  const TRun R = RunCut({"-j", "2", "--split", "2x1", In.Path(),
                         More.File("c.bmp"), Out.File("{stem}.bmp")});
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Err.find("broken.bmp"), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find("1 of 4 pictures could not be cut"), std::string::npos)
      << R.Err;
  EXPECT_EQ(FilesIn(Out.Path()),
            (std::vector<std::string>{"a0000.bmp", "a0001.bmp", "b0000.bmp",
                                      "b0001.bmp", "c0000.bmp", "c0001.bmp"}));
}

// Each of these errors shows before any picture is cut, so Out must stay empty: status 2 for
// arguments that do not fit together, 1 for problems found in the named files.
TEST_F(CutBatch, WhatIsKnownBeforehandStopsTheWholeCut) {
  // a.png shares the stem of In's a.bmp, so both would be cut to the same target.
  WriteFileBytes(More.File("a.png"), std::vector<uint8_t>{});
  TempDir Empty;
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Says;
  } Cases[] = {
      {{In.File("a.bmp"), In.File("b.bmp"), Out.File("x.bmp")}, 2,
       "need {stem} in TARGET"},
      {{"--manifest", Out.File("m.json"), In.Path(), Out.File("{stem}.bmp")}, 2,
       "needs {stem}"},
      {{In.File("a.bmp"), More.File("a.png"), Out.File("{stem}.bmp")}, 1,
       "would both be cut to"},
      {{In.File("a.bmp"), Empty.Path(), Out.File("{stem}.bmp")}, 1,
       "holds no picture"},
      {{"--list", "-j", "2", In.File("a.bmp")}, 2, "--list takes one IMAGE"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Says);
    const TRun R = RunCut(C.Args);
    EXPECT_EQ(R.Status, C.Status) << R.Err;
    EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
    EXPECT_TRUE(FilesIn(Out.Path()).empty());
  }
}

// -o writes each picture in its own format: a metafile's is none that
// kerfa-cut writes, and the refusal names the file by the picture's own
// extension.
TEST_F(CutBatch, AMetafileIntoAFolderIsRefusedUnderItsOwnExtension) {
  // m.EMF checks that an upper-case extension is refused too; each file is removed afterwards so
  // the next round cuts only its own.
  for (const char* Name : {"m.emf", "m.wmf", "m.EMF"}) {
    SCOPED_TRACE(Name);
    WriteFileBytes(More.File(Name), std::vector<uint8_t>{});
    const TRun R = RunCut({"-o", Out.Path(), More.File(Name)});
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("cannot write " + Out.File(Name) +
                         ": its extension names no format kerfa-cut writes"),
              std::string::npos)
        << R.Err;
    std::filesystem::remove(More.File(Name));
  }
  EXPECT_TRUE(FilesIn(Out.Path()).empty());
}

// The progress line is only expected when the tool runs on a terminal, so a piped run must print
// nothing to stderr.
TEST_F(CutBatch, ProgressShowsOnATerminalOnly) {
  if (!HaveProgram("script"))
    GTEST_SKIP() << "script (util-linux) is not installed: no terminal to run in";
  const std::vector<std::string> Args = {"--split", "2x1", In.Path(),
                                         More.Path(), Out.File("{stem}.bmp")};
  const TRun Piped = RunCut(Args);
  ASSERT_EQ(Piped.Status, 0) << Piped.Err;
  EXPECT_EQ(Piped.Err, "");

  ClearOut();
  // Built as RunCut builds it, minus the shell prefix, so that script can wrap the whole command.
  std::string Command = ShellQuote(KERFA_CUT);
  for (const std::string& A : Args) Command += " " + ShellQuote(A);
  // script -qec runs the command on a pseudo-terminal and passes what it shows to its own output,
  // so the progress line lands in Out; /dev/null discards the typescript file.
  const TRun OnTerminal = RunCapturing("script -qec " + ShellQuote(Command) +
                                       " /dev/null");
  ASSERT_EQ(OnTerminal.Status, 0) << OnTerminal.Out << OnTerminal.Err;
  // Three pictures (a, b, c) split 2x1 give 6 files.
  EXPECT_NE(OnTerminal.Out.find("3/3 pictures, 6 files, "), std::string::npos)
      << OnTerminal.Out;
  EXPECT_EQ(FilesIn(Out.Path()).size(), 6u);
}

}  // namespace
}  // namespace kerfa::test
