// The online lobby's screen: one window over the two-player pre-game whose content follows where
// the lobby stands (rebuilt when that changes), in the game's own panels, buttons and colours.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "online/online_session.h"
#include "platform/core/behaviour.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui_arrange.h"
#include "progression/ui_kit.h"

namespace nockout {

namespace {

using Stage = OnlineSession::Stage;

const nk::Color kGold = nk::Color::Bytes(255, 214, 90);
const nk::Color kBlue = nk::Color::Bytes(120, 170, 255);
const nk::Color kRed = nk::Color::Bytes(255, 120, 110);
const nk::Color kGreen = nk::Color::Bytes(120, 230, 120);
// Above everything of the pre-game under it (its world card's layers, its buttons' captions).
constexpr int kLobbyDepth = 200;

void Raise(nk::Object& o) {
    for (nk::Widget* w : o.GetAllInChildren<nk::Widget>()) w->depth += kLobbyDepth;
}

// "Name +3", or "none".
std::string ItemLine(const char* kind, const Equipment* e, int level) {
    std::string name = e && !e->EquipmentName.empty() ? e->EquipmentName : std::string("none");
    if (e && level > 0) name += " +" + std::to_string(level);
    return std::string(kind) + ": " + name;
}

// The code as it is being typed: its letters, then a line for each one still to come.
std::string CodeSlots(const std::string& typed) {
    std::string out;
    for (size_t i = 0; i < kRoomCodeLength; ++i) {
        if (i) out += ' ';
        out += i < typed.size() ? typed[i] : '_';
    }
    return out;
}

class OnlineLobbyUI : public nk::Behaviour {
public:
    OnlineSession* session = nullptr;
    nk::Handle<nk::Object> body;

    void Update() override {
        if (!session) return;
        typeFromKeyboard();
        const std::string now = signature();
        if (now != shown_) {
            shown_ = now;
            rebuild();
        }
        refresh();
        pressForTheCommandLine();
    }

private:
    // What the screen is made of; a change rebuilds it. What changes while a finger may be on a
    // button (the letters typed, the other player's READY) is refreshed in place instead, so no
    // press in progress loses its button.
    [[nodiscard]] std::string signature() const {
        const OnlineSession& s = *session;
        return std::to_string(static_cast<int>(s.GetStage())) + "|" + s.Code() + "|" + (s.StartPressed() ? "1" : "0") +
               "|" + s.Problem();
    }

    void refresh() {
        const OnlineSession& s = *session;
        if (nk::Label* l = typed_.get()) l->text = CodeSlots(s.Typed());
        if (nk::Button* b = join_.get()) {
            const bool whole = s.Typed().size() == kRoomCodeLength;
            ui::SetButton(b, whole ? "ui_btn_green" : "ui_btn_normal", whole);
        }
        if (nk::Label* l = peerReady_.get()) l->text = s.PeerStartPressed() ? "READY" : "";
    }

    // The command line's room goes through the same buttons a player presses, one a frame.
    void pressForTheCommandLine() {
        const std::string room = session->AutoRoom();
        if (room.empty() || session->GetStage() == Stage::Ended) return;
        if (room != "create" && (room.size() != kRoomCodeLength || room.find('?') != std::string::npos))
            return session->Abandon("\"" + room + "\" is no room code");
        switch (session->GetStage()) {
            case Stage::Choosing: press(room == "create" ? "CREATE ROOM" : "JOIN"); return;
            case Stage::Typing: {
                const std::string& typed = session->Typed();
                if (typed.size() < room.size() && typed.size() < kRoomCodeLength) {
                    if (!press(std::string(1, room[typed.size()]))) session->Abandon("no key for " + room);
                } else if (!press("JOIN")) {
                    session->Abandon("JOIN cannot be pressed");
                }
                return;
            }
            case Stage::Lobby:
                if (session->AutoStarts()) press("START");
                return;
            default: return;
        }
    }

