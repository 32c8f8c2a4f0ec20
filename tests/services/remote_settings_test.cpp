// The remote settings against a real HTTP server on a loopback port: the values applied in
// order, a value that does not read stopping the rest, slow, absent and broken servers, and the
// application-open event.
#include <gtest/gtest.h>

#include <any>
#include <optional>

#include "platform/net/http.h"
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "data/player_data.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/settings_store.h"
#include "services/goad.h"
#include "services/gofa.h"
#include "services/shop_link.h"

using namespace nockout;

namespace {

// The test thread steps the world while server_ answers on thread_, and body_ passes between the
// two. Tests set body_ before they start a fetch, and the handler reads it when the request comes
// in, so do not change it while a fetch is under way.
class RemoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/nk-remote-XXXXXX";
        // mkdtemp fills in the X's in place, so name has to be a writable array, and dir_ is taken
        // from it only after the call.
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        nk::set_data_dir(dir_);
        store_ = nk::make_memory_store();
        nk::set_store(store_.get());
        nk::set_log_quiet(true);
        ShopLink::Reset();
        // The handler reads body_ for each request, so one route serves every case of a test that
        // loops over answers.
        server_.Get("/remote.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body_, "application/json");
        });
        server_.Get("/slow.json", [](const httplib::Request&, httplib::Response& res) {
            // 1.5 seconds is past the 0.5 second limit of the slow-server test, but well within
            // the 4 seconds of the closing test, where the fetch must end by being cancelled and
            // not by timing out.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("{}", "application/json");
        });
        // Binding is separate from listening, so the port is known on this thread, and Url can use
        // it, before the server thread exists.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the loop runs would be missed: wait until it serves.
        for (int i = 0; i < 400 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The wait gives up after 400 sleeps of 5 ms, about two seconds, so a server that never
        // starts fails the test here instead of hanging it.
        ASSERT_TRUE(server_.is_running());
        world_ = std::make_unique<nk::World>();
        (void)nk::take_log_lines();
    }
    void TearDown() override {
        // The world goes first, while the server, the store and the directory it may use still
        // exist.
        world_.reset();
        server_.stop();
        // A std::thread destroyed while joinable ends the process. The check covers a SetUp that
        // failed before the thread was started, since TearDown runs then too.
        if (thread_.joinable()) thread_.join();
        ShopLink::Reset();
        // The global pointer is cleared before store_ frees the store it points to.
        nk::set_store(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Runs frames until the fetch has ended (a line after "Fetching data..." or an error line),
    // at most a few real seconds. Returns every line logged on the way.
    std::vector<std::string> Run(const std::string& url, double timeout = 2.0) {
        // The settings are added to whatever world_ holds now, so a test that calls this more than
        // once puts a new World in world_ before each further call.
        MakeRemoteSettings(*world_, url, timeout);
        std::vector<std::string> lines;
        // The limit is in real time, because the fetch runs on the real clock. When it passes, the
        // lines gathered so far are returned without an end line, and the caller's checks on them
        // fail.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        while (std::chrono::steady_clock::now() < until) {
            // A pass moves the game on by about 16.7 ms but sleeps only 5 ms, so game time does
            // not match real time here.
            world_->Step(1.0f / 60.0f);
            for (auto& l : nk::take_log_lines()) lines.push_back(l);
            if (ended(lines)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return lines;
    }
    // "Fetch encountered an error." does not count as an end: it matches none of the three
    // patterns, so Run goes on until the "Fetch failed" line and returns both. "error: " counts
    // only at the start of a line, where the log puts its level.
    static bool ended(const std::vector<std::string>& lines) {
        for (const auto& l : lines)
            if (l.find("Fetch failed") != std::string::npos || l.find("Fetch completed") != std::string::npos ||
                l.find("error: ") == 0)
                return true;
        return false;
    }
    // Compares whole lines, so the expected text must include the level prefix, such as "debug: ".
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    // A missing file gives an empty list, because the first getline fails. A line that is not
    // valid JSON makes parse throw, which fails the test.
    std::vector<nlohmann::json> Events() {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir_ / "analytics.jsonl");
        for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
        return out;
    }

    std::filesystem::path dir_;
    std::unique_ptr<nk::SettingsStore> store_;
    std::unique_ptr<nk::World> world_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string body_;
};

}  // namespace

