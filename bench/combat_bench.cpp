// A headless battle: ten fighters, five a side, trading arrows with burn, poison, freeze and
// life steal, fallen fighters replaced three seconds after they die. Reports physics steps per
// second of wall time, the time of one step and the peak memory; with --soak it runs longer and
// samples the resident memory every game minute to show it does not grow.
//
// The floor: at the start of every game second a raw Box2D copy of the battle's physics (same
// bodies, boxes, hinges, filter and step settings) is made, and after the battle's 60 steps the
// copy takes the same 60 steps; the two times, their ratio and Box2D's own counts of bodies,
// joints and contacts in both worlds are printed.
//
//   combat_bench [--seconds 60] [--soak] [--seed 7] [--no-floor]
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/box2d_twin.h"
#include "combat/bow.h"
#include "combat/combat_hooks.h"
#include "combat/feedback/floating_text.h"
#include "combat/feedback/floating_text_controller.h"
#include "combat/feedback/particles_controller.h"
#include "combat/stickman.h"
#include "combat/stickman_template.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"

namespace {

using namespace nockout;

// One frame and one physics step share this length, so the battle and the raw copy advance by the
// same time per step.
constexpr float kStep = 1.0f / 60.0f;
constexpr int kPerSide = 5;

// The second number in statm is the resident size in pages; times 4 gives KiB for 4 KiB pages, so
// 5000 pages read as 20000 KiB. If the file can't be read, the result is 0.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// User plus system time of the whole process, so two readings must be subtracted to time a stretch
// of work. Work on the raw copy between them counts too.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The high-water mark of the resident size, which Linux gives in KiB; it does not fall when memory
// is freed.
long PeakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A place in the line-up that outlives its fighters: side and position stay, while Spawn replaces
// the fighter and resets the timers. Times are in game seconds, and -1 in releaseAt or respawnAt
// means nothing is pending.
struct Slot {
    nk::Handle<Stickman> fighter;
    bool blue = true;
    nk::Vec2 at;
    double nextShot = 0;
    double releaseAt = -1;  // the drag of a shot in progress ends then
    nk::Handle<Stickman> target;
    // Drawn once when a shot starts and kept until release, so the aim follows the target with a
    // steady miss instead of jittering each frame.
    float error = 0;        // degrees off the ideal angle
    double respawnAt = -1;
};

// Owns the world and plays both sides by script. Spawn fills a slot, Think decides for every slot,
// and a death only sets a timer that a later Think acts on.
class Battle {
public:
    explicit Battle(uint64_t seed) {
        // Seeded before the first Spawn, which already draws from this generator for the first
        // shot times.
        nk::rng().Seed(seed);
        world.Time().fixedDeltaTime = kStep;
        world.GetInput().screenSize = {1280, 720};
        // A silent table: the null device keeps books of every voice it is asked to play.
        FightOf(world).effectClip = [](int) { return nk::ClipRef(); };
        world.Create("Main Camera")->Add<nk::Camera>()->size = 12;
        world.Create("Particles")->Add<ParticlesController>();
        world.Create("FloatingTexts")->Add<FloatingTextController>()->floatingText = BuildFloatingText;
        nk::Object* floor = world.Create("Floor");
        floor->tag = "Ground";
        floor->SetPosition({0, -14});
        floor->Add<nk::Collider>()->SetSize({80, 2});
        // Slots 0 to 4 are blue on the left, 5 to 9 the other side on the right, and Think relies
        // on that split to find opponents. Slot 7 has k = 2, so it stands at x = 5 + 3.2 * 2 =
        // 11.4; slot 2 mirrors it at -11.4.
        for (int i = 0; i < 2 * kPerSide; ++i) {
            Slot s;
            s.blue = i < kPerSide;
            const int k = i % kPerSide;
            s.at = {(s.blue ? -1.0f : 1.0f) * (5.0f + 3.2f * static_cast<float>(k)), -3.0f};
            slots.push_back(s);
        }
        for (auto& s : slots) Spawn(s);
    }