    // Presses the button of this caption, when it can act.
    bool press(const std::string& caption) {
        nk::Object* b = body.get();
        if (!b) return false;
        for (const auto& c : b->Children()) {
            if (c->PendingDestroy() || c->name != caption) continue;
            nk::Button* button = c->Get<nk::Button>();
            if (!button || !button->Touchable()) return false;
            button->Click();
            return true;
        }
        return false;
    }

    void typeFromKeyboard() {
        nk::Input& in = GetWorld().GetInput();
        if (in.KeyDown(nk::Key::Escape)) {
            session->Close();
            return;
        }
        if (session->GetStage() == Stage::Lobby && in.KeyDown(nk::Key::Enter)) session->PressStart();
        if (session->GetStage() != Stage::Typing) return;
        for (int k = static_cast<int>(nk::Key::A); k <= static_cast<int>(nk::Key::Z); ++k)
            if (in.KeyDown(static_cast<nk::Key>(k))) session->TypeLetter(static_cast<char>('A' + (k - static_cast<int>(nk::Key::A))));
        for (int k = static_cast<int>(nk::Key::Num0); k <= static_cast<int>(nk::Key::Num9); ++k)
            if (in.KeyDown(static_cast<nk::Key>(k))) session->TypeLetter(static_cast<char>('0' + (k - static_cast<int>(nk::Key::Num0))));
        if (in.KeyDown(nk::Key::Backspace)) session->EraseLetter();
        if (in.KeyDown(nk::Key::Enter)) session->Join(session->Typed());
    }

    void rebuild() {
        nk::Object* b = body.get();
        if (!b) return;
        for (const auto& c : b->Children()) c->Destroy();
        typed_ = {};
        join_ = {};
        peerReady_ = {};
        build(*b);
        for (const auto& c : b->Children())
            if (!c->PendingDestroy()) Raise(*c);
    }

