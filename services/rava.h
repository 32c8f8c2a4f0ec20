#pragma once
// Sharing and rating: RAVA shares a screenshot of the game through the share sheet and opens the
// game's store page; ScreenshotTheGame saves numbered screenshots on B; GOPUSH registers with the
// push service at start. On the desktop the share sheet is an overlay in the window and the text
// also goes to the clipboard.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"

namespace nk {
class World;
}

namespace nockout {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Share(const std::filesystem::path& file, const std::string& subject, const std::string& text) = 0;
};

// The desktop's share sheet: an overlay with the subject, the text and the picture's file, and a
// close button. The text is put on the clipboard.
class LocalShareSheet : public nk::Behaviour, public ShareSheet {
public:
    void Share(const std::filesystem::path& file, const std::string& subject, const std::string& text) override;
    void Close();
    [[nodiscard]] bool Showing() const;
    [[nodiscard]] int Shares() const noexcept { return shares_; }
    [[nodiscard]] const std::string& Subject() const noexcept { return subject_; }
    [[nodiscard]] const std::string& Text() const noexcept { return text_; }
    [[nodiscard]] nk::Button* CloseButton() const { return close_.get(); }

    void Awake() override;

private:
    nk::Handle<nk::Object> overlay_;
    nk::Handle<nk::Label> subjectLabel_, textLabel_, fileLabel_;
    nk::Handle<nk::Button> close_;
    std::string subject_, text_;
    int shares_ = 0;
};

// Saves the picture of the frame being drawn to a file and tells whether it worked.
using ScreenCapture = std::function<void(const std::filesystem::path& file, bool jpg, std::function<void(bool)> done)>;
// The engine's capture after drawing; without a running engine, a warning and false.
ScreenCapture EngineCapture();

class RAVA : public nk::Behaviour {
public:
    static inline thread_local RAVA* instance = nullptr;
    static inline const std::string kShareFileName = "shared img.png";
    static inline const std::string kShareSubject = "I'm playing this awesome game!";
    static inline const std::string kDefaultStoreUrl = "https://nockout.game/store";

    explicit RAVA(ShareSheet* sheet = nullptr) : sheet_(sheet) {}

    std::string url = kDefaultStoreUrl;  // the game's page in the store; a setting
    ScreenCapture capture = EngineCapture();

    void Share();
    void Rate();
    nk::Routine TakeSSAndShare();
    // The file a share attaches: "shared img.png" in the cache directory.
    [[nodiscard]] static std::filesystem::path SharedImagePath();
    // The sharing object of the run; a warning and nullptr when there is none.
    [[nodiscard]] static RAVA* Find();

    void Awake() override;
    void OnDestroy() override;

private:
    ShareSheet* sheet_;
    bool duplicate_ = false;
};

class ScreenshotTheGame : public nk::Behaviour {
public:
    int32_t count = 0;  // the first number the next screenshot may take
    ScreenCapture capture = EngineCapture();
    // "image<n>.jpg" in the pictures directory, n the first number from `count` on that names no
    // file yet: an earlier run's pictures are never written over.
    [[nodiscard]] std::filesystem::path NextFile();
    void Update() override;
};

// The push-notification service as the game uses it.
class PushService {
public:
    virtual ~PushService() = default;
    virtual void Init(const std::string& appId, std::function<void(const std::string& result)> onOpened) = 0;
    // "notification": a push that arrives while the game is in front shows as a system one.
    virtual void SetInFocusDisplaying(const std::string& mode) = 0;
};

// Writes down the registration; the desktop has no push service.
class LocalPushService final : public PushService {
public:
    void Init(const std::string& appId, std::function<void(const std::string&)> onOpened) override;
    void SetInFocusDisplaying(const std::string& mode) override;
    [[nodiscard]] const std::string& AppId() const noexcept { return appId_; }
    [[nodiscard]] const std::string& InFocus() const noexcept { return inFocus_; }

private:
    std::string appId_, inFocus_;
    std::function<void(const std::string&)> onOpened_;
};

class GOPUSH : public nk::Behaviour {
public:
    explicit GOPUSH(std::unique_ptr<PushService> service) : service_(std::move(service)) {}
    std::string appId = "nockout-push";  // the push service's application id; a setting
    static void HandleNotificationOpened(const std::string& result);
    void Start() override;
    [[nodiscard]] PushService* Service() const noexcept { return service_.get(); }

private:
    std::unique_ptr<PushService> service_;
};

// RAVA with the desktop share sheet, ScreenshotTheGame and GOPUSH, on one object kept across
// scenes (once per run).
RAVA* MakeSharing(nk::World& world, const std::string& storeUrl = RAVA::kDefaultStoreUrl);

}  // namespace nockout
