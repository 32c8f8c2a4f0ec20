/*
 * Shares a picture of the running game, saves numbered screenshots on a key press and registers
 * for pushes at start. MakeSharing puts the parts on one object. A share then runs as a routine:
 * RAVA asks for a capture, waits for the frame to end and hands the file path to the sheet. The
 * system's sheet gets the first chance, and the overlay built in Awake shows when it does not take
 * the picture. Captures go through a replaceable function whose default looks up the engine when
 * it is called.
 */
#include "services/rava.h"

#include <memory>

#include "platform/app/desktop.h"
#include "platform/app/engine.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/store/data_files.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_arrange.h"
#include "services/keep_across_scenes.h"

namespace nockout {

// --- the share sheet ---

namespace {

// Depth 3 puts the text past the sheet's 1 and the button's 2. The caption on the button is raised
// to 4 afterwards.
nk::Label* line(nk::World& w, nk::Object* parent, const std::string& text, nk::Vec2 pos, float size, nk::Color c) {
    nk::Object* o = w.Create("Label", parent);
    o->SetLocalPosition(pos);
    auto* l = o->Add<nk::Label>();
    l->text = text;
    l->fontSize = size;
    l->color = c;
    l->outline = true;
    l->depth = 3;
    return l;
}

}  // namespace

// Builds the whole overlay once and leaves it hidden. Share later only fills the three labels kept
// in handles and switches the overlay on.
void LocalShareSheet::Awake() {
    nk::World& w = GetWorld();
    nk::Object* canvasObj = w.Create("ShareCanvas", &GetObject());
    auto* canvas = canvasObj->Add<nk::UiCanvas>();
    canvas->priority = 280;
    canvas->sortingOrder = 850;
    nk::Object* overlay = w.Create("ShareSheet", canvasObj);
    nk::FitToWindow(*overlay, {1280, 900});
    auto sprite = [&](const char* name, const char* pic, nk::Vec2 pos, nk::Vec2 size, nk::Color c, int depth) {
        nk::Object* o = w.Create(name, overlay);
        o->SetLocalPosition(pos);
        auto* s = o->Add<nk::UiSprite>();
        s->picture = pic;
        s->size = size;
        s->color = c;
        s->depth = depth;
        return s;
    };
    // At 12000 units a side the dimmer reaches far beyond the 1280 by 900 layout, and it blocks
    // the pointer so that clicks do not reach what lies behind the sheet.
    sprite("Dim", "white", {0, 0}, {12000, 12000}, nk::Color::Bytes(6, 8, 18, 200), 0)->blocksPointer = true;
    nk::UiSprite* sheet = sprite("Sheet", "ui_panel", {0, -20}, {1180, 800}, nk::kWhite, 1);
    sheet->drawMode = nk::DrawMode::Sliced;
    // Upright the sheet narrows to the window; the picture's path breaks into lines.
    auto upright = std::make_shared<nk::UiArrangement>();
    // The position stays as it is and the width goes from 1180 to 960, which fits the 1040 wide
    // upright layout.
    upright->Add(&sheet->GetObject(), {{0, -20}, std::nullopt, 1, nk::Vec2{960, 800}});
    line(w, overlay, "SHARE", {0, 250}, 80, nk::Color::Bytes(255, 214, 92));
    line(w, overlay, "Subject", {0, 150}, 34, nk::Color::Bytes(200, 210, 240));
    subjectLabel_ = line(w, overlay, "", {0, 100}, 44, nk::kWhite);
    line(w, overlay, "Text", {0, 20}, 34, nk::Color::Bytes(200, 210, 240));
    textLabel_ = line(w, overlay, "", {0, -30}, 40, nk::Color::Bytes(150, 220, 255));
    fileLabel_ = line(w, overlay, "", {0, -110}, 30, nk::Color::Bytes(220, 220, 220));
    // This fixed line holds whenever the overlay opens, because Share fills the clipboard before
    // it shows the overlay.
    line(w, overlay, "The text is on the clipboard.", {0, -170}, 32, nk::Color::Bytes(140, 235, 140));
    {
        auto* s = sprite("CLOSE", "ui_btn_green", {0, -290}, {320, 110}, nk::kWhite, 2);
        s->drawMode = nk::DrawMode::Sliced;
        auto* b = s->GetObject().Add<nk::Button>();
        b->onClick.Subscribe([this] { Close(); });
        close_ = b;
        nk::Label* l = line(w, &s->GetObject(), "CLOSE", {0, 0}, 48, nk::kWhite);
        l->depth = 4;
    }
    // The callback holds the label by handle and tests it, so a later change of orientation does
    // nothing once the label is gone. The wrap width of 860 keeps the path inside the 960 wide
    // upright sheet.
    nk::ArrangeForPortrait(*overlay, {1040, 900}, upright, [h = fileLabel_](bool portrait) {
        if (nk::Label* l = h.get()) {
            l->wrap = portrait;
            l->size = portrait ? nk::Vec2{860, 0} : nk::Vec2{0, 0};
        }
    });
    overlay->SetActive(false);
    overlay_ = overlay;
}

// The count, subject and text are recorded first, so they also cover a share that the system's
// sheet takes.
void LocalShareSheet::Share(const std::filesystem::path& file, const std::string& subject, const std::string& text) {
    ++shares_;
    subject_ = subject;
    text_ = text;
    // Where the system has a share sheet of its own it takes the picture; otherwise ours shows.
    if (std::filesystem::exists(file) && nk::share_with_system(file, subject, text)) return;
    nk::set_clipboard_text(text);
    // The handles are empty until Awake has run. A share before that still records its values and
    // fills the clipboard, but shows nothing.
    if (subjectLabel_) subjectLabel_->SetText(subject);
    if (textLabel_) textLabel_->SetText(text);
    const bool saved = std::filesystem::exists(file);
    if (fileLabel_) fileLabel_->SetText(saved ? "Picture: " + file.string() : "[FF9080FF]No picture could be taken[-]");
    if (overlay_) overlay_->SetActive(true);
    nk::log_info("share: \"" + subject + "\" with " + text + (saved ? " and " + file.string() : ""));
}

void LocalShareSheet::Close() {
    if (overlay_) overlay_->SetActive(false);
}

bool LocalShareSheet::Showing() const { return overlay_ && overlay_->ActiveSelf(); }

// --- capturing the screen ---

ScreenCapture EngineCapture() {
    // The engine is looked up on each capture, not when the function is made, so a component built
    // before the engine runs can still capture later.
    return [](const std::filesystem::path& file, bool jpg, std::function<void(bool)> done) {
        nk::Engine* e = nk::Engine::Current();
        if (!e) {
            nk::log_warning("screenshot: no running engine to capture " + file.string());
            // A caller may pass no callback, as RAVA does, so it is tested before the failure is
            // reported.
            if (done) done(false);
            return;
        }
        e->CaptureAfterDraw(file, jpg, std::move(done));
    };
}

// --- RAVA ---

std::filesystem::path RAVA::SharedImagePath() { return nk::cache_dir() / kShareFileName; }

// The slot is thread-local, so this finds only an object that claimed it on the calling thread.
RAVA* RAVA::Find() {
    if (!instance) nk::log_warning("RAVA: no sharing object in this run");
    return instance;
}

void RAVA::Awake() {
    if (!ClaimSingleInstance(this, instance)) duplicate_ = true;
}

// A duplicate never held the slot, so it leaves it to the object that did.
void RAVA::OnDestroy() {
    if (!duplicate_) ReleaseSingleInstance(this, instance);
}

void RAVA::Share() {
    if (!duplicate_) StartRoutine(TakeSSAndShare());
}

void RAVA::Rate() { (void)nk::open_url(url); }

// The capture must be requested before the wait, and the sheet opened after it. The sheet learns
// whether the picture exists by looking for the file, since no callback is passed to the capture.
nk::Routine RAVA::TakeSSAndShare() {
    const std::filesystem::path file = SharedImagePath();
    // The picture of this frame, taken once everything is drawn.
    if (capture) capture(file, false, nullptr);
    // Opening the sheet without this wait would put the overlay into the very frame being
    // captured, and the engine's capture would not have written the file yet.
    co_await nk::end_of_frame();
    if (sheet_) sheet_->Share(file, kShareSubject, url);
    else nk::log_warning("RAVA: no share sheet to share " + file.string());
}

// --- screenshots on B ---

std::filesystem::path ScreenshotTheGame::NextFile() { return nk::next_free_file(nk::pictures_dir(), "image", ".jpg", count); }

void ScreenshotTheGame::Update() {
    if (!GetWorld().GetInput().KeyDown(nk::Key::B)) return;
    // The name is fixed before the capture starts. The callback keeps its own copy, because it may
    // run after this method has returned.
    const std::filesystem::path file = NextFile();
    if (capture)
        capture(file, true, [file](bool ok) {
            if (ok) nk::log_info("screenshot: saved " + file.string());
        });
    // The number moves on without waiting for the result, so a failed capture also uses one up.
    ++count;
}

// --- push ---

void LocalPushService::Init(const std::string& appId, std::function<void(const std::string&)> onOpened) {
    appId_ = appId;
    onOpened_ = std::move(onOpened);
    nk::log_info("push: registered with the push service as \"" + appId + "\"");
}

void LocalPushService::SetInFocusDisplaying(const std::string& mode) {
    inFocus_ = mode;
    nk::log_info("push: a push in front of the game shows as a system " + mode);
}

// Opening a push has no effect in the game. Being static, the handler can be given to the service
// without tying it to this object's lifetime.
void GOPUSH::HandleNotificationOpened(const std::string& result) { (void)result; }

// Without a service nothing is registered. Init goes first, so the display mode is set on a
// service that already has its application id.
void GOPUSH::Start() {
    if (!service_) return;
    service_->Init(appId, &GOPUSH::HandleNotificationOpened);
    service_->SetInFocusDisplaying("notification");
}

// When a sharing object exists it is returned unchanged and storeUrl is ignored, so there is no
// second listener for the screenshot key either.
RAVA* MakeSharing(nk::World& world, const std::string& storeUrl) {
    if (RAVA::instance) return RAVA::instance;
    nk::Object* o = world.Create("RAVA");
    // The sheet is added before RAVA because RAVA takes a plain pointer to it and does not own it.
    // Both sit on the same object.
    auto* sheet = o->Add<LocalShareSheet>();
    auto* rava = o->Add<RAVA>(sheet);
    rava->url = storeUrl;
    o->Add<ScreenshotTheGame>();
    o->Add<GOPUSH>(std::make_unique<LocalPushService>());
    return rava;
}

}  // namespace nockout