    void build(nk::Object& into) {
        nk::Object* b = &into;
        nk::World& w = GetWorld();
        OnlineSession* s = session;
        // Every part has a place on a wide window and one on a tall one (narrower and taller: the
        // parts stand in one column there); a turn moves them, nothing is made again.
        arranged_ = std::make_shared<nk::UiArrangement>();
        fitted_.clear();
        nk::UiArrangement* lay = arranged_.get();
        lay->spread = ui::kTallSpread;
        auto place = [lay](nk::Object& o, nk::Vec2 wide, nk::Vec2 upright) { lay->Place(&o, wide, upright); };
        auto button = [&](const char* picture, const std::string& caption, nk::Vec2 wide, nk::Vec2 upright, nk::Vec2 size,
                          std::function<void()> f) {
            nk::Button* btn = ui::Btn(w, b, picture, caption, wide, size, std::move(f));
            btn->GetObject().name = caption;
            place(btn->GetObject(), wide, upright);
            return btn;
        };
        auto text = [&](const std::string& t, nk::Vec2 wide, nk::Vec2 upright, float size, nk::Color color = nk::kWhite,
                        float width = 1100) {
            nk::Label* l = ui::Text(w, b, t, wide, size, width);
            l->color = color;
            place(l->GetObject(), wide, upright);
            fitted_.push_back({nk::Handle<nk::Label>(l), size, width, std::min(width, 800.0f)});
            return l;
        };
        switch (s->GetStage()) {
            case Stage::Idle:
            case Stage::Playing:
            case Stage::Results: break;
            case Stage::Choosing:
                text("Duel a friend on another device", {0, 190}, {0, 330}, 46);
                button("ui_btn_green", "CREATE ROOM", {-280, 20}, {0, 140}, {470, 140}, [s] { s->CreateRoom(); });
                button("ui_btn_blue", "JOIN", {280, 20}, {0, -40}, {470, 140}, [s] { s->StartTyping(); });
                text("CREATE ROOM gives you a code to tell your friend;", {0, -150}, {0, -230}, 34, nk::kWhite, 1100);
                text("JOIN takes the code your friend was given.", {0, -200}, {0, -330}, 34);
                break;
            case Stage::NoServer:
                text("No online server is set", {0, 150}, {0, 250}, 56, kGold);
                text("Start the game with --relay ws://HOST:PORT", {0, 40}, {0, 110}, 36);
                text("or set NOCKOUT_RELAY to the server's address.", {0, -10}, {0, 30}, 36);
                button("ui_btn_green", "OK", {0, -220}, {0, -300}, {320, 120}, [s] { s->Close(); });
                break;
            case Stage::Typing: {
                text("Type the room code", {0, 265}, {0, 420}, 40);
                typed_ = text(CodeSlots(s->Typed()), {0, 190}, {0, 330}, 80, kGold);
                // Every letter a code can hold, eight to a row (six upright): a finger can type it.
                for (int i = 0; kRoomCodeLetters[i] != '\0'; ++i) {
                    const char c = kRoomCodeLetters[i];
                    const auto at = [i](int perRow) {
                        return nk::Vec2{static_cast<float>(i % perRow), static_cast<float>(i / perRow)};
                    };
                    const nk::Vec2 wide = at(8), upright = at(6);
                    button("ui_btn_normal", std::string(1, c), {-455.0f + 130.0f * wide.x, 95.0f - 90.0f * wide.y},
                           {-350.0f + 140.0f * upright.x, 220.0f - 92.0f * upright.y}, {118, 82}, [s, c] { s->TypeLetter(c); });
                }
                button("ui_btn_yellow", "DEL", {-300, -268}, {-220, -390}, {260, 80}, [s] { s->EraseLetter(); });
                // JOIN can act once the code is whole (see refresh).
                join_ = button("ui_btn_green", "JOIN", {300, -268}, {220, -390}, {260, 80}, [s] { s->Join(s->Typed()); });
                break;
            }
            case Stage::Connecting:
                text("Connecting to the server...", {0, 60}, {0, 60}, 48);
                button("ui_btn_normal", "CANCEL", {0, -250}, {0, -330}, {340, 120}, [s] { s->Close(); });
                break;
            case Stage::Waiting:
                if (s->Code().empty()) {
                    text("Joining room " + s->Typed() + "...", {0, 60}, {0, 60}, 48);
                } else {
                    text("ROOM CODE", {0, 235}, {0, 330}, 40);
                    text(CodeSlots(s->Code()), {0, 125}, {0, 200}, 120, kGold);
                    text("Tell the other player this code", {0, 10}, {0, 60}, 38);
                    text("Waiting for the other player to join...", {0, -80}, {0, -50}, 42);
                }
                button("ui_btn_normal", "CANCEL", {0, -250}, {0, -330}, {340, 120}, [s] { s->Close(); });
                break;
            case Stage::Lobby: {
                text("Room " + s->Code(), {0, 250}, {0, 430}, 38);
                GameData* gd = GameData::instance;
                for (int side = 0; side < 2; ++side) {
                    // Side by side, or upright the left player above the right one.
                    const nk::Vec2 wideTop{side == 0 ? -330.0f : 330.0f, 180.0f};
                    const nk::Vec2 tallTop{0.0f, side == 0 ? 360.0f : -30.0f};
                    auto row = [&](const std::string& t, float below, float size, nk::Color color, float wideWidth, float tallWidth) {
                        nk::Label* l = text(t, {wideTop.x, wideTop.y - below}, {tallTop.x, tallTop.y - below * 0.88f}, size,
                                            color, wideWidth);
                        fitted_.back().tall = tallWidth;
                        return l;
                    };
                    const Loadout l = s->LoadoutOf(side);
                    const bool me = side == s->Side();
                    row(side == 0 ? "LEFT" : "RIGHT", 0, 36, side == 0 ? kBlue : kRed, 500, 500);
                    row(s->NameOf(side) + (me ? " (you)" : ""), 60, 50, nk::kWhite, 520, 800);
                    const OutfitTemplate* outfit = gd ? gd->GetStickmanTemplate(l.outfit, side == 0) : nullptr;
                    const BowTemplateData* bow = gd ? gd->GetBowTemplate(l.bow) : nullptr;
                    const JewelTemplateData* jewel = gd ? gd->GetJewelTemplate(l.jewel) : nullptr;
                    row(ItemLine("Outfit", outfit ? &outfit->equipment : nullptr, l.outfitLevel), 135, 32, nk::kWhite, 520, 800);
                    row(ItemLine("Bow", bow ? &bow->equipment : nullptr, l.bowLevel), 180, 32, nk::kWhite, 520, 800);
                    row(ItemLine("Jewel", jewel ? &jewel->equipment : nullptr, l.jewelLevel), 225, 32, nk::kWhite, 520, 800);
                    const bool ready = me ? s->StartPressed() : s->PeerStartPressed();
                    nk::Label* readyLabel = row(ready ? "READY" : "", 285, 40, kGreen, 500, 500);
                    if (!me) peerReady_ = readyLabel;
                }
                text("VS", {0, 60}, {0, 38}, 70, kGold, 200);
                if (s->StartPressed()) {
                    text("Waiting for " + s->NameOf(1 - s->Side()) + " to press START...", {0, -160}, {0, -330}, 34);
                }
                nk::Button* start = button("ui_btn_green", "START", {0, -250}, {0, -420}, {380, 116}, [s] { s->PressStart(); });
                if (s->StartPressed()) ui::SetButton(start, "ui_btn_normal", false);
                break;
            }
            case Stage::Ended:
                text(s->Problem().empty() ? std::string("The room is closed") : s->Problem(), {0, 80}, {0, 100}, 44, kGold);
                button("ui_btn_green", "OK", {0, -220}, {0, -300}, {320, 120}, [s] { s->Close(); });
                break;
        }
        arrange();
    }