    // The slot must be an element of slots, not a copy, since its index is worked out from its
    // address. The index modulo 4 fixes the gear, so a replacement gets the same kit: slot 7 has
    // ID 3, hence life steal, numArrow 2 and repeatArrow 2.
    void Spawn(Slot& s) {
        OutfitTemplate outfit;
        outfit.equipment.ID = static_cast<int>(&s - slots.data()) % 4;
        outfit.equipment.baseHealth = 100;
        BowTemplateData bow;
        bow.equipment.ID = outfit.equipment.ID;
        bow.equipment.baseDamage = 18;
        bow.bowMaxVelocity = 38;
        bow.numArrow = 1 + outfit.equipment.ID % 2;
        bow.repeatArrow = outfit.equipment.ID == 3 ? 2 : 1;
        const Equipment_Effect kinds[] = {{Equipment_Effect_Type::Burn, 20},
                                          {Equipment_Effect_Type::Poison, 25},
                                          {Equipment_Effect_Type::Freeze, 10},
                                          {Equipment_Effect_Type::Life_Steal, 10}};
        bow.equipment.eEffects = {kinds[outfit.equipment.ID]};
        Stickman* f = BuildStickman(world, outfit, s.blue);
        f->GetObject().SetPosition(s.at);
        f->SetSide(s.blue ? Player_Side::Left : Player_Side::Right);
        ArmStickman(*f, bow, nullptr);
        // The handler keeps the slot's index and only books the replacement. The fallen fighter
        // stays in the world until Think destroys it three game seconds later.
        f->OnDie.Subscribe([this, slot = &s - slots.data()](Stickman*, Stickman*, bool) {
            slots[static_cast<size_t>(slot)].respawnAt = world.Time().time + 3.0;
            deaths++;
        });
        s.fighter = f;
        // A random first delay keeps the ten fighters from all shooting in the same frame.
        s.nextShot = world.Time().time + nk::rng().Range(0.3f, 1.5f);
        s.releaseAt = -1;
        s.respawnAt = -1;
    }

    // The low ballistic angle to a point, or a lob when it is out of reach.
    static float AngleTo(nk::Vec2 p, nk::Vec2 t, float v, float g) {
        // The distance is taken without its sign, so the angle is always for a shot to the right
        // and the caller mirrors it. With v = 10, g = 10, dx = 6 and dy = 0, disc is 10000 - 3600
        // = 6400, and atan2(100 - 80, 60) gives about 18.4 degrees. At dx = 11 disc is negative
        // and the answer is 45.
        const float dx = std::fabs(t.x - p.x), dy = t.y - p.y;
        const float disc = v * v * v * v - g * (g * dx * dx + 2 * dy * v * v);
        if (disc < 0) return 45.0f;
        return std::atan2(v * v - std::sqrt(disc), g * dx) * nk::kRad2Deg;
    }

    // Each slot takes one branch per frame: replace the fallen, carry on a drag, or perhaps start
    // a new shot. A dead fighter's slot is skipped until its timer runs out.
    void Think() {
        const double now = world.Time().time;
        // Gravity points down, so it is negated: AngleTo expects a positive g.
        const float g = -world.GetPhysics().Gravity().y * 2.5f;
        for (auto& s : slots) {
            if (s.respawnAt >= 0 && now >= s.respawnAt) {
                if (s.fighter) s.fighter->GetObject().Destroy();
                Spawn(s);
                continue;
            }
            Stickman* f = s.fighter.get();
            if (!f || !f->IsAlive()) continue;
            if (s.releaseAt >= 0) {
                // Dragging: aim every frame like a finger would, release after 0.4 s.
                Stickman* target = s.target.get();
                // The target can die or be replaced during the drag. The shot is then dropped, and
                // the slot waits for the nextShot time set when the drag began.
                if (!target || !target->IsAlive()) {
                    s.releaseAt = -1;
                    continue;
                }
                Bow* bow = f->holdingWeapon.get();
                const nk::Vec2 p = bow->GetCurrenShootPositions()[0];
                const float side = s.blue ? 1.0f : -1.0f;
                // The angle is worked out anew each frame from the bow's first shoot position to
                // the target's chest, so a moving target is followed. For the right-hand side only
                // the horizontal part is flipped: 30 degrees becomes about (-0.87, 0.5).
                const float a = (AngleTo(p, target->chest->Position(), bow->bowMaxVelocity, g) + s.error) * nk::kDeg2Rad;
                f->Aim(nk::Vec2{side * std::cos(a), std::sin(a)}, 1.0f);
                if (now >= s.releaseAt) {
                    f->Attack(1.0f);
                    shots++;
                    s.releaseAt = -1;
                }
                continue;
            }
            if (now < s.nextShot) continue;
            Stickman* target = nullptr;
            // Up to four random picks among the other side: blue draws from 5 up to 10, the others
            // from 0 up to 5. This counts on Range leaving out its upper bound, as slots ends at
            // 9.
            for (int tries = 0; tries < 4 && !target; ++tries) {
                Slot& o = slots[static_cast<size_t>(nk::rng().Range(s.blue ? kPerSide : 0, s.blue ? 2 * kPerSide : kPerSide))];
                if (o.fighter && o.fighter->IsAlive()) target = o.fighter.get();
            }
            // Set even when no living target was found, so the slot then waits as long as after a
            // shot. The shortest wait, 1.2 s, is longer than the 0.4 s drag, so a drag ends before
            // the next shot is due.
            s.nextShot = now + nk::rng().Range(1.2f, 2.0f);
            if (!target) continue;
            s.target = target;
            s.error = nk::rng().Range(-4.0f, 4.0f);
            s.releaseAt = now + 0.4;
            // The mana test comes first, so a random number is drawn only when the shield could be
            // raised; changing the order would change the course of a seeded battle.
            if (f->PlayerCurrentMana >= 100 && nk::rng().Value() < 0.05f) f->ShieldUp();
        }
    }