TEST_F(RemoteTest, FetchedValuesGoToTheAdvertsTheRatingPromptAndTheEnergyCap) {
    // One value is a bare number and two are numbers in strings; both forms are read. The 0 also
    // shows that the lowest spacing is applied and not taken for a missing value.
    body_ = R"({"game_time_show_ad": 0, "user_rate_gameplay": "2", "game_max_energy": "40"})";
    PlayerData::SetEnergy(55);
    // Starts at a value the answer does not hold, so the 2 checked below can only have come
    // through the event.
    int rate = -1;
    const nk::Subscription heard = ShopLink::OnRateGameType.Subscribe([&](int32_t t) { rate = t; });
    auto lines = Run(Url("/remote.json"));
    EXPECT_TRUE(Has(lines, "debug: Fetching data..."));
    EXPECT_TRUE(Has(lines, "debug: Fetch completed successfully!"));
    EXPECT_EQ(GOFA::instance->dependencyStatus, kDependencyAvailable);
    EXPECT_EQ(GOAD::TimeShowAds(), 0.0f);
    EXPECT_EQ(rate, 2);
    EXPECT_EQ(PlayerData::MaxEnergy(), 40);
    EXPECT_EQ(PlayerData::Energy(), 55);  // a lowered cap never takes away energy held
    // One application-open event, one JSON line.
    auto events = Events();
    // An assertion, not an expectation, because the lines below index the first event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "app_open");
    EXPECT_TRUE(events[0]["timestamp"].is_number_integer());
    // The handler refers to the local rate, so it must be gone before the test returns.
    ShopLink::OnRateGameType.Unsubscribe(heard);
}

TEST_F(RemoteTest, AValueThatDoesNotReadStopsTheRest) {
    struct Case {
        const char* body;
        float spacing;
        int32_t rate;
        int32_t maxEnergy;
    };
    // Values are applied in the order spacing, rating, cap. In the first row "30" is applied,
    // "two" does not read, and so the good "40" is never reached and the cap stays 60. In the
    // second, 1.5 is not a whole number and stops everything. The third has a letter O in "4O". A
    // missing key stops the rest too: the last row has a readable cap but no spacing, so nothing
    // changes.
    const Case cases[] = {
        {R"({"game_time_show_ad": "30", "user_rate_gameplay": "two", "game_max_energy": "40"})", 30, 0, 60},
        {R"({"game_time_show_ad": 1.5, "user_rate_gameplay": "1", "game_max_energy": "40"})", 60, 0, 60},
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": 1, "game_max_energy": "4O"})", 45, 1, 60},
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": "1"})", 45, 1, 60},
        {R"({"game_max_energy": "30"})", 60, 0, 60},
    };
    for (const Case& c : cases) {
        // Each row must start from the defaults 60, 0 and 60; otherwise the 30 applied by the
        // first row would still be in force in the second.
        nk::store().DeleteAll();
        ShopLink::Reset();
        world_ = std::make_unique<nk::World>();
        body_ = c.body;
        auto lines = Run(Url("/remote.json"));
        // This line reports the fetch, not the values, so it is expected even when a value stops
        // the rest.
        EXPECT_TRUE(Has(lines, "debug: Fetch completed successfully!")) << c.body;
        EXPECT_EQ(GOAD::TimeShowAds(), c.spacing) << c.body;
        EXPECT_EQ(ShopLink::remoteRateGameType, c.rate) << c.body;
        EXPECT_EQ(PlayerData::MaxEnergy(), c.maxEnergy) << c.body;
    }
}

