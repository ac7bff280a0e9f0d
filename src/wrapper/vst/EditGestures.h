#pragma once

#include "wrapper/channel/EditorMessage.h"

#include <atomic>
#include <cstdint>

namespace hx {

// The gestures (begin-edit ... end-edit) the host has been told of and not
// yet told the end of, one flag per parameter. The host hears a begin only
// for a parameter without an open gesture and an end only for one with an
// open gesture, so whatever the editor sends, the host sees balanced pairs,
// and whatever ends them (the editor closing or dying, or an idle that
// overlapped the effect's close ending its own) ends them exactly once.
//
// Lock-free: the effect may be closed on one host thread while another
// applies the editor's edits.
class EditGestures
{
public:
    static constexpr int PARAMETER_COUNT = EditorMessage::PARAMETER_COUNT;

    // True when id had no open gesture and now has one.
    bool begin(int id);
    // True when id had an open gesture and now has none.
    bool end(int id);
    bool isOpen(int id) const;
    // Takes every open gesture, in id order, and calls endOne(id) for each.
    template <typename EndOne>
    void endAll(EndOne endOne)
    {
        for (int word = 0; word < WORDS; ++word) {
            std::uint32_t bits = m_open[word].exchange(0, std::memory_order_acq_rel);
            while (bits != 0) {
                int const bit = __builtin_ctz(bits);
                bits &= bits - 1;
                endOne(word * 32 + bit);
            }
        }
    }

private:
    static constexpr int WORDS = (PARAMETER_COUNT + 31) / 32;
    static bool isId(int id) { return id >= 0 && id < PARAMETER_COUNT; }

    std::atomic<std::uint32_t> m_open[WORDS] = {};
};

} // namespace hx