    // Thinking comes first, so aims and releases are already in place for the step that follows.
    void Frame() {
        Think();
        world.Step(kStep);
    }

    std::unique_ptr<nk::SettingsStore> store = nk::make_memory_store();
    nk::World world;
    std::vector<Slot> slots;
    long shots = 0, deaths = 0;
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    bool soak = false;
    bool continuous = false;
    bool withFloor = true;
    uint64_t seed = 7;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--soak")) soak = true;
        else if (!std::strcmp(argv[i], "--continuous")) continuous = true;
        else if (!std::strcmp(argv[i], "--no-floor")) withFloor = false;
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    }
    // A soak needs several minutes to show a trend, so 60 seconds or less, even if asked for,
    // becomes 600; 90 stays 90.
    if (soak && seconds <= 60) seconds = 600;
    nk::set_log_quiet(true);
    auto store = nk::make_memory_store();
    nk::set_store(store.get());

    auto battle = std::make_unique<Battle>(seed);
    // As on the battlefield: arrows are triggers, so no time-of-impact pass (--continuous compares).
    battle->world.GetPhysics().SetContinuous(continuous);
    // The half rounds to the nearest step: 1.51 s is 90.6 steps and becomes 91.
    const long steps = static_cast<long>(seconds * 60.0 + 0.5);
    const long startSteps = battle->world.Time().stepCount;
    std::printf("combat_bench: %d fighters, %.0f s of game time (%ld physics steps)\n", 2 * kPerSide, seconds, steps);
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    long firstMinuteKiB = 0, lastKiB = 0;
    double gameSeconds = 0, floorSeconds = 0, copySeconds = 0;
    twin::Counts gameCounts, floorCounts;
    std::unique_ptr<twin::Box2DTwin> copy;
    // The posed fighters move by animation: each step the copy's posed bodies are placed where
    // the battle's went, as a program driving Box2D by hand would place them.
    struct Placement {
        b2Body* body;
        b2Vec2 pos;
        float angle;
    };
    // One list for each step of the current game second, indexed by i % 60.
    std::vector<std::vector<Placement>> placements(60);
    std::unordered_map<const b2Body*, b2Transform> lastPose;
    for (long i = 0; i < steps; ++i) {
        // The copy is renewed before the frame runs, so both worlds start the second from the same
        // state. Making it is timed apart, to be taken off the wall time later.
        if (withFloor && i % 60 == 0) {
            twin::Timed(copySeconds, [&] { copy = std::make_unique<twin::Box2DTwin>(battle->world.GetPhysics()); });
            // Bodies may have been destroyed since the last copy, so the old pointers must not
            // linger as keys.
            lastPose.clear();
            for (b2Body* b = battle->world.GetPhysics().B2().GetBodyList(); b; b = b->GetNext())
                if (b->GetType() == b2_kinematicBody) lastPose[b] = b->GetTransform();
            for (auto& list : placements) list.clear();
        }
        // Only the frame itself is timed here; the counting and pose recording below stay out of
        // gameSeconds.
        twin::Timed(gameSeconds, [&] { battle->Frame(); });
        if (withFloor) {
            gameCounts.Add(battle->world.GetPhysics().B2());
            for (b2Body* b = battle->world.GetPhysics().B2().GetBodyList(); b; b = b->GetNext()) {
                if (b->GetType() != b2_kinematicBody) continue;
                auto it = copy->map.find(b);
                if (it == copy->map.end()) continue;  // made after the copy
                const b2Transform& now = b->GetTransform();
                auto& before = lastPose[b];
                // Only bodies that moved are recorded, so the copy isn't charged for placing those
                // that stood still.
                if (before.p == now.p && before.q.s == now.q.s && before.q.c == now.q.c) continue;
                before = now;
                placements[static_cast<size_t>(i % 60)].push_back({it->second, now.p, now.q.GetAngle()});
            }
        }
        // The copy replays the second once the battle has finished it. A run may end inside a
        // second: with 90 steps, the first replay has n = 60 and the last n = 30.
        if (withFloor && (i % 60 == 59 || i + 1 == steps)) {
            const int n = static_cast<int>(i % 60) + 1;
            for (int k = 0; k < n; ++k) {
                twin::Timed(floorSeconds, [&] {
                    for (const Placement& pl : placements[static_cast<size_t>(k)]) pl.body->SetTransform(pl.pos, pl.angle);
                    copy->Step(kStep);
                });
                floorCounts.Add(copy->World());
            }
        }
        // 3600 frames make one game minute. A run shorter than that takes no sample, and both
        // resident figures are printed as 0.
        if ((i + 1) % 3600 == 0) {
            lastKiB = ResidentKiB();
            if (!firstMinuteKiB) firstMinuteKiB = lastKiB;
            if (soak)
                std::printf("  minute %3ld: resident %ld KiB, %zu roots, %ld shots, %ld deaths\n", (i + 1) / 3600,
                            lastKiB, battle->world.Roots().size(), battle->shots, battle->deaths);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - floorSeconds - copySeconds;
    const double cpu = CpuSeconds() - cpu0;
    const long done = battle->world.Time().stepCount - startSteps;
    std::printf("  %ld steps in %.3f s: %.0f steps/s, %.4f ms per step, %.0fx real time\n", done, wall,
                static_cast<double>(done) / wall, wall * 1000.0 / static_cast<double>(done),
                seconds / wall);
    // CPU time covers the whole process, so it speaks for the battle alone only when no copy was
    // stepped.
    if (!withFloor)
        std::printf("  cpu time %.3f s: %.4f ms per step on one core\n", cpu, cpu * 1000.0 / static_cast<double>(done));
    if (withFloor) {
        // Each time is divided by its own world's step count. For example, 1.8 s over 3600 steps
        // is 0.5 ms, and against 0.25 ms for the copy that prints 2.00x.
        const double g = gameSeconds * 1000.0 / static_cast<double>(done), f = floorSeconds * 1000.0 / static_cast<double>(floorCounts.steps);
        std::printf("  battle step %.4f ms, raw Box2D step of the same world %.4f ms: %.2fx the floor\n", g, f, g / f);
        std::printf("  per step, battle / Box2D copy: bodies %.1f / %.1f, awake %.1f / %.1f, joints %.1f / %.1f, contacts %.1f / %.1f (touching %.1f / %.1f)\n",
                    gameCounts.Per(gameCounts.bodies), floorCounts.Per(floorCounts.bodies), gameCounts.Per(gameCounts.awake),
                    floorCounts.Per(floorCounts.awake), gameCounts.Per(gameCounts.joints), floorCounts.Per(floorCounts.joints),
                    gameCounts.Per(gameCounts.contacts), floorCounts.Per(floorCounts.contacts),
                    gameCounts.Per(gameCounts.touching), floorCounts.Per(floorCounts.touching));
    }
    // A replaced fighter takes its total with it, so this sums only the current occupants of the
    // slots, not the whole battle.
    float dealt = 0;
    for (auto& sl : battle->slots)
        if (sl.fighter) dealt += sl.fighter->damage_dealt;
    std::printf("  %ld shots, %ld deaths, %.0f damage dealt by the standing fighters, %zu root objects at the end\n",
                battle->shots, battle->deaths, static_cast<double>(dealt), battle->world.Roots().size());
    std::printf("  peak memory %ld KiB; resident after minute 1: %ld KiB, at the end: %ld KiB\n", PeakKiB(),
                firstMinuteKiB, lastKiB);
    // The battle goes first, while the store is still set; the global pointer is then cleared
    // before the local store is freed on return.
    battle.reset();
    nk::set_store(nullptr);
    return 0;
}
