#pragma once
// Every sound of the game, synthesised: the effect clips numbered as the sound table and two
// layered music loops per campaign world.
//
//   0 button click        5 fighter presentation   10 arrow strikes a head
//   1 arrow shot          6 shield raised          11 arrow strikes another body part
//   2 phase shift leaving 7 match lost             12 arrow strikes the ground
//   3 phase shift return  8 health or mana restore 13 fighter dies
//   4 match won           9 drawing the bow
#include <vector>

#include "platform/audio/audio.h"

namespace nockout {

inline constexpr int kEffectClipCount = 14;
// The perceived loudness every effect clip is matched to (K-weighted, loudest 100 ms, in dB).
inline constexpr float kEffectLoudnessDb = -13.0f;

// The fourteen effect clips, by sound-table index (made once, then shared).
[[nodiscard]] const std::vector<nk::ClipRef>& EffectClips();
[[nodiscard]] nk::ClipRef EffectClip(int index);  // nullptr outside 0..13

// Music of a world: track 0 is the main piece, track 1 the second layer played over it; both
// have the same length so they stay in step when looped together. Worlds past the designed
// ones get a designed style in another key and tempo. Safe to call from any thread.
[[nodiscard]] nk::ClipRef MusicClip(int world, int track);
// A world's track if both of its layers have been made, else nullptr: never makes anything on the
// caller's thread, so the frame never waits for music. A world asked for and not made yet is
// made before the others.
[[nodiscard]] nk::ClipRef ReadyMusicClip(int world, int track);
// Starts making the music of worlds 0..count-1 on worker threads (between frames in a browser
// page) and returns at once. The world a backdrop waits for (ReadyMusicClip answered nullptr)
// is made first, then the others from the first world on.
void PrepareMusic(int worldCount);
// One step of that work, on the caller's thread: a step of the waited-for world's music, else of
// worlds 0..worldCount-1. False once all of it is made.
bool MakeMusicStep(int worldCount);
// Main and second tracks for worlds 0..count-1.
[[nodiscard]] std::vector<nk::ClipRef> MusicTracks(int count, int track);

}  // namespace nockout
