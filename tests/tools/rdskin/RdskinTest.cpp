// rdskin run as the built program: check on a skin folder with one fault
// of each kind and on a clean one, values with inheritance, dump of a form
// file, and the command line's failures with their exit codes.

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// These are the exit codes the tests expect from rdskin: usage errors, unreadable files or
// folders, input it cannot use, and problems that check finds; success is 0.
constexpr int ExitUsage = 2;
constexpr int ExitFile = 3;
constexpr int ExitBadInput = 4;
constexpr int ExitProblems = 5;

struct TRun {
    int ExitCode;
    std::string Out; // standard output and error together
};

// args is taken by value so the program path can be put in front as argv[0] without changing the
// caller's list.
TRun Rdskin(std::vector<std::string> args) {
    args.insert(args.begin(), RDSKIN_PATH);
    testsupport::TChildProcess child(args, testsupport::eoMergeErrors);
    TRun run;
    run.Out = child.ReadAll();
    run.ExitCode = child.Wait();
    return run;
}

// Missing parent folders are created first, so a single call can write "public/main.ini" or
// "dark/main.ini" into a fresh temporary folder.
void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A program folder whose public skin and style "dark" hold one fault of
// each kind the check knows.
class TRdskinFolder : public testing::Test {
protected:
    // The public skin holds the faults that depend on values: an unknown cursor ident, an unknown
    // property, a missing parent, a missing picture, a colour that is not a colour, and a
    // reference that never resolves. Its Base/Child pair and its A-to-B reference are valid, so
    // check must not report them.
    void SetUp() override {
        Write(Dir.Path() + "/public/main.ini",
              "[Title]\nclass=TRdLabel\nFont.Color=clRed\nCursor=crNoSuch\nNothing=3\nparent=Nope\n"
              "[Base]\nclass=TRdLabel\nHint=base\n"
              "[Child]\nclass=TRdLabel\nparent=Base\nShowHint=True\n"
              "[logo]\nclass=image\nimgname=missing.png\n"
              "[Main]\nclass=color\nA=[Main.B]\nB=#000080\nC=zz,1\nD=[Main.Z]\n");
        // The dark style holds the faults of file structure: text before any section, a line with
        // no "=", an unknown class, a section that names itself as parent, a key given twice, and
        // a section given twice.
        Write(Dir.Path() + "/dark/main.ini",
              "stray\n[Title]\nclass=TRdLabel\nHint=dark\nnoequals\n[Odd]\nclass=TNoSuch\nx=1\n"
              "[Self]\nclass=TRdLabel\nparent=self\n[Twice]\nclass=TRdLabel\nHint=1\nHint=2\n[Twice]\nclass="
              "TRdLabel\n");
        // In this colour file C1 is valid and C2 refers to C9, which is never defined, so only C2
        // should be reported.
        Write(Dir.Path() + "/dark/color_setting.ini",
              "[validate]\ntype=RGB\n[Tab]\nC1=255,0,0\nC2=[Tab.C9]\n");
    }
    testsupport::TTempDir Dir;
};

TEST_F(TRdskinFolder, CheckListsEveryProblemWithFileAndLine) {
    const TRun run = Rdskin({"check", Dir.Path()});
    EXPECT_EQ(run.ExitCode, ExitProblems);
    EXPECT_EQ(
        run.Out,
        "dark/color_setting.ini:5: colour Tab.C2 is not defined: the reference [Tab.C9] never resolves\n"
        "dark/main.ini:1: text before the first section is ignored\n"
        "dark/main.ini:5: \"noequals\" has no \"=\": it sets nothing\n"
        "dark/main.ini:6: class \"TNoSuch\" is no control class of the skin library\n"
        "dark/main.ini:11: [Self] names itself as its parent\n"
        "dark/main.ini:15: \"Hint\" repeated in [Twice]: only the first is read\n"
        "dark/main.ini:16: section [Twice] repeated: lookups only reach the first\n"
        "public/main.ini:4: Invalid Ident value: Cursor=crNoSuch\n"
        "public/main.ini:5: \"Nothing\" is no property of TRdLabel\n"
        "public/main.ini:6: parent \"Nope\" is no skin class of class \"TRdLabel\"\n"
        "public/main.ini:16: picture \"missing.png\" is not found\n"
        "public/main.ini:21: colour Main.C is not defined: \"zz,1\" is no colour value\n"
        "public/main.ini:22: colour Main.D is not defined: the reference [Main.Z] never resolves\n");
}

