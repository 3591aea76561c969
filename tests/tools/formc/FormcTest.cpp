// The form compiler as the build runs it: branding, inlined pictures, the
// binary it writes, --to-text, and its errors as file:line:col: message.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct TRun {
    int Exit;
    std::string Out;
    std::string Err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class FormcTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running at once from sharing a folder,
        // and TearDown removes the folder.
        Dir = fs::temp_directory_path() / ("formc_test_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    TRun Run(const std::string& args) {
        // Standard output and error go to files in Dir, so each run's text can be read back after
        // system returns.
        std::string command = std::string(FORMC_PATH) + " " + args + " >" + (Dir / "out").string() + " 2>" +
                              (Dir / "err").string();
        int status = std::system(command.c_str());
        // A child that did not exit normally, such as one ended by a signal, reports -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(Dir / "out"), ReadText(Dir / "err")};
    }

    fs::path Dir;
};

// The eight-byte PNG signature followed by four more bytes is enough for the compiler to accept
// the file as a picture.
const std::string Png = std::string("\x89PNG\r\n\x1A\n", 8) + "rest";

TEST_F(FormcTest, CompilesBrandingAndPicturesAndShowsTheResultAsText) {
    WriteText(Dir / "logo.png", Png);
    WriteText(Dir / "TfrmMain.form", "object frmMain: TfrmMain\n"
                                     "  Caption = '@LUMORA_SITE_URL@'\n"
                                     "  Picture.Data = {@logo.png}\n"
                                     "end\n");
    std::string form = (Dir / "TfrmMain.form").string();
    std::string out = (Dir / "main.bin").string();
    // The apostrophe in the branding value comes back below as #39 in the text form, and the
    // upper-case class name still passes against TfrmMain.
    TRun run = Run("-D \"LUMORA_SITE_URL=https://x.example/it's\" -I " + Dir.string() + " --class TFRMMAIN " +
                   form + " " + out);
    ASSERT_EQ(run.Exit, 0) << run.Err;
    std::string binary = ReadText(out);
    EXPECT_EQ(binary.substr(0, 4), "TPF0");
    EXPECT_NE(binary.find("https://x.example/it's"), std::string::npos);
    // The picture's data: its class name's length, the name, the PNG file.
    std::string data = std::string("\x09TPngImage", 10) + Png;
    // A marker byte comes first, then data's size as four little-endian bytes (22 here, so the
    // three high bytes are zero), then data itself.
    std::string blob =
        std::string(1, '\x0A') + std::string(1, static_cast<char>(data.size())) + std::string(3, '\0') + data;
    EXPECT_NE(binary.find(blob), std::string::npos);

    run = Run("--to-text " + out);
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // The picture comes back in hex as the same bytes as data.
    EXPECT_EQ(run.Out, "object frmMain: TfrmMain\n"
                       "  Caption = 'https://x.example/it'#39's'\n"
                       "  Picture.Data = {0954506E67496D61676589504E470D0A1A0A72657374}\n"
                       "end\n");
}

TEST_F(FormcTest, ErrorsNameTheFileLineAndColumn) {
    WriteText(Dir / "logo.txt", "not a picture");
    struct {
        std::string Text;
        std::string Args;
        int Exit;
        std::string Error;
    } const rows[] = {
        {"object A: TA\n  Caption 'x'\nend\n", "", 1, "F.form:2:11: '=' expected\n"},
        {"object A: TA\n  Caption = '@NOPE@'\nend\n", "", 1, "F.form:2:14: unknown branding value @NOPE@\n"},
        {"object A: TA\n  P.Data = {@gone.png}\nend\n", "", 1, "F.form:2:12: cannot read "},
        {"object A: TA\n  P.Data = {@logo.txt}\nend\n", "", 1, "F.form:2:12: logo.txt is not a PNG file\n"},
        {"object A: TA\nend\n", "--class TB", 1, "F.form:1:1: the form's class is TA, the file names TB\n"},
        {"object A: TA\nend\n", "--bogus", 2, "usage: formc"},
    };
    // Each row rewrites F.form and reruns the compiler. Stderr is matched from its first
    // "F.form:", or from the start when that is absent, as for the usage message. Only row.Error's
    // length is compared, so the cannot-read row checks just its prefix.
    for (const auto& row : rows) {
        WriteText(Dir / "F.form", row.Text);
        TRun run = Run(row.Args + " -I " + Dir.string() + " " + (Dir / "F.form").string() + " " +
                       (Dir / "F.bin").string());
        EXPECT_EQ(run.Exit, row.Exit) << row.Text;
        std::string err = run.Err;
        std::size_t name = err.find("F.form:");
        EXPECT_EQ(err.substr(name == std::string::npos ? 0 : name, row.Error.size()), row.Error) << run.Err;
    }
    // A form file that does not exist exits with 3, unlike the 1 given for errors inside a form.
    EXPECT_EQ(Run((Dir / "missing.form").string() + " " + (Dir / "x.bin").string()).Exit, 3);
    // A truncated binary must make --to-text fail with exit 1 and a stream read error that names
    // the file.
    WriteText(Dir / "bad.bin", "TPF0\x06TClass\x01");
    TRun run = Run("--to-text " + (Dir / "bad.bin").string());
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("bad.bin: Stream read error"), std::string::npos) << run.Err;
}

} // namespace