    // The parts in the arrangement of the window's shape, the texts fitted to its width.
    void arrange() {
        if (!arranged_) return;
        // As far as the window itself spreads on a tall phone.
        const nk::UiArrangement* window = nk::ArrangementOf(GetObject());
        arranged_->Apply(upright_, window ? window->Stretch() : 1.0f);
        for (const Fitted& f : fitted_)
            if (nk::Label* l = f.label.get()) ui::SetFitted(l, l->text, f.size, upright_ ? f.tall : f.wide);
    }

public:
    // Upright, the window takes its tall shape and the parts their column (see build), spread as
    // far as the window is: the parts move, so what is typed and a finger on a key stay as they are.
    void SetUpright(bool upright) {
        upright_ = upright;
        arrange();
    }

private:
    struct Fitted {
        nk::Handle<nk::Label> label;
        float size, wide, tall;  // the letter size and the widths it fits in
    };
    bool upright_ = false;
    std::shared_ptr<nk::UiArrangement> arranged_;
    std::vector<Fitted> fitted_;
    std::string shown_;
    nk::Handle<nk::Label> typed_, peerReady_;
    nk::Handle<nk::Button> join_;
};

}  // namespace

nk::Object* BuildOnlineLobby(nk::World& world, nk::Object* parent, OnlineSession& session) {
    OnlineSession* s = &session;
    ui::Window win = ui::MakeWindow(world, parent, "OnlineLobby", "ONLINE", {1300, 780}, [s] { s->Close(); });
    auto* lobby = win.root->Add<OnlineLobbyUI>();
    lobby->session = s;
    lobby->body = win.body;
    // Held upright the window is narrower and taller, at the phone's letter size.
    nk::Handle<OnlineLobbyUI> h(lobby);
    ui::ArrangeUpright(win, {980, 1100}, nullptr, [h](bool upright) {
        if (OnlineLobbyUI* l = h.get()) l->SetUpright(upright);
    });
    Raise(*win.root);
    return win.root;
}

}  // namespace nockout
