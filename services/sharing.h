#pragma once
// The share sheet: the phone hands a screenshot and a text to the system's sharing. The local
// service writes down what would be shared.
#include <string>

namespace nockout {

class Sharing {
public:
    virtual ~Sharing() = default;
    // Shares the current screen with the game's share text.
    virtual void Share() = 0;
    [[nodiscard]] virtual int ShareRequests() const = 0;
};

class LocalSharing final : public Sharing {
public:
    void Share() override;
    [[nodiscard]] int ShareRequests() const override { return requests_; }

private:
    int requests_ = 0;
};

// The service in use (`RAVA.Share()` in the post-game screens). Never empty.
[[nodiscard]] Sharing& sharing();
void set_sharing(Sharing* service) noexcept;

}  // namespace nockout