// This skin uses forms that the faulty skin never uses: a set value, a string joined with #13#10
// character codes, an image section whose imgname names another section, and a ":/public/..."
// path. That path resolves because dot.png is copied into the public folder.
TEST_F(TRdskinFolder, CheckOfACleanSkinSucceeds) {
    testsupport::TTempDir clean;
    Write(clean.Path() + "/public/main.ini",
          "[Title]\nclass=TRdLabel\nFont.Color=clRed\nFont.Style=[fsBold]\nCaption='a'#13#10'b'\n"
          "[Main]\nclass=color\nA=[Main.B]\nB=#000080\n[pic]\nclass=image\nimgname=[other]\n"
          "[other]\nclass=image\nimgname=:/public/dot.png\n");
    std::filesystem::copy_file(std::string(LUMORA_TESTDATA_DIR) + "/pngsuite/png/basn6a08.png",
                               clean.Path() + "/public/dot.png");
    const TRun run = Rdskin({"check", clean.Path()});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(run.Out, clean.Path() + ": clean\n");
}

TEST_F(TRdskinFolder, ValuesShowTheStylesOverridesAndInheritance) {
    // With --style dark, the values of Title are the public ones in file order, followed by the
    // Hint that dark adds. The values command does not validate anything, so crNoSuch, Nothing and
    // Nope are all printed.
    TRun run = Rdskin({"values", Dir.Path(), "TRdLabel", "Title", "--style", "dark"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out,
              "class=TRdLabel\nFont.Color=clRed\nCursor=crNoSuch\nNothing=3\nparent=Nope\nHint=dark\n");
    // Inherited values come first, then the skin class's own.
    run = Rdskin({"values", Dir.Path(), "trdlabel", "child"});
    EXPECT_EQ(run.Out, "Hint=base\nclass=TRdLabel\nparent=Base\nShowHint=True\n");
    // An unknown skin class gives exit code 4 and a message that names both the skin class and the
    // class.
    run = Rdskin({"values", Dir.Path(), "TRdLabel", "Missing"});
    EXPECT_EQ(run.ExitCode, ExitBadInput);
    EXPECT_EQ(run.Out, "rdskin: no skin class \"Missing\" under \"TRdLabel\"\n");
}

// Only the form's skinned child components are dumped, each as a section named after the object
// with its class line. Blank lines separate the sections, Hint keeps its quotes, and neither
// Caption nor Left appears anywhere in the output.
TEST(Rdskin, DumpWritesTheCurrentValuesOfEverySkinnedComponent) {
    testsupport::TTempDir dir;
    Write(dir.Path() + "/TfrmSample.form",
          "object frmSample: TfrmSample\n  Caption = 'Sample'\n  OnCreate = FormCreate\n"
          "  object lbl_Title: TRdLabel\n    Left = 3\n    Caption = 'not dumped'\n    Hint = 'Title'\n"
          "    OnClick = lbl_TitleClick\n  end\n"
          "  object img_Logo: TRdImage\n    Hint = '@LUMORA_SITE_HOST@'\n  end\nend\n");
    const TRun run = Rdskin({"dump", dir.Path() + "/TfrmSample.form"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_NE(run.Out.find("[lbl_Title]\nclass=TRdLabel\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Hint='Title'\n"), std::string::npos);
    EXPECT_NE(run.Out.find("\n\n[img_Logo]\nclass=TRdImage\n"), std::string::npos);
    EXPECT_NE(run.Out.find("Hint='LUMORA_SITE_HOST'\n"), std::string::npos);
    EXPECT_EQ(run.Out.find("Caption"), std::string::npos);
    EXPECT_EQ(run.Out.find("Left="), std::string::npos);
}

// Each row holds one command line with its exit code and a piece of text the output must contain.
// Only that piece is matched, so the wording around it can change without breaking the test.
TEST(Rdskin, CommandLineFailuresHaveTheirExitCodes) {
    testsupport::TTempDir dir;
    Write(dir.Path() + "/TfrmBad.form", "object frmBad: TfrmBad\n  object x: TNoSuchControl\n  end\nend\n");
    const struct {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Says;
    } rows[] = {
        {{}, ExitUsage, "a command is needed"},
        {{"frobnicate"}, ExitUsage, "unknown command frobnicate"},
        {{"check"}, ExitUsage, "usage: rdskin check DIR"},
        {{"check", dir.Path(), "--fast"}, ExitUsage, "unknown option --fast"},
        {{"check", dir.Path(), "--style"}, ExitUsage, "--style needs a style name"},
        {{"check", dir.Path() + "/none"}, ExitFile, "no such folder"},
        {{"dump", dir.Path() + "/none.form"}, ExitFile, "cannot be read"},
        {{"dump", dir.Path() + "/TfrmBad.form"}, ExitBadInput, "Class TNoSuchControl not found"},
        {{"--help"}, 0, "exit codes:"},
    };
    for (const auto& row : rows) {
        const TRun run = Rdskin(row.Args);
        EXPECT_EQ(run.ExitCode, row.ExitCode) << run.Out;
        EXPECT_NE(run.Out.find(row.Says), std::string::npos) << run.Out;
    }
}

} // namespace
