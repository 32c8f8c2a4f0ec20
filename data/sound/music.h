#pragma once
// The music of the campaign worlds: for each, a piece in sections (A, A with a new ending, B,
// A ornamented) with a melody over chords, a bass line and percussion, a minute or more before it
// repeats. Track 0 is the main piece; track 1, the layer the backdrop plays over it, holds a
// counter-melody and the full drum kit on the same bar grid, so the two stay in step when looped.
#include <memory>
#include <string>

#include "platform/audio/audio.h"

namespace nockout {

inline constexpr int kMusicRate = 16000;  // nothing in the mix needs more than 8 kHz

struct MusicInfo {
    std::string name;  // the world's piece, e.g. "Greenwood Vale"
    float bpm = 0;
    int bars = 0;
    int barsPerSection = 0;
    std::string key;   // e.g. "G major"
};

[[nodiscard]] MusicInfo DescribeMusic(int world);
// Makes one track of a world's piece (both tracks of a world have exactly the same length).
[[nodiscard]] nk::ClipRef ComposeMusic(int world, int track);

// The same track made a piece at a time, for a caller that has only moments to spare (a browser
// page makes it between frames): each Step makes the next piece (a note of a tune, a bar's chords,
// bass or drums, or a slice of one of the passes over the whole track that follow) and returns
// true while more is left. The track is the same one ComposeMusic makes.
class MusicMaker {
public:
    MusicMaker(int world, int track);
    ~MusicMaker();
    MusicMaker(const MusicMaker&) = delete;
    MusicMaker& operator=(const MusicMaker&) = delete;
    bool Step();
    [[nodiscard]] nk::ClipRef Clip() const;  // the track once Step has returned false, else null

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace nockout