// Hostile values: each is refused with one warning naming its key, and the player's energy stays.
TEST_F(RemoteTest, AValueOutsideItsRangeIsRefusedWithOneWarningNamingItsKey) {
    struct Case {
        const char* body;
        // Null means that the row is fully accepted and no warning may appear.
        const char* key;  // the key the one warning names
        float spacing;
        int32_t rate;
        int32_t maxEnergy;
    };
    // The rows sit on both sides of the limits: a cap of 1 or 999 is taken, 0 and 1000 are not; a
    // spacing of 86400 is taken, 86401 is not. 18446744073709551615 does not fit a signed 64-bit
    // integer, while 9223372036854775807 just does, so both the conversion and the range check are
    // tried. A refused value also stops those after it: with a rating of "3", the spacing 45
    // stays, but the cap remains 60 although "40" is in range.
    const Case cases[] = {
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": "1", "game_max_energy": "-5"})", "game_max_energy", 45, 1, 60},
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": "1", "game_max_energy": "0"})", "game_max_energy", 45, 1, 60},
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": "1", "game_max_energy": "2147483647"})", "game_max_energy", 45, 1, 60},
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": "1", "game_max_energy": "1000"})", "game_max_energy", 45, 1, 60},
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": "1", "game_max_energy": "999"})", nullptr, 45, 1, 999},
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": "1", "game_max_energy": "1"})", nullptr, 45, 1, 1},
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": "3", "game_max_energy": "40"})", "user_rate_gameplay", 45, 0, 60},
        {R"({"game_time_show_ad": 45, "user_rate_gameplay": "-1", "game_max_energy": "40"})", "user_rate_gameplay", 45, 0, 60},
        {R"({"game_time_show_ad": -1, "user_rate_gameplay": "1", "game_max_energy": "40"})", "game_time_show_ad", 60, 0, 60},
        {R"({"game_time_show_ad": 18446744073709551615, "user_rate_gameplay": "1", "game_max_energy": "40"})",
         "game_time_show_ad", 60, 0, 60},
        {R"({"game_time_show_ad": "18446744073709551615", "user_rate_gameplay": "1", "game_max_energy": "40"})",
         "game_time_show_ad", 60, 0, 60},
        {R"({"game_time_show_ad": 9223372036854775807, "user_rate_gameplay": "1", "game_max_energy": "40"})",
         "game_time_show_ad", 60, 0, 60},
        {R"({"game_time_show_ad": 86401, "user_rate_gameplay": "1", "game_max_energy": "40"})", "game_time_show_ad", 60, 0, 60},
        {R"({"game_time_show_ad": 86400, "user_rate_gameplay": "2", "game_max_energy": "40"})", nullptr, 86400, 2, 40},
    };
    for (const Case& c : cases) {
        nk::store().DeleteAll();
        ShopLink::Reset();
        // Set outright, so that a refused spacing must leave exactly this 60, and the energy of 50
        // is known before the fetch.
        GOAD::SetTimeShowAds(60);
        PlayerData::SetEnergy(50);
        world_ = std::make_unique<nk::World>();
        body_ = c.body;
        auto lines = Run(Url("/remote.json"));
        EXPECT_TRUE(Has(lines, "debug: Fetch completed successfully!")) << c.body;
        EXPECT_EQ(GOAD::TimeShowAds(), c.spacing) << c.body;
        EXPECT_EQ(ShopLink::remoteRateGameType, c.rate) << c.body;
        EXPECT_EQ(PlayerData::MaxEnergy(), c.maxEnergy) << c.body;
        // This holds for the accepted cap of 1 as well: 50 stays although it is far above the new
        // cap.
        EXPECT_EQ(PlayerData::Energy(), 50) << c.body;
        // Two counts, so that a second warning about another key fails the test even when the
        // right key is also named.
        int warnings = 0, naming = 0;
        for (const std::string& l : lines) {
            // rfind with position 0 can match only at the start of the line, which makes it a
            // prefix test.
            if (l.rfind("warning: remote settings", 0) != 0) continue;
            ++warnings;
            // c.key is tested first because a null pointer must not be added to a std::string.
            if (c.key && l.find(std::string("\"") + c.key + "\"") != std::string::npos) ++naming;
        }
        EXPECT_EQ(warnings, c.key ? 1 : 0) << c.body;
        EXPECT_EQ(naming, c.key ? 1 : 0) << c.body;
    }
}

TEST_F(RemoteTest, SlowAbsentOrBrokenServersChangeNothing) {
    // 25 and 50 differ from the default 60s, so a failed fetch that put the defaults back would be
    // noticed.
    GOAD::SetTimeShowAds(25);
    PlayerData::SetMaxEnergy(50);
    server_.Get("/broken.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("not json {", "text/plain");
    });
    // A port nobody listens on: bound, then closed.
    int closedPort = 0;
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        // The zeroed port asks the system for any free one, and getsockname then tells which it
        // chose.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
        closedPort = ntohs(a.sin_port);
        close(fd);
    }
    // Four ways to fail: an answer later than the limit, a refused connection, a path with no
    // route, which the server answers with 404, and an answer that arrives but is not JSON. All
    // must log the same two lines.
    const std::string urls[] = {Url("/slow.json"), "http://127.0.0.1:" + std::to_string(closedPort) + "/remote.json",
                                Url("/missing.json"), Url("/broken.json")};
    for (const std::string& url : urls) {
        world_ = std::make_unique<nk::World>();
        const auto start = std::chrono::steady_clock::now();
        auto lines = Run(url, 0.5);
        // Run itself would wait up to six seconds, so this tighter bound shows that the fetch
        // ended by its own limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << url;
        EXPECT_TRUE(Has(lines, "debug: Fetch encountered an error.")) << url;
        EXPECT_TRUE(Has(lines, "debug: Fetch failed for unknown reason")) << url;
        EXPECT_FALSE(Has(lines, "debug: Fetch completed successfully!")) << url;
        EXPECT_EQ(GOAD::TimeShowAds(), 25.0f) << url;
        EXPECT_EQ(PlayerData::MaxEnergy(), 50) << url;
    }
}

