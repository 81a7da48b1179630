/*
 * Tests RegisterFileTypes, which writes a desktop entry for the program and adds its image types
 * to mimeapps.list under a temporary XDG home. It checks the entry with desktop-file-validate,
 * asks xdg-mime which application each type now opens with, and expects an ERegistryException
 * naming the path when a folder cannot be written. The fixture's helpers make executables, give
 * the paths of both files, and run xdg-mime against the temporary folders only.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "XdgHome.h"
#include "app/ShellRegistration.h"
#include "common/Exceptions.h"

namespace kerfa {
namespace {

using test::ReadText;
using test::WriteText;

struct ShellRegistration : ::testing::Test {
  test::XdgHome Home;

  // An executable at Path, as xdg-mime only reports applications whose
  // program exists.
  std::string Program(const std::string& Name) {
    const std::string Path = Home.Dir().File(Name);
    // The script is made executable with mode 0755, because xdg-mime reports only applications
    // whose program exists.
    WriteText(Path, "#!/bin/sh\n");
    ::chmod(Path.c_str(), 0755);
    return Path;
  }

  // What the desktop's own tool says is the default application for Type,
  // looking at the temporary folders only.
  std::string QueryDefault(const std::string& Type) {
    const std::string Empty = Home.Dir().File("none");
    std::string Out;
    // The display variables are unset and a generic desktop is named, so that xdg-mime uses its
    // plain lookup. XDG_DATA_DIRS and XDG_CONFIG_DIRS point at a path that does not exist, so only
    // the temporary home's files are consulted. Trailing newlines are then stripped from the
    // answer.
    test::RunCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u KDE_FULL_SESSION "
        "XDG_CURRENT_DESKTOP=X-Generic XDG_DATA_DIRS=" +
            Empty + " XDG_CONFIG_DIRS=" + Empty + " xdg-mime query default " +
            Type,
        &Out);
    while (!Out.empty() && Out.back() == '\n') Out.pop_back();
    return Out;
  }

  std::string MimeApps() const { return Home.Config() + "/mimeapps.list"; }
  std::string Entry() const {
    return Home.Data() + "/applications/kerfa.desktop";
  }
};

TEST_F(ShellRegistration, TheDesktopEntryIsValidAndStartsThisProgram) {
  if (!test::HaveProgram("desktop-file-validate"))
    GTEST_SKIP() << "desktop-file-validate not installed";
  // In a quoted Exec argument a percent is doubled, while '$' and '\' each get a backslash. The
  // line's string escaping then doubles every backslash again, so "$x" becomes \\$x in the file
  // and a single backslash becomes four.
  const struct {
    const char* Path;
    const char* Exec;
  } Cases[] = {
      {"/usr/bin/kerfa", "Exec=/usr/bin/kerfa %f\n"},
      // Reserved characters are quoted and escaped; a percent sign is no
      // field code.
      {"/opt/my apps/kerfa", "Exec=\"/opt/my apps/kerfa\" %f\n"},
      {"/opt/100%/$x\\kerfa", "Exec=\"/opt/100%%/\\\\$x\\\\\\\\kerfa\" %f\n"},
  };
  for (const auto& C : Cases) {
    RegisterFileTypes(C.Path);
    const std::string Text = ReadText(Entry());
    EXPECT_NE(Text.find(C.Exec), std::string::npos) << Text;
    EXPECT_NE(Text.find("Name=Open in kerfa\n"), std::string::npos);
    EXPECT_NE(Text.find("MimeType=image/bmp;image/vnd.zbrush.pcx;image/jpeg;"
                        "image/gif;image/tiff;image/x-tga;\n"),
              std::string::npos);
    std::string Out;
    EXPECT_EQ(
        test::RunCommand("desktop-file-validate '" + Entry() + "' 2>&1", &Out),
        0);
    EXPECT_EQ(Out, "") << C.Path;
  }
}

TEST_F(ShellRegistration, BoundTypesKeepTheirApplicationUnboundOnesGetKerfa) {
  if (!test::HaveProgram("xdg-mime")) GTEST_SKIP() << "xdg-mime not installed";
  const std::string Other = Program("other");
  WriteText(
      Home.Data() + "/applications/other.desktop",
      "[Desktop Entry]\nType=Application\nName=Other\nExec=" + Other + " %f\n");
  // bmp already has another default and an added association, text/plain is not an image type, and
  // gif is listed under Removed Associations for the other application; tga has no binding.
  const std::string Before =
      "# mine\n"
      "[Default Applications]\n"
      "image/bmp=other.desktop;\n"
      "text/plain=other.desktop;\n"
      "\n"
      "[Added Associations]\n"
      "image/bmp=other.desktop;\n"
      "\n"
      "[Removed Associations]\n"
      "image/gif=other.desktop;\n";
  WriteText(MimeApps(), Before);
  ASSERT_EQ(QueryDefault("image/bmp"), "other.desktop");
  ASSERT_EQ(QueryDefault("image/x-tga"), "");

  const std::string Kerfa = Program("kerfa");
  RegisterFileTypes(Kerfa);
  // The existing bmp default is kept, and gif, removed only for the other application, now goes to
  // kerfa.desktop.
  EXPECT_EQ(QueryDefault("image/bmp"), "other.desktop");
  EXPECT_EQ(QueryDefault("text/plain"), "other.desktop");
  for (const char* Type : {"image/vnd.zbrush.pcx", "image/jpeg", "image/gif",
                           "image/tiff", "image/x-tga"})
    EXPECT_EQ(QueryDefault(Type), "kerfa.desktop") << Type;

  // Registering again changes nothing; nothing that was there is gone.
  const std::string After = ReadText(MimeApps());
  // Registering a second time must leave the file byte for byte as it was.
  RegisterFileTypes(Kerfa);
  EXPECT_EQ(ReadText(MimeApps()), After);
  EXPECT_NE(After.find("# mine\n"), std::string::npos);
  EXPECT_NE(After.find("image/gif=other.desktop;\n"), std::string::npos);
  EXPECT_NE(After.find("text/plain=other.desktop;\n"), std::string::npos);
  const auto Added = After.find("[Added Associations]\n");
  ASSERT_NE(Added, std::string::npos);
  // The search starts at Added Associations, so kerfa.desktop must be appended to the bmp line
  // there, after the existing application.
  EXPECT_NE(After.find("image/bmp=other.desktop;kerfa.desktop;\n", Added),
            std::string::npos)
      << After;
  EXPECT_NE(After.find("image/x-tga=kerfa.desktop;\n", Added),
            std::string::npos);
}

TEST_F(ShellRegistration, AFolderThatCannotBeWrittenIsReported) {
  const struct {
    const char* Blocked;  // a file where a folder should be
    const char* Message;
  } Cases[] = {
      {"data", "Failed to create key {data}/applications/kerfa.desktop"},
      {"config", "Failed to create key {config}/mimeapps.list"},
  };
  for (const auto& C : Cases) {
    std::filesystem::remove_all(Home.Data());
    std::filesystem::remove_all(Home.Config());
    WriteText(Home.Dir().File(C.Blocked), "");
    std::string Expected = C.Message;
    const std::string Key = std::string("{") + C.Blocked + "}";
    // The {data} or {config} placeholder in the message is replaced by the blocked path in the
    // temporary folder.
    Expected.replace(Expected.find(Key), Key.size(),
                     Home.Dir().File(C.Blocked));
    // ADD_FAILURE runs only when nothing was thrown; an exception of another type would escape and
    // fail the test.
    try {
      RegisterFileTypes("/usr/bin/kerfa");
      ADD_FAILURE() << "no error for " << C.Blocked;
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.what(), Expected);
    }
  }
}

}  // namespace
}  // namespace kerfa
