// Installing the game under a prefix, as a desktop user's package would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Ran {
    int code = -1;
    std::string output;
};

// The redirect is appended to the text, so in a chain such as `cd / && game` it covers the last
// command, the game.
Ran shell(const std::string& cmd) {
    Ran r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/nockout-install-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path root_;
};

TEST_F(Install, PutsTheGameItsContentADesktopEntryAndItsIconUnderThePrefix) {
    const auto prefix = root_ / "prefix";
    Ran install = shell(std::string("\"") + NOCKOUT_CMAKE + "\" --install \"" + NOCKOUT_BUILD_DIR + "\" --prefix " +
                        prefix.string());
    ASSERT_EQ(install.code, 0) << install.output;

    const auto share = prefix / "share";
    for (const char* f : {"campaign.json", "items.json", "tips.json"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(share / "games/nockout/content" / f)) << f;
    }
    const std::string desktop = read(share / "applications/nockout.desktop");
    EXPECT_EQ(desktop.rfind("[Desktop Entry]\n", 0), 0u) << desktop;
    // The newlines on both sides make each a whole-line match: `Exec=nockout --x` would not pass
    // for `Exec=nockout`.
    for (const char* line : {"\nType=Application\n", "\nName=Nockout\n", "\nExec=nockout\n", "\nIcon=nockout\n"}) {
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    }
    // The icon is a 256 x 256 PNG the game painted, not an empty picture.
    const std::string png = read(share / "icons/hicolor/256x256/apps/nockout.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // PNG numbers are big-endian. The uint8_t cast keeps a byte of 0x80 or more from
    // sign-extending; bytes 00 00 01 00 give 256.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    // The width follows the 8-byte signature and the first chunk's 4-byte length and 4-byte type:
    // 8 + 4 + 4 = 16. The height is the next four bytes.
    EXPECT_EQ(be32(16), 256u);
    EXPECT_EQ(be32(20), 256u);
    EXPECT_GT(png.size(), 4000u);

    // The installed game reads the content installed with it, wherever it is started from.
    const std::string game = (prefix / "games/nockout").string();
    // Starting in / with the variable unset leaves neither the working directory nor the
    // environment to point at other content.
    const std::string run = "cd / && env -u NOCKOUT_CONTENT_DIR " + game + " --headless --frames 30 --seed 2 --data-dir ";
    Ran ok = shell(run + (root_ / "data").string());
    EXPECT_EQ(ok.code, 0) << ok.output;
    // The temporary stream closes at the end of this statement, so the lone bracket, which is not
    // valid JSON, is written before the next run. An error naming this path shows that the
    // installed copy was read.
    std::ofstream(share / "games/nockout/content/tips.json", std::ios::trunc) << "[";
    Ran broken = shell(run + (root_ / "data").string());
    EXPECT_NE(broken.code, 0);
    EXPECT_NE(broken.output.find((share / "games/nockout/content/tips.json").string()), std::string::npos) << broken.output;

    // The manual page is made from --help: every option of it is there.
    Ran man = shell("zcat " + (share / "man/man6/nockout.6.gz").string());
    ASSERT_EQ(man.code, 0) << man.output;
    EXPECT_EQ(man.output.rfind(".TH NOCKOUT 6", 0), 0u) << man.output.substr(0, 200);
    Ran help = shell(game + " --help");
    size_t options = 0;
    // `at` is the newline, so at + 3 is the first dash: in a line `  --seed N` the flag ends at
    // the space and is `--seed`.
    for (size_t at = help.output.find("\n  --"); at != std::string::npos; at = help.output.find("\n  --", at + 1)) {
        const size_t end = help.output.find_first_of(" \n", at + 3);
        std::string flag = help.output.substr(at + 3, end - at - 3);
        std::string roff;
        // roff writes a literal dash as `\-`, so `--seed` is looked for as `\-\-seed`.
        for (char ch : flag) roff += ch == '-' ? std::string("\\-") : std::string(1, ch);
        const bool plain = man.output.find(".B " + roff + "\n") != std::string::npos;
        const bool withArgument = man.output.find(".BI \"" + roff + " \"") != std::string::npos;
        EXPECT_TRUE(plain || withArgument) << flag;
        ++options;
    }
    // Without this the loop would pass having found no options, if the help's indentation changed.
    EXPECT_GT(options, 20u);
    for (const char* doc : {"doc/nockout/copyright", "doc/nockout/changelog.gz"})
        EXPECT_TRUE(std::filesystem::is_regular_file(share / doc)) << doc;
}

}  // namespace
