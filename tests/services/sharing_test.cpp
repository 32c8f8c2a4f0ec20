// Sharing a screenshot, the store page, screenshots on B and the push registration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/desktop.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "services/rava.h"

using namespace nockout;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a missing picture shows up as a failed
// comparison.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Logged(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

class SharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/nk-share-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        // Both folders are pointed into the temporary directory before the world is made, so the
        // tests never write to the user's own cache or pictures.
        setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
        setenv("NOCKOUT_PICTURES_DIR", (dir_ / "pictures").c_str(), 1);
        nk::set_log_quiet(true);
        world_ = std::make_unique<nk::World>();
        (void)nk::take_log_lines();
    }
    void TearDown() override {
        world_.reset();
        unsetenv("XDG_CACHE_HOME");
        unsetenv("NOCKOUT_PICTURES_DIR");
        fs::remove_all(dir_);
    }
    // A capture that writes what the screen shows now, as the renderer does after drawing.
    ScreenCapture Camera() {
        // screen_ is read when the capture is called, so a test changes what the next picture
        // holds by assigning to it. The "jpg " or "png " in front shows which format was asked
        // for. done is called before the capture returns.
        return [this](const fs::path& file, bool jpg, std::function<void(bool)> done) {
            captured_.push_back(file);
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary | std::ios::trunc) << (jpg ? "jpg " : "png ") << screen_;
            if (done) done(true);
        };
    }
    void Step() { world_->Step(1.0f / 60.0f); }

    fs::path dir_;
    std::unique_ptr<nk::World> world_;
    std::vector<fs::path> captured_;
    std::string screen_ = "first frame";
};

}  // namespace

