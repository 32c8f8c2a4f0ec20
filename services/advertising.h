#pragma once
// The advertising the game asks for between matches. The phone build talks to an ad network;
// until that lands here, the local service only writes down what would be shown.
#include <memory>
#include <string>

namespace nockout {

class Advertising {
public:
    virtual ~Advertising() = default;
    // A full-screen advert between matches, subject to the service's own pacing.
    virtual void ShowInterstitial(const std::string& placement) = 0;
    [[nodiscard]] virtual int InterstitialRequests() const = 0;
};

// Logs every request to the debug log and counts it; never shows anything.
class LocalAdvertising final : public Advertising {
public:
    void ShowInterstitial(const std::string& placement) override;
    [[nodiscard]] int InterstitialRequests() const override { return requests_; }

private:
    int requests_ = 0;
};

// The service in use. Never empty: a local one is made on first use.
[[nodiscard]] Advertising& advertising();
// Installs a service (nullptr goes back to the local one). The caller keeps ownership.
void set_advertising(Advertising* service) noexcept;

}  // namespace nockout