TEST_F(RemoteTest, ClosingTheGameDuringAFetchCancelsIt) {
    GOAD::SetTimeShowAds(25);
    // Run is not used here, as it would keep stepping until the fetch had ended.
    MakeRemoteSettings(*world_, Url("/slow.json"), 4.0);
    for (int i = 0; i < 3; ++i) world_->Step(1.0f / 60.0f);  // the fetch is out
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the server is silent now
    const auto start = std::chrono::steady_clock::now();
    // The handler still has over a second to sleep at this point, so waiting for its answer would
    // break the bound below.
    world_.reset();
    // Quitting never waits on the network for more than a tenth of a second (and a little slack).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    // Read only after the world is gone, because the cancel line is written while it is being
    // destroyed.
    const auto lines = nk::take_log_lines();
    EXPECT_TRUE(Has(lines, "debug: Fetching data..."));
    EXPECT_TRUE(Has(lines, "debug: Fetch canceled."));
    EXPECT_FALSE(Has(lines, "debug: Fetch completed successfully!"));
    EXPECT_EQ(GOAD::TimeShowAds(), 25.0f);
}

// The answer is capped at 256 KiB: a larger one is refused whole, one just under it is read, and
// it is read off the game thread.
TEST_F(RemoteTest, AnAnswerPastItsCapIsRefusedAndOneUnderItIsReadOnTheWorker) {
    // Pads the object to exactly size bytes through an extra key that the settings ignore. The
    // size must be at least that of the fixed text, or the unsigned subtraction wraps round.
    auto body_of = [](size_t size) {
        std::string b = R"({"game_time_show_ad": 45, "user_rate_gameplay": "1", "game_max_energy": "40", "pad": ")";
        const std::string end = "\"}";
        b += std::string(size - b.size() - end.size(), 'x');
        return b + end;
    };
    struct Case {
        size_t size;
        bool read;
    };
    // The cap is inclusive: exactly kMaxBody bytes are read and one more is refused. The last
    // size, 1 MiB, is far past it.
    const Case cases[] = {{nk::HttpRequest::kMaxBody, true}, {nk::HttpRequest::kMaxBody + 1, false}, {1 << 20, false}};
    for (const Case& c : cases) {
        nk::store().DeleteAll();
        GOAD::SetTimeShowAds(60);
        world_ = std::make_unique<nk::World>();
        body_ = body_of(c.size);
        ASSERT_EQ(body_.size(), c.size);
        auto lines = Run(Url("/remote.json"));
        EXPECT_EQ(Has(lines, "debug: Fetch completed successfully!"), c.read) << c.size;
        EXPECT_EQ(GOAD::TimeShowAds(), c.read ? 45.0f : 60.0f) << c.size;
        EXPECT_EQ(PlayerData::MaxEnergy(), c.read ? 40 : 60) << c.size;
    }
}

TEST(HttpRequest, TheReaderRunsOnTheWorkerAndItsResultComesWithTheAnswer) {
    httplib::Server server;
    server.Get("/a", [](const httplib::Request&, httplib::Response& res) { res.set_content("12345", "text/plain"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread t([&] { server.listen_after_bind(); });
    for (int i = 0; i < 400 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A default id stands for no thread, so the check against it below proves that the reader ran
    // at all.
    std::thread::id readOn;
    nk::HttpRequest r("http://127.0.0.1:" + std::to_string(port) + "/a", 2.0, [&](nk::HttpResult& res) {
        readOn = std::this_thread::get_id();
        // Stored as an int because any_cast needs the exact type; a size_t left in the any would
        // make the cast below throw.
        res.read = static_cast<int>(res.body.size());
    });
    std::optional<nk::HttpResult> got;
    // Poll gives an empty optional until the request has ended. The loop allows it about two
    // seconds.
    for (int i = 0; i < 400 && !(got = r.Poll()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The server is stopped and its thread joined before the assertions, since one that returned
    // early would destroy a joinable thread.
    server.stop();
    t.join();
    ASSERT_TRUE(got);
    ASSERT_TRUE(got->Ok()) << got->error;
    EXPECT_NE(readOn, std::this_thread::get_id());
    EXPECT_NE(readOn, std::thread::id());
    EXPECT_EQ(std::any_cast<int>(got->read), 5);
}

TEST_F(RemoteTest, WithoutAnAddressTheServiceIsUnavailable) {
    // No fetch starts, so Run ends at the "error: " line and not at a fetch line.
    auto lines = Run("");
    EXPECT_EQ(GOFA::instance->dependencyStatus, kDependencyMissing);
    EXPECT_TRUE(Has(lines, "error: Remote settings unavailable, status 3 (no address is set); the stored values stay in force"));
    EXPECT_FALSE(Has(lines, "debug: Fetching data..."));
    // The application-open event is not written either when the service is unavailable.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "analytics.jsonl"));
    // Not a web address: unavailable too, nothing is asked of anyone.
    world_ = std::make_unique<nk::World>();
    lines = Run("file:///etc/passwd");
    EXPECT_EQ(GOFA::instance->dependencyStatus, kDependencyInvalid);
    EXPECT_FALSE(Has(lines, "debug: Fetching data..."));
}