TEST_F(SharingTest, ShareSavesTheFrameToTheCacheAndShowsTheSheetAtTheEndOfTheFrame) {
    RAVA* rava = MakeSharing(*world_, "https://store.example/nockout");
    rava->capture = Camera();
    // The sheet sits on the same object as the RAVA, which is how the test reaches it.
    auto* sheet = rava->GetObject().Get<LocalShareSheet>();
    const fs::path file = dir_ / "cache" / "nockout" / "shared img.png";
    EXPECT_EQ(RAVA::SharedImagePath(), file);

    rava->Share();
    EXPECT_FALSE(sheet->Showing());  // not before the frame is drawn
    Step();
    ASSERT_TRUE(sheet->Showing());
    EXPECT_EQ(sheet->Subject(), "I'm playing this awesome game!");
    EXPECT_EQ(sheet->Text(), "https://store.example/nockout");
    EXPECT_EQ(nk::clipboard_text(), "https://store.example/nockout");
    EXPECT_EQ(ReadAll(file), "png first frame");
    sheet->CloseButton()->Click();
    EXPECT_FALSE(sheet->Showing());

    // A second share replaces the same file.
    screen_ = "later frame";
    rava->Share();
    Step();
    // Both captures went to the same path, so the second overwrote the first.
    EXPECT_EQ(captured_, (std::vector<fs::path>{file, file}));
    EXPECT_EQ(ReadAll(file), "png later frame");
    EXPECT_EQ(sheet->Shares(), 2);
    // Counts what is left in the folder: a numbered copy or a temporary file beside the picture
    // would make it 2.
    size_t files = 0;
    for (auto& e : fs::directory_iterator(file.parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(SharingTest, BSavesNumberedScreenshotsAndANewRunTakesTheNextFreeNumber) {
    MakeSharing(*world_);
    auto* shots = RAVA::instance->GetObject().Get<ScreenshotTheGame>();
    shots->capture = Camera();
    // Three presses over six frames must give three pictures, numbered from 0.
    for (int i = 0; i < 3; ++i) {
        world_->GetInput().KeyPress(nk::Key::B);
        Step();
        Step();  // held keys are not pressed again
    }
    const fs::path pics = dir_ / "pictures";
    EXPECT_EQ(captured_, (std::vector<fs::path>{pics / "image0.jpg", pics / "image1.jpg", pics / "image2.jpg"}));
    EXPECT_TRUE(fs::exists(pics / "image2.jpg"));
    // A new run never writes over the last run's pictures: it takes the next free number.
    world_ = std::make_unique<nk::World>();
    // Assigning world_ destroyed the old world, and with it the first sharing object; were that
    // still alive, this one would count as a second and remove itself. Only the files on disk
    // carry over to the new run.
    MakeSharing(*world_);
    auto* again = RAVA::instance->GetObject().Get<ScreenshotTheGame>();
    again->capture = Camera();
    screen_ = "second run";
    world_->GetInput().KeyPress(nk::Key::B);
    Step();
    EXPECT_EQ(captured_.back(), pics / "image3.jpg");
    EXPECT_EQ(ReadAll(pics / "image3.jpg"), "jpg second run");
    for (const char* old : {"image0.jpg", "image1.jpg", "image2.jpg"}) EXPECT_EQ(ReadAll(pics / old), "jpg first frame");
    // A gap left by a deleted picture is taken first.
    fs::remove(pics / "image1.jpg");
    world_ = std::make_unique<nk::World>();
    MakeSharing(*world_);
    // NextFile is asked without taking a picture. 0 is in use and 1 is free, so the answer is 1
    // even though 2 and 3 exist.
    EXPECT_EQ(RAVA::instance->GetObject().Get<ScreenshotTheGame>()->NextFile(), pics / "image1.jpg");
}

TEST_F(SharingTest, RateOpensTheStorePageWithTheDesktopOpener) {
    // A stand-in opener on PATH that writes down what it was given.
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    const fs::path got = dir_ / "opened.txt";
    {
        // The inner scope closes the script before it is run, as Linux will not execute a file
        // that is still open for writing.
        std::ofstream s(bin / "xdg-open");
        // Written aside and moved into place: the file appears only once it is whole.
        s << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << got.string() << ".part' && /bin/mv '" << got.string() << ".part' '"
          << got.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH holds only this folder, so a real opener cannot be started. That is why the script
    // calls mv by its full path, while printf is built into the shell.
    setenv("PATH", bin.c_str(), 1);
    RAVA* rava = MakeSharing(*world_, "https://store.example/nockout?x=1;rm -rf");
    rava->Rate();
    // The opener runs as a separate process, so its file is awaited for up to 200 times 10 ms,
    // about two seconds.
    for (int i = 0; i < 200 && !fs::exists(got); ++i) usleep(10000);
    // The script prints a bar after each argument it gets. An address split at the space would
    // give two bars, and a shell would have cut it at the semicolon.
    EXPECT_EQ(ReadAll(got), "https://store.example/nockout?x=1;rm -rf|");  // one argument, no shell

    // No opener: said in the log, nothing else.
    setenv("PATH", (dir_ / "nothing").c_str(), 1);
    (void)nk::take_log_lines();
    EXPECT_EQ(nk::open_url("https://store.example/nockout"), nk::OpenResult::NoOpener);
    EXPECT_TRUE(Logged(nk::take_log_lines(), "xdg-open is not installed"));
    // Put back before the last checks, which do not depend on an opener being found.
    setenv("PATH", oldPath.c_str(), 1);
    // Only web addresses are opened.
    EXPECT_EQ(nk::open_url("file:///etc/passwd"), nk::OpenResult::Refused);
    // Passed on, this would reach the opener as an option and not as an address.
    EXPECT_EQ(nk::open_url("--help"), nk::OpenResult::Refused);
}

TEST_F(SharingTest, PushRegistersOnceAtStartAndSharingExistsOnce) {
    RAVA* first = MakeSharing(*world_);
    Step();
    auto* push = first->GetObject().Get<GOPUSH>();
    // The cast gives null for another kind of service, which the assertion catches before its
    // members are used.
    auto* service = dynamic_cast<LocalPushService*>(push->Service());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->AppId(), "nockout-push");
    EXPECT_EQ(service->InFocus(), "notification");
    EXPECT_TRUE(Logged(nk::take_log_lines(), "push: registered with the push service as \"nockout-push\""));
    // A second sharing object destroys itself.
    nk::Object* again = world_->Create("RAVA again");
    auto* second = again->Add<RAVA>(nullptr);
    EXPECT_EQ(RAVA::instance, first);
    // The extra object can still be called before the step that removes it, and must cope with
    // that. After the step, second points to a destroyed component and must not be used.
    second->Share();
    Step();
    EXPECT_EQ(world_->FindByName("RAVA again"), nullptr);
    EXPECT_EQ(RAVA::Find(), first);
}
