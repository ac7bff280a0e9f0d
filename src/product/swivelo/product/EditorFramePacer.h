#pragma once

namespace hx {

// How often the editor process lets the waveform view show a new frame
// while its curve keeps changing (a point automated by the host moves it on
// every block). A frame never comes sooner than the display shows them; a
// frame that costs much processor time (a software renderer draws the view's
// thousands of blended points on the processor) spaces the next ones out so
// that the view takes about `budget` of one core, however often the values
// move, but a frame at least every `longestInterval`.
//
// Pure arithmetic on the times it is given (seconds); toolkit thread.
class EditorFramePacer
{
public:
    EditorFramePacer(double frameInterval, double budget, double longestInterval);

    // Whether a frame may be asked for at `now`.
    bool isDue(double now) const { return now >= m_next; }
    // The next frame may come at once (the view was just shown again).
    void restart() { m_next = 0.0; }
    // A frame was asked for at `now`; the last one shown cost `frameCpu`
    // seconds of processor time. `interactive`: the user is drawing in the
    // view, which then follows at the display's rate whatever it costs.
    void frameRequested(double now, double frameCpu, bool interactive);
    // The time from one frame to the next for a frame of that cost.
    double intervalFor(double frameCpu, bool interactive) const;

    // The display's rate as the toolkit reports it in millihertz; 0 or less
    // (unknown) counts as 60 Hz.
    static double frameIntervalForRefreshRate(int milliHertz);

private:
    double m_frameInterval;
    double m_budget;
    double m_longestInterval;
    double m_next;
};

} // namespace hx
