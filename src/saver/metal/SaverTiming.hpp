#pragma once
// How often a saver draws. Time is counted in ticks of 1/60 second: fps is the rate the canvas
// asks of its view, ticksBetweenFrames the ticks one frame lasts, drawFrameInterval the frames
// between two paintings of an easel canvas.

namespace floxwyn {

struct SaverTiming {
    int fps = 60;
    int ticksBetweenFrames = 1;
    int drawFrameInterval = 1;

    static const SaverTiming everyTick;
    static const SaverTiming thirtyFps;
    static const SaverTiming sixtyFps;

    // fps one of 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60 (a divisor of 60); another stops the
    // program. ticksBetweenFrames = 60 / fps.
    SaverTiming(int fps, int drawFrameInterval);
    // Below 60 ticks: fps = 60 / t (integer division), t ticks a frame, every frame drawn; 60
    // or more, a whole multiple of 60: one frame a second, drawn every t / 60 frames. 0, or a
    // value of 60 or more that is not a multiple of 60, stops the program.
    static SaverTiming fromOptimalForTickInterval(int t);

    // fps / drawFrameInterval, at least 1; a drawFrameInterval of 0 stops the program.
    int changeSackInterval_in_frames() const;

    // ticksBetweenFrames is not compared.
    friend bool operator==(const SaverTiming& a, const SaverTiming& b) {
        return a.fps == b.fps && a.drawFrameInterval == b.drawFrameInterval;
    }

private:
    struct Fields {};
    constexpr SaverTiming(Fields, int fps, int ticksBetweenFrames, int drawFrameInterval)
        : fps(fps)
        , ticksBetweenFrames(ticksBetweenFrames)
        , drawFrameInterval(drawFrameInterval) {}
};

} // namespace floxwyn
